#pragma once
// Ctrl-C and termination requests for a command-line program.
#include <string>

namespace vesk::platform {

// From now on an interruption (SIGINT, SIGTERM; Ctrl-C or Ctrl-Break on Windows) ends the
// process cleanly: the unfinished files are removed, `message` goes to stderr as one line, and the
// exit status is 128 + the signal's number (130 for Ctrl-C, 143 for SIGTERM). The signal handler
// only wakes a watcher thread, which does the work outside the handler.
void EndCleanlyOnInterrupt(const std::string& message);

}  // namespace vesk::platform
