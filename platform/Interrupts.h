#pragma once
// Ctrl-C and termination requests for a command-line program.
#include <string>

namespace vesk::platform {

// From now on an interruption (SIGINT, SIGTERM, SIGHUP from a closed terminal; Ctrl-C,
// Ctrl-Break or a closed console on Windows) ends the process cleanly: the unfinished files are
// removed, `message` goes to stderr as one line, and the exit status is 128 + the signal's number
// (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP). The signal handler only wakes a watcher
// thread, which does the work outside the handler. SIGPIPE is ignored: a write to a pipe whose
// reader is gone fails like any other write instead of killing the process where it stands.
void EndCleanlyOnInterrupt(const std::string& message);

// Ends the process at once as an interruption does, with `message` and `status`: for a program
// whose output can no longer be written.
[[noreturn]] void EndCleanly(const std::string& message, int status);

}  // namespace vesk::platform
