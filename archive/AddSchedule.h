#pragma once
// The order and the memory bound of adding files on several threads: positions are handed out in
// list order, the bytes held by the files read ahead are bounded, and prepared files are
// committed strictly in list order, by whichever thread completes the next one. Threads wait
// only for files before their own, and the next file to commit never waits, so adding always
// moves on.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace vesk {

// What one file holds in memory between reading and committing.
struct TReservation {
  std::uint64_t Bytes = 0;    // counted against the budget
  bool BeyondBudget = false;  // one of the files let past it
};

class TAddSchedule {
 public:
  // `count` positions for `threads` threads. At most `filesAhead` positions are handed out and not
  // yet committed; together they hold at most `budget` bytes, beside the next file to commit and
  // threads - 1 files that do not fit it (a file larger than the budget still goes, one per
  // thread).
  TAddSchedule(std::size_t count, unsigned threads, std::size_t filesAhead, std::uint64_t budget);

  // The next position to prepare; none when every position is handed out or adding stopped.
  std::optional<std::size_t> Take();
  // Waits until the file at `index` may hold `bytes`; false when adding stopped meanwhile.
  bool Reserve(std::size_t index, std::uint64_t bytes, TReservation& reservation);
  // Called with true when adding stopped before the file's turn; returns true to stop adding.
  // Must not throw.
  using TCommit = std::function<bool(bool stopped)>;
  // Hands in the file at `index`, prepared. When its turn has come, this thread commits it and
  // every file after it that is prepared already.
  void Finish(std::size_t index, TReservation reservation, TCommit commit);

 private:
  bool Admit(std::size_t index, std::uint64_t bytes, TReservation& reservation);

  struct TReady {
    TReservation Reservation;
    TCommit Commit;
  };
  const std::size_t fCount;
  const std::size_t fFilesAhead;
  const std::uint64_t fBudget;
  const unsigned fMaxBeyond;
  std::mutex fMutex;
  std::condition_variable fChanged;
  std::size_t fNextTake = 0;
  std::size_t fNextCommit = 0;
  std::uint64_t fHeld = 0;
  unsigned fBeyond = 0;
  bool fStopped = false;
  bool fCommitting = false;  // a thread is working through the prepared files
  std::map<std::size_t, TReady> fReady;
};

}  // namespace vesk
