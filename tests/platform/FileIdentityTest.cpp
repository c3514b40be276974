/*
 * Compares the identities of files and folders reached by different paths, and checks that a path
 * leading nowhere yields no identity but an error code.
 */
#include <gtest/gtest.h>

#include "platform/FileIdentity.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

class FileIdentityTest : public test::TempDirTest {
 protected:
  std::optional<TFileIdentity> Identity(const fs::path& path) {
    std::error_code error;
    const auto identity = FileIdentityOf(path, error);
    EXPECT_FALSE(error) << path << ": " << error.message();
    return identity;
  }
};

// Two ways to one folder are one identity; another folder, or a file in it, is another.
TEST_F(FileIdentityTest, SameFolderByAnyPathOtherFoldersDiffer) {
  test::WriteFileBytes(Path("a/b/file.txt"), test::ToBytes("x"));
  const auto folder = Identity(Path("a/b"));
  // Two empty optionals compare equal, so without an identity here the equality checks below could
  // pass for nothing.
  ASSERT_TRUE(folder);
  EXPECT_EQ(Identity(Path("a/b/../b")), folder);
  EXPECT_EQ(Identity(Path("a/./b/")), folder);
  EXPECT_NE(Identity(Path("a")), folder);
  EXPECT_NE(Identity(Path("a/b/file.txt")), folder);
#ifndef _WIN32
  // The link is an entry of its own on the disk, so this equality holds only when links are
  // followed.
  fs::create_directory_symlink(Path("a/b"), Path("link"));
  EXPECT_EQ(Identity(Path("link")), folder);
#endif
}

TEST_F(FileIdentityTest, MissingPathGivesTheReason) {
  std::error_code error;
  EXPECT_FALSE(FileIdentityOf(Path("missing"), error));
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace vesk::platform
