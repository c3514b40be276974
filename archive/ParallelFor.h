#pragma once
#include <cstddef>
#include <functional>

namespace vesk {

// Calls visit(i) for every i below count on the shared thread pool, in no particular order.
// When a call returns true no new calls start; calls already running finish. An exception
// thrown by a call ends the loop the same way and is rethrown here once running calls have
// returned. Returns whether a call asked to stop. Nested loops compose: an outer call may run
// an inner loop and return its result.
bool ParallelFor(std::size_t count, const std::function<bool(std::size_t)>& visit);

}  // namespace vesk
