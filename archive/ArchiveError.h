#pragma once
#include <stdexcept>

namespace vesk {

// Every failure of the archive engine: the message is the user-facing English text.
class EBSArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vesk
