#include "archive/ThreadPool.h"

#include <tbb/task_arena.h>

namespace vesk {

void KeepThreadPoolAlive() {
  // Never destroyed: ending it at exit would shut the pool down just as late as before.
  static tbb::task_arena* const holder = [] {
    auto* arena = new tbb::task_arena(1);
    arena->initialize();
    return arena;
  }();
  (void)holder;
}

}  // namespace vesk
