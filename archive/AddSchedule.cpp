/*
 * Keeps a sliding window over the list positions, guarded by one mutex and one condition variable.
 * A worker takes a position, reserves memory for it and hands in a commit callback. Callbacks run
 * in position order; after each one the window moves on, its memory is given back and waiting
 * threads wake.
 */
#include "archive/AddSchedule.h"

#include <algorithm>

namespace vesk {

TAddSchedule::TAddSchedule(std::size_t count, unsigned threads, std::size_t filesAhead,
                           std::uint64_t budget)
    : fCount(count),
      fFilesAhead(std::max<std::size_t>(filesAhead, 1)),
      fBudget(budget),
      fMaxBeyond(std::max(threads, 1u) - 1) {}

std::optional<std::size_t> TAddSchedule::Take() {
  std::unique_lock lock(fMutex);
  fChanged.wait(lock, [&] {
    return fStopped || fNextTake == fCount || fNextTake - fNextCommit < fFilesAhead;
  });
  if (fStopped || fNextTake == fCount) return std::nullopt;
  return fNextTake++;
}

bool TAddSchedule::Reserve(std::size_t index, std::uint64_t bytes, TReservation& reservation) {
  std::unique_lock lock(fMutex);
  // Admit books the memory in the same call that succeeds, so it runs under the lock and is
  // retried only after a refusal.
  fChanged.wait(lock, [&] { return fStopped || Admit(index, bytes, reservation); });
  return !fStopped;
}

bool TAddSchedule::Admit(std::size_t index, std::uint64_t bytes, TReservation& reservation) {
  reservation = {};
  // The files after the next one wait for it, so it never waits itself.
  if (index == fNextCommit || bytes == 0) return true;
  // With 60 of 64 MiB held, 4 MiB more fits; 5 MiB needs a free place beyond the budget or waits.
  if (fHeld + bytes <= fBudget) {
    fHeld += bytes;
    reservation.Bytes = bytes;
    return true;
  }
  if (fBeyond < fMaxBeyond) {
    ++fBeyond;
    reservation.BeyondBudget = true;
    return true;
  }
  return false;
}

void TAddSchedule::Finish(std::size_t index, TReservation reservation, TCommit commit) {
  std::unique_lock lock(fMutex);
  fReady.emplace(index, TReady{reservation, std::move(commit)});
  if (fCommitting) return;  // that thread takes this file when its turn comes
  fCommitting = true;
  for (auto next = fReady.find(fNextCommit); next != fReady.end();
       next = fReady.find(fNextCommit)) {
    TReady ready = std::move(next->second);
    fReady.erase(next);
    const bool stopped = fStopped;
    // Other threads can take, reserve and hand in files during a slow commit; fCommitting keeps
    // them from committing too.
    lock.unlock();
    const bool stop = ready.Commit(stopped);
    lock.lock();
    fHeld -= ready.Reservation.Bytes;
    if (ready.Reservation.BeyondBudget) --fBeyond;
    fStopped = fStopped || stop;
    ++fNextCommit;
    fChanged.notify_all();
  }
  fCommitting = false;
}

}  // namespace vesk
