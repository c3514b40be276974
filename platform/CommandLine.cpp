/*
 * Splits one command-line string into arguments by the Windows quoting rules, under which the
 * program name is read differently from the rest. Both readers advance the shared index `at` and
 * leave it on the blank or the end that stopped them, so the loop has only to skip blanks and read
 * again.
 */
#include "platform/Process.h"

namespace vesk::platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The program name takes no escapes: up to the closing quote, or to the first blank.
std::string ProgramName(std::string_view line, std::size_t& at) {
  std::string name;
  if (at < line.size() && line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    name = line.substr(at + 1, close == std::string_view::npos ? close : close - at - 1);
    // Without a closing quote the name runs to the end of the line.
    at = close == std::string_view::npos ? line.size() : close + 1;
  }
  while (at < line.size() && !IsBlank(line[at])) name += line[at++];
  return name;
}

std::string Argument(std::string_view line, std::size_t& at) {
  std::string argument;
  bool quoted = false;
  while (at < line.size() && (quoted || !IsBlank(line[at]))) {
    // Backslashes are special only before a quote: two and a quote give one backslash and toggle
    // quoting, three and a quote give one backslash and a literal quote.
    std::size_t backslashes = 0;
    while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
    if (at < line.size() && line[at] == '"') {
      argument.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        argument += '"';
      } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
        argument += '"';  // "" inside quotes is a quote
        ++at;
      } else {
        quoted = !quoted;
      }
      ++at;
    } else {
      argument.append(backslashes, '\\');
      if (at < line.size() && (quoted || !IsBlank(line[at]))) argument += line[at++];
    }
  }
  return argument;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  if (at == commandLine.size()) return arguments;
  arguments.push_back(ProgramName(commandLine, at));
  for (;;) {
    while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
    if (at == commandLine.size()) return arguments;
    // A bare pair of quotes still adds an empty argument.
    arguments.push_back(Argument(commandLine, at));
  }
}

}  // namespace vesk::platform
