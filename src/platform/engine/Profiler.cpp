/*
 * Takes a fresh mallinfo2 snapshot for each figure, so figures from separate calls may not add up
 * exactly.
 */
#include "platform/engine/Profiler.h"

#include <malloc.h>

namespace engine {

std::int64_t Profiler::GetTotalReservedMemoryLong() {
    const struct mallinfo2 m = mallinfo2();
    // Blocks mapped directly, hblkhd, lie outside the arena and count as both reserved and in use.
    return static_cast<std::int64_t>(m.arena + m.hblkhd);
}

std::int64_t Profiler::GetTotalAllocatedMemoryLong() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
}

std::int64_t Profiler::GetTotalUnusedReservedMemoryLong() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<std::int64_t>(m.fordblks);
}

void Profiler::ReleaseUnused() { malloc_trim(0); }

}  // namespace engine
