#pragma once
// A folder filled under a fresh name beside its target and put in the target's place only when
// complete: until then the folder the user knows keeps what it held, and a failure or an
// interrupted program removes the unfinished one (see UnfinishedFiles.h).
#include <filesystem>

namespace vesk::platform {

class TPartialFolder {
 public:
  // Creates the folder beside `target` (and the folder both lie in), under a name no one else
  // holds. Throws EFileError naming the target.
  explicit TPartialFolder(std::filesystem::path target);
  // Removes the folder with everything in it unless it was completed.
  ~TPartialFolder();
  TPartialFolder(const TPartialFolder&) = delete;
  TPartialFolder& operator=(const TPartialFolder&) = delete;

  const std::filesystem::path& Path() const { return fFolder; }
  // Puts the folder in the target's place and removes the target's old folder. Throws EFileError
  // naming the target when the folders cannot be swapped (the target keeps its old folder then),
  // and naming what is left of the old folder when it cannot be removed.
  void Complete();

 private:
  std::filesystem::path fTarget;
  std::filesystem::path fFolder;
  bool fCompleted = false;
};

}  // namespace vesk::platform
