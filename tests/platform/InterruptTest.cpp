// An interruption while work is unfinished: nothing it stopped is put in place afterwards, and
// nothing unfinished is left behind. Each case runs in a child process, since an interruption,
// once requested, holds for the rest of the process.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Interrupts.h"
#include "platform/PartialFile.h"
#include "platform/PartialFolder.h"
#include "platform/UnfinishedFiles.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

constexpr int kCancelled = 3;  // the child's status when the work said it was cancelled

class InterruptTest : public test::TempDirTest {
 protected:
  // Runs `work` in a child process, which ends with the status it returns; `meanwhile` runs here
  // with the child's id. Returns the child's exit status, or -1 when a signal ended it.
  int InChild(
      const std::function<int()>& work,
      const std::function<void(pid_t)>& meanwhile = [](pid_t) {}) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(work());
    meanwhile(child);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

int StatusOf(const std::error_code& error) {
  return error == std::errc::operation_canceled ? kCancelled : 1;
}

// Ctrl-C while a game's archive is copied into Data: the copy is not waited for, the file in Data
// stays as it was, and no temporary file is left; whether the signal ends the process at once or
// the copy learns of the request between its steps and stops.
TEST_F(InterruptTest, ACopyInterruptedInstallsNothingAndLeavesNoTemporaryFile) {
  const fs::path source = Path("out/VeskFile.bsa");
  const fs::path target = Path("Data/VeskFile.bsa");
  fs::create_directories(source.parent_path());
  { std::ofstream(source.string()); }
  fs::resize_file(source, 4'000'000'000);  // sparse: takes no room; copying it takes far longer
  const auto copying = [&] { return !test::TemporaryFilesFor(target).empty(); };
  const auto waitForTheCopy = [&] {
    for (int waited = 0; !copying() && waited < 60'000; waited += 5) usleep(5'000);
  };
  for (const bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal ? "SIGINT" : "requested between steps");
    test::WriteFileBytes(target, test::ToBytes("earlier"));
    const int status = InChild(
        [&] {
          std::thread requester;
          if (bySignal) {
            std::freopen("/dev/null", "w", stderr);
            EndCleanlyOnInterrupt("interrupted");
          } else {
            requester = std::thread([&] {
              waitForTheCopy();
              RequestInterrupt();
            });
          }
          const std::error_code error = CopyFileAtomically(source, target);
          if (requester.joinable()) requester.join();
          return StatusOf(error);
        },
        [&](pid_t child) {
          if (!bySignal) return;
          waitForTheCopy();
          EXPECT_TRUE(copying());
          kill(child, SIGINT);
        });
    EXPECT_EQ(status, bySignal ? 130 : kCancelled);
    EXPECT_EQ(test::EntryNames(target.parent_path()), std::vector<std::string>{"VeskFile.bsa"});
    EXPECT_EQ(test::ReadFileBytes(target), test::ToBytes("earlier"));
  }
}

// Work written whole but not yet in place when the interruption comes stays out of place, and is
// removed as unfinished: a file that would replace a user's file, a packing run's new folder.
TEST_F(InterruptTest, NothingIsPutInPlaceOnceAnInterruptionWasRequested) {
  const fs::path file = Path("Data/VeskFile.esl");
  const fs::path folder = Path("VeskOutput/Fallout 4");
  test::WriteFileBytes(file, test::ToBytes("earlier"));
  test::WriteFileBytes(folder / "VeskFile.ba2", test::ToBytes("earlier"));
  const auto cancelled = [](const std::function<void()>& complete) {
    try {
      complete();
      return 1;
    } catch (const EFileError& e) {
      return std::string(e.what()).ends_with(
                 std::make_error_code(std::errc::operation_canceled).message())
                 ? kCancelled
                 : 2;
    }
  };
  struct Case {
    const char* what;
    std::function<int()> work;
  };
  const Case cases[] = {
      {"file",
       [&] {
         TPartialFile replacement(file);
         replacement.File().Write("new", 3);
         RequestInterrupt();
         return cancelled([&] { replacement.Complete(); });
       }},
      {"folder",
       [&] {
         TPartialFolder replacement(folder);
         test::WriteFileBytes(replacement.Path() / "VeskFile.ba2", test::ToBytes("new"));
         RequestInterrupt();
         return cancelled([&] { replacement.Complete(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InChild(c.work), kCancelled);
    EXPECT_EQ(test::EntryNames(file.parent_path()), std::vector<std::string>{"VeskFile.esl"});
    EXPECT_EQ(test::ReadFileBytes(file), test::ToBytes("earlier"));
    EXPECT_EQ(test::EntryNames(folder.parent_path()), std::vector<std::string>{"Fallout 4"});
    EXPECT_EQ(test::EntryNames(folder), std::vector<std::string>{"VeskFile.ba2"});
    EXPECT_EQ(test::ReadFileBytes(folder / "VeskFile.ba2"), test::ToBytes("earlier"));
  }
}

}  // namespace
}  // namespace vesk::platform
#endif
