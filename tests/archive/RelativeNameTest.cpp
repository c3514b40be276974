/*
 * Runs RelativeArchiveName over pairs of root and file and expects the remaining path with
 * backslashes, whichever separator the input used.
 */
#include <gtest/gtest.h>

#include "archive/RelativeName.h"

namespace vesk {
namespace {

TEST(RelativeNameTest, DropsTheRootAndOneSeparator) {
  struct Case {
    const char* root;
    const char* file;
    const char* name;
  };
  // The root "/some/dir" needs the following slash dropped as well, while "/" already ends in its
  // separator and loses nothing more. A file equal to its root gives an empty name.
  const Case cases[] = {
      {"C:\\Data", "C:\\Data\\meshes\\a.nif", "meshes\\a.nif"},
      {"C:\\Data\\", "C:\\Data\\meshes\\a.nif", "meshes\\a.nif"},
      {"/some/dir", "/some/dir/meshes/a.nif", "meshes\\a.nif"},
      {"/some/dir/", "/some/dir/meshes/a.nif", "meshes\\a.nif"},
      {"/", "/meshes/a.nif", "meshes\\a.nif"},
      {"\\", "\\meshes\\a.nif", "meshes\\a.nif"},
      {".", "./meshes/a.nif", "meshes\\a.nif"},
      {"m", "m/meshes/a.nif", "meshes\\a.nif"},
      {"", "meshes/a.nif", "meshes\\a.nif"},
      {"/some/dir", "/some/dir", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RelativeArchiveName(c.root, c.file), c.name) << c.root << " + " << c.file;
}

}  // namespace
}  // namespace vesk
