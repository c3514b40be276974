#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include "platform/Interrupts.h"
#include "platform/UnfinishedFiles.h"

namespace vesk::platform {
namespace {

// The self-pipe: the handler writes the signal's number, the watcher thread reads it.
int gWakeUp[2] = {-1, -1};

extern "C" void OnInterrupt(int signal) {
  // At once, before the watcher runs: from now on nothing unfinished is put in place.
  RequestInterrupt();
  const int saved = errno;
  const auto number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(gWakeUp[1], &number, 1);
  errno = saved;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

[[noreturn]] void WatchForInterrupts(const std::string& message) {
  unsigned char number = 0;
  while (::read(gWakeUp[0], &number, 1) != 1) {
  }
  EndCleanly(message, 128 + number);
}

}  // namespace

void EndCleanlyOnInterrupt(const std::string& message) {
  ::signal(SIGPIPE, SIG_IGN);
  if (::pipe2(gWakeUp, O_CLOEXEC) != 0) return;
  std::thread(WatchForInterrupts, message).detach();
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void EndCleanly(const std::string& message, int status) {
  RemoveUnfinishedFilesForGood();
  // On a terminal the line replaces a progress bar that may stand there.
  WriteAll(STDERR_FILENO, (::isatty(STDERR_FILENO) ? "\r\033[K" : "") + message + "\n");
  ::_exit(status);
}

}  // namespace vesk::platform
