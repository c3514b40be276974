#pragma once
#include <stdexcept>

namespace vesk {

// Every failure of the archive engine: the message is the user-facing English text.
class EBSArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write to the archive file failed (a full disk, a quota, an I/O error): the archive is lost,
// whatever file was being added. The message names the archive and gives the system's reason.
class EArchiveWriteError : public EBSArchiveError {
 public:
  using EBSArchiveError::EBSArchiveError;
};

}  // namespace vesk
