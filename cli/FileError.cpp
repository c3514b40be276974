/*
 * Puts the file's name before an error message unless the message already has it at the end, in
 * quotes or in front: "a.bsa" and "read failed" give "a.bsa: read failed".
 */
#include "cli/FileError.h"

namespace vesk::cli {

std::string NameTheFile(std::string_view file, std::string_view message) {
  const std::string named = std::string(": ").append(file);
  const std::string quoted = std::string("\"").append(file).append("\"");
  const std::string leading = std::string(file).append(": ");
  if (message.ends_with(named) || message.find(quoted) != std::string_view::npos ||
      message.starts_with(leading))
    return std::string(message);
  return std::string(file).append(": ").append(message);
}

}  // namespace vesk::cli
