// vesk-archive list <archive>: one line "<name>\t<size>" per file, in table order.
#include <iostream>
#include <memory>
#include <string>

#include "archive/BSArchive.h"
#include "cli/Commands.h"
#include "cli/FileError.h"

namespace vesk::cli {

void AddListCommand(CLI::App& app) {
  auto archivePath = std::make_shared<std::string>();
  CLI::App* list = app.add_subcommand("list", "List the files of an archive with their sizes");
  list->add_option("archive", *archivePath, "Archive to read")->required();
  list->callback([archivePath] {
    TBSArchive archive;
    std::string lines;
    AboutFile(*archivePath, [&] {
      archive.LoadFromFile(*archivePath);
      archive.IterateFiles([&lines](TBSArchive& a, const std::string& name, TFileRecord record,
                                    const TBSFolderTES4*) {
        lines.append(name).append(1, '\t').append(std::to_string(a.ExtractedFileSize(record)));
        lines += '\n';
        return false;
      });
    });
    std::cout << lines << std::flush;
  });
}

}  // namespace vesk::cli
