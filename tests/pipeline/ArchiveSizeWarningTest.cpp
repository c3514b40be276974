/*
 * Checks which archive types get a warning about their size, using a sparse file set to the limit
 * and then to one byte past it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pipeline/ArchiveSizeWarning.h"
#include "tests/support/TestSupport.h"

namespace vesk::test {
namespace {

class ArchiveSizeWarningTest : public TempDirTest {};

TEST_F(ArchiveSizeWarningTest, OnlyBsaArchivesPastTwoGiB) {
  // The operand is widened before the shift, because a 32-bit int cannot hold 2^31.
  constexpr std::uintmax_t kTwoGiB = std::uintmax_t{1} << 31;
  const std::filesystem::path big = Path("big.bsa");
  WriteFileBytes(big, {});
  std::filesystem::resize_file(big, kTwoGiB);  // sparse: no disk space used
  // Exactly 2147483648 bytes is still within the limit.
  EXPECT_EQ(pipeline::ArchiveSizeWarning(big.string(), baSSE), std::nullopt);
  std::filesystem::resize_file(big, kTwoGiB + 1);
  for (TBSArchiveType type : {baTES4, baFO3, baSSE})
    EXPECT_EQ(pipeline::ArchiveSizeWarning(big.string(), type),
              "Warning: big.bsa is larger than 2 GiB; the game may fail to load it.");
  for (TBSArchiveType type : {baTES3, baFO4, baFO4dds})
    EXPECT_EQ(pipeline::ArchiveSizeWarning(big.string(), type), std::nullopt);
  // A file that cannot be measured gives no warning and no exception.
  EXPECT_EQ(pipeline::ArchiveSizeWarning(Path("missing.bsa").string(), baSSE), std::nullopt);
}

}  // namespace
}  // namespace vesk::test
