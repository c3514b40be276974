/*
 * Feeds list texts straight to ParseFileList, with no files on disk, and checks what comes back. A
 * table pairs each text either with the resolved names and their line numbers or with one exact
 * error. A second test checks that the written form of a line survives beside its resolved name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/FileList.h"

namespace vesk::cli {
namespace {

struct ListCase {
  std::string Text;
  std::vector<std::pair<std::size_t, std::string>> Names;  // line, resolved name
  std::string Error;
};

TEST(FileListTest, NamesAndRefusalsByLine) {
  // The shared prefix stops inside the parenthesis, so each case adds its own line number and the
  // name.
  const std::string bad =
      "Listed name has a character Windows does not allow in names (a control character or one "
      "of <>:\"|?*) (line ";
  const ListCase cases[] = {
      {"", {}, ""},
      {"\xEF\xBB\xBF# release\r\n\nmeshes\\a.nif\r\n  # no\n\t\ntextures/b.dds",
       {{3, "meshes/a.nif"}, {6, "textures/b.dds"}},
       ""},
      {"./a/./b.nif\na//b.nif\nx/../a/b.nif\n",
       {{1, "a/b.nif"}, {2, "a/b.nif"}, {3, "a/b.nif"}},
       ""},
      {"a/b.nif\n../x.nif\n", {}, "Listed file lies outside the folder (line 2): ../x.nif"},
      {"a/../../x.nif", {}, "Listed file lies outside the folder (line 1): a/../../x.nif"},
      {"a/..", {}, "Listed file lies outside the folder (line 1): a/.."},
      {"/etc/passwd", {}, "Listed file lies outside the folder (line 1): /etc/passwd"},
      {"\\\\server\\share\\x",
       {},
       "Listed file lies outside the folder (line 1): \\\\server\\share\\x"},
      {"C:\\x.nif", {}, "Listed file lies outside the folder (line 1): C:\\x.nif"},
      {"c:x.nif", {}, "Listed file lies outside the folder (line 1): c:x.nif"},
      // find -print0: one line holding every name, NULs between them
      {std::string("meshes/a.nif\0x\nmeshes/b.nif\n", 28), {}, bad + "1): meshes/a.nif\\x00x"},
      {"a/b.nif\na/b\rc.nif\n", {}, bad + "2): a/b\\x0Dc.nif"},
      {"meshes/a:b.nif", {}, bad + "1): meshes/a:b.nif"},
      {"meshes/a?.nif", {}, bad + "1): meshes/a?.nif"},
      {"textures/a.dds.\n",
       {},
       "Listed name has a part ending in a dot or a space, which Windows drops (line 1): "
       "textures/a.dds."},
      {"sound/ a.wav \n",
       {},
       "Listed name has a part ending in a dot or a space, which Windows drops (line 1): "
       "sound/ a.wav "},
      {"sound/nul.wav",
       {},
       "Listed name has a part Windows reserves for a device (CON, PRN, AUX, NUL, COM1-9, "
       "LPT1-9) (line 1): sound/nul.wav"},
  };
  for (const ListCase& c : cases) {
    const TFileList list = ParseFileList(c.Text);
    EXPECT_EQ(list.Error, c.Error) << c.Text;
    // For a refused list just the error is compared; Names may hold anything then.
    if (!c.Error.empty()) continue;
    std::vector<std::pair<std::size_t, std::string>> names;
    for (const TListedName& name : list.Names) names.emplace_back(name.Line, name.Name);
    EXPECT_EQ(names, c.Names) << c.Text;
  }
}

// The lines are kept as written, for the messages about the files they name.
TEST(FileListTest, KeepsEachLineAsWritten) {
  // The line ending is not part of the kept text, but the backslashes and the ".." are.
  const TFileList list = ParseFileList("meshes\\x\\..\\a.nif\r\n");
  ASSERT_EQ(list.Names.size(), 1u);
  EXPECT_EQ(list.Names[0].Text, "meshes\\x\\..\\a.nif");
  EXPECT_EQ(list.Names[0].Name, "meshes/a.nif");
}

}  // namespace
}  // namespace vesk::cli
