/*
 * Runs the calls as TBB tasks under one cancellable context.
 */
#include "archive/ParallelFor.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <atomic>

#include "archive/ThreadPool.h"

namespace vesk {

bool ParallelFor(std::size_t count, const std::function<bool(std::size_t)>& visit) {
  KeepThreadPoolAlive();
  tbb::task_group_context context;
  std::atomic<bool> stopped{false};
  // Grain 1: a single call may be a whole extraction.
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, count, 1),
      [&](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) {
          // Cancelling keeps new tasks from starting, but a range already running has to look for
          // itself.
          if (context.is_group_execution_cancelled()) return;
          if (visit(i)) {
            // Kept apart from the context's state, which an enclosing loop's cancellation can also
            // set.
            stopped = true;
            context.cancel_group_execution();
            return;
          }
        }
      },
      context);
  return stopped;
}

}  // namespace vesk
