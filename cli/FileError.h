#pragma once
// Errors that concern one file name it: "<file>: <what went wrong>", whatever layer failed.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "archive/ArchiveError.h"

namespace vesk::cli {

class EFileFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message with the file in front, unless the message names the file already (the engine's
// "...: <name>" and "<name>: ..." forms, the file layer's "... \"<path>\" ...").
std::string NameTheFile(std::string_view file, std::string_view message);

// Runs `action`; a failure leaves as an EFileFailure whose message names `file`. A failed write
// of the archive leaves as it is: it names the archive, and `file` is not to blame.
template <class Action>
decltype(auto) AboutFile(std::string_view file, Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const EFileFailure&) {
    throw;
  } catch (const EArchiveWriteError&) {
    throw;
  } catch (const std::exception& e) {
    throw EFileFailure(NameTheFile(file, e.what()));
  }
}

}  // namespace vesk::cli
