/*
 * Runs workers whose body is a script supplied by the test and checks what they hand to the port:
 * stamped lines, progress values and busy switches. The fixture ties a recording port, a window
 * state and a hand-moved clock into one context. A script calls the worker's protected operations,
 * RunAndWait brings it to its end, and the recording is compared afterwards. One test instead
 * starts a worker that owns itself and waits for the worker count; the rounding of percentages is
 * checked without a worker.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "pipeline/VeskThread.h"
#include "pipeline/Workers.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::pipeline {
namespace {

using namespace std::chrono_literals;
using test::TManualClock;
using test::TRecordingPort;

// A worker whose body is the test's script; the protected operations are opened up for it.
class TScriptedThread final : public TVeskThread {
 public:
  using TVeskThread::AddMessage;
  using TVeskThread::Prefix;
  using TVeskThread::UpdateProgress;
  using TVeskThread::UpdateUI;

  // The body receives the worker itself. If released is given, the bool must outlive the worker,
  // because the destructor writes to it.
  TScriptedThread(const TWorkerContext& context, std::function<void(TScriptedThread&)> body,
                  bool* released = nullptr)
      : TVeskThread(context), fBody(std::move(body)), fReleased(released) {}
  ~TScriptedThread() override {
    if (fReleased) *fReleased = true;
  }

 protected:
  void Execute() override { fBody(*this); }

 private:
  std::function<void(TScriptedThread&)> fBody;
  bool* fReleased;
};

class VeskThreadTest : public ::testing::Test {
 protected:
  TRecordingPort port;
  TVeskWindowState state;
  TManualClock clock;
  // Built from the three members above, so it must stay declared after them: members are
  // initialised in order of declaration.
  TWorkerContext context{port, state, clock};

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& message : port.Messages()) lines.push_back(message.Line);
    return lines;
  }
};

struct TTimedMessage {
  // Counted from the message before, not from the start: 100ms and again 100ms puts the third
  // message at 200 ms.
  std::chrono::milliseconds After;  // time passed before the message is sent
  std::string Text;
};

struct TRepeatCase {
  const char* Name;
  std::vector<TTimedMessage> Sent;
  std::vector<std::string> Shown;
};

TEST_F(VeskThreadTest, RepeatRuleAndStamps) {
  // A repeat is dropped up to and including 1000 ms after the line last shown. In the last case
  // the sends fall at 0, 600 and 1200 ms; the second is dropped, and the third is measured from
  // the first and shown. 3725 s are 62 minutes and 5 seconds, stamped 02:05.
  const std::vector<TRepeatCase> cases = {
      {"same text within a second", {{0ms, "A"}, {1000ms, "A"}}, {"[00:00] P: A"}},
      {"same text after more than a second",
       {{0ms, "A"}, {1001ms, "A"}},
       {"[00:00] P: A", "[00:01] P: A"}},
      {"A, B, A within a second",
       {{0ms, "A"}, {100ms, "B"}, {100ms, "A"}},
       {"[00:00] P: A", "[00:00] P: B", "[00:00] P: A"}},
      {"empty first message", {{0ms, ""}, {0ms, "A"}}, {"[00:00] P: A"}},
      {"minutes wrap after an hour", {{3725s, "late"}}, {"[02:05] P: late"}},
      {"a dropped repeat does not restart the window",
       {{0ms, "A"}, {600ms, "A"}, {600ms, "A"}},
       {"[00:00] P: A", "[00:01] P: A"}},
  };
  for (const TRepeatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A port for each case keeps its lines apart. The clock is shared and runs on, so the stamps
    // that begin at 00:00 show that time is counted per worker.
    TRecordingPort casePort;
    TWorkerContext caseContext{casePort, state, clock};
    TScriptedThread worker(caseContext, [&](TScriptedThread& self) {
      self.Prefix = "P: ";
      for (const TTimedMessage& message : c.Sent) {
        clock.Advance(message.After);
        self.AddMessage(message.Text, false, false);
      }
    });
    worker.RunAndWait();
    std::vector<std::string> shown;
    for (const auto& message : casePort.Messages()) shown.push_back(message.Line);
    EXPECT_EQ(shown, c.Shown);
  }
}

TEST(ProgressPercentTest, RoundsHalvesToEven) {
  const struct {
    std::size_t Done, Total;
    // Halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, 1
    // of 200 is 0.5 and gives 0.
    int Percent;
  } cases[] = {{3, 4, 75}, {1, 3, 33},  {2, 3, 67},  {1, 8, 12},  {3, 8, 38},
               {5, 8, 62}, {1, 200, 0}, {3, 200, 2}, {7, 7, 100}, {0, 5, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ProgressPercent(c.Done, c.Total), c.Percent) << c.Done << " of " << c.Total;
}

TEST_F(VeskThreadTest, ProgressIsHandedOverOnlyWhenItMoves) {
  TScriptedThread worker(context, [](TScriptedThread& self) {
    // 1000 calls must lead to 101 reports, 0 to 100. The first call, 0.1 percent, already reports
    // 0; the next report comes at 6 of 1000, as 5 of 1000 is a half and rounds down to 0.
    for (std::size_t i = 1; i <= 1000; ++i) self.UpdateProgress(i, 1000);
  });
  worker.RunAndWait();
  std::vector<int> expected;
  for (int p = 0; p <= 100; ++p) expected.push_back(p);
  EXPECT_EQ(port.Progress(), expected);
}

TEST_F(VeskThreadTest, BusySwitch) {
  TScriptedThread worker(context, [](TScriptedThread& self) {
    self.UpdateUI(false, true);
    self.UpdateUI(false, false);
    self.UpdateUI(true, true);
  });
  worker.RunAndWait();
  // Each switch resets the progress before it sets the busy state. The third call goes idle with
  // no files in the state, which adds the error line and "run 0".
  EXPECT_EQ(port.Effects(),
            (std::vector<std::string>{
                "progress 0", "busy 0 1", "progress 0", "busy 0 0", "progress 0", "busy 1 1",
                "message [00:00] Background Loader: Error: No valid files were found in the "
                "directory! [status]",
                "run 0"}));
}

TEST_F(VeskThreadTest, IdleWithFilesToPackKeepsCreateArchiveAsItIs) {
  // One entry in a file list is enough to suppress the error line and the "run 0" of the test
  // above.
  state.textureList = {"/data/textures/a.dds"};
  TScriptedThread worker(context, [](TScriptedThread& self) { self.UpdateUI(true, false); });
  worker.RunAndWait();
  EXPECT_EQ(port.Effects(), (std::vector<std::string>{"progress 0", "busy 1 0"}));
}

TEST_F(VeskThreadTest, EscapingFailureBecomesAnErrorLine) {
  TScriptedThread worker(context, [](TScriptedThread& self) {
    self.AddMessage("Working", false, false);
    throw std::runtime_error("Disk on fire");
  });
  worker.RunAndWait();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[00:00] Background Loader: Working",
                                               "[00:00] Background Loader: Error: Disk on fire"}));
}

TEST_F(VeskThreadTest, TopLevelWorkerReleasesItselfBeforeTheCountDrops) {
  bool released = false;
  // The worker belongs to itself from here on, and its exception must end as a log line, not end
  // the process.
  TVeskThread::StartDetached(std::make_unique<TScriptedThread>(
      context, [](TScriptedThread&) { throw std::logic_error("bug"); }, &released));
  // Returns once the worker count has dropped. The flag is a local read right after, so the
  // destructor must have run by then; a later one would write to a variable that is gone.
  WaitForWorkers(state);
  EXPECT_TRUE(released);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[00:00] Background Loader: Error: bug"}));
}

}  // namespace
}  // namespace vesk::pipeline
