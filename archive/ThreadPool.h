#pragma once

namespace vesk {

// Keeps the shared thread pool for the life of the program; called before each use of it. Without
// a holder the pool shuts down whenever the last thread that used it ends, and on Windows a
// statically linked pool does that from inside the ending thread's exit handlers, where it
// deadlocks against its own workers ending under the system's loader lock.
void KeepThreadPoolAlive();

}  // namespace vesk
