#include "platform/AtomicFile.h"

#include <cstdio>
#include <optional>
#include <random>

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/UnfinishedFiles.h"

namespace fs = std::filesystem;

namespace vesk::platform {
// A name of its own per write, so two writers of one file do not share a temporary file.
fs::path TemporaryBeside(const fs::path& path) {
  std::random_device random;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
  fs::path temporary = path;
  temporary += suffix;
  return temporary;
}

std::string NamingTheTarget(std::string message, const fs::path& temporary,
                            const fs::path& target) {
  const std::string temporaryText = FromFsPath(temporary);
  if (const auto at = message.find(temporaryText); at != std::string::npos)
    message.replace(at, temporaryText.size(), FromFsPath(target));
  return message;
}

namespace {

// Errors name the user's file, not the temporary one they never asked for.
void WriteAll(const fs::path& temporary, const fs::path& path,
              std::span<const std::uint8_t> bytes) {
  try {
    std::optional<TFileHandle> file;
    CreateUnfinished(temporary, [&] { file.emplace(temporary, TFileMode::fmCreate); });
    if (!file->Write(bytes.data(), bytes.size()) || !file->Close())
      throw EFileError("Cannot write file \"" + FromFsPath(path) + "\". " + file->ErrorText());
  } catch (const EFileError& e) {
    throw EFileError(NamingTheTarget(e.what(), temporary, path));
  }
}

}  // namespace

void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const fs::path temporary = TemporaryBeside(path);
  try {
    WriteAll(temporary, path, bytes);
    std::error_code error;
    fs::rename(temporary, path, error);
    ForgetUnfinished(temporary);
    if (error)
      throw EFileError("Cannot replace file \"" + FromFsPath(path) + "\". " + error.message());
  } catch (...) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    ForgetUnfinished(temporary);
    throw;
  }
}

}  // namespace vesk::platform
