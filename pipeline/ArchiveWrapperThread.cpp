#include "pipeline/ArchiveWrapperThread.h"

#include <filesystem>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextFile.h"

namespace vesk::pipeline {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadSize = 255;

// Blanks and control characters come off both ends; inner line breaks stay.
std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string PackerCommandLine(const std::string& archivePath) {
  // A quote inside the path would end its quoting early and let the rest of the path choose the
  // program; Windows paths cannot hold one, so no real packer is refused.
  if (archivePath.find('"') != std::string::npos)
    throw std::invalid_argument("The Archive2 path holds a double quote: " + archivePath);
  return "\"" + archivePath +
         "\" -c=\"VeskFile - Textures.ba2\" -s=\"TempArchiveFileList.txt\" -f=DDS "
         "-compression=Default -q";
}

TArchiveWrapperThread::TArchiveWrapperThread(const TWorkerContext& context,
                                             const std::string& archivePath,
                                             const std::string& inputFilePath,
                                             const std::string& winePrefix)
    : TVeskThread(context),
      FileLines(platform::ReadTextFile(platform::ToFsPath(inputFilePath))),
      Command(PackerCommandLine(archivePath)),
      fWorkingFolder(
          platform::FromFsPath(fs::absolute(platform::ToFsPath(inputFilePath)).parent_path())),
      fWinePrefix(winePrefix) {
  Prefix = "Archive2: ";
}

void TArchiveWrapperThread::Execute() {
  try {
    RunPacker();
  } catch (const std::exception& e) {
    // A packer that could not run (or be followed) has not packed anything.
    AddMessage(ErrorText(e), true, false);
  }
  FileLines.clear();
}

void TArchiveWrapperThread::RunPacker() {
  platform::TPipedProcess packer(Command, platform::ToFsPath(fWorkingFolder),
                                 platform::ToFsPath(fWinePrefix));
  AddMessage("Starting...", true, false);
  char buffer[kReadSize + 1];
  std::size_t got = 0;
  do {
    got = packer.Read(buffer, kReadSize);
    AddMessage("Packing Texture Archive File...", false, false);
    if (got > 0) {
      buffer[got] = '\0';
      AddMessage(Trimmed(platform::FromAnsi(buffer)), false, false);  // up to a zero byte
    }
  } while (got > 0);
  if (const int exitCode = packer.Wait(); exitCode != 0)
    throw std::runtime_error("Archive2 ended with exit code " + std::to_string(exitCode) + ".");
  AddMessage("Texture Archive Packing: Done.", true, false);
}

}  // namespace vesk::pipeline
