#pragma once
// A file written under a temporary name beside its target and moved over the target only when
// complete: no one ever finds a half-written file under the target's name, and an interrupted
// program removes it (see UnfinishedFiles.h).
#include <filesystem>
#include <optional>

#include "platform/File.h"

namespace vesk::platform {

class TPartialFile {
 public:
  // Creates the temporary file, under a name of its own (see TemporaryFile.h). Errors name the
  // target.
  explicit TPartialFile(std::filesystem::path target);
  // Removes the temporary file unless it was completed.
  ~TPartialFile();
  TPartialFile(const TPartialFile&) = delete;
  TPartialFile& operator=(const TPartialFile&) = delete;

  TFileHandle& File() { return *fFile; }
  // Closes the file, gives it `permissions` when there are any, and moves it over the target
  // (replacing an existing file only now). Throws EFileError naming the target, with the system's
  // reason.
  void Complete(std::optional<std::filesystem::perms> permissions = std::nullopt);
  // Throws EFileError for a failed write of File(), naming the target.
  [[noreturn]] void ThrowWriteError() const;

 private:
  std::filesystem::path fTarget;
  std::filesystem::path fTemporary;
  std::optional<TFileHandle> fFile;
  bool fCompleted = false;
};

}  // namespace vesk::platform
