#pragma once
// The engine's memory figures, in bytes, read from the process's allocator when asked. The
// stand-in engine has no allocator of its own for temporary work, so that figure is 0.
#include <cstdint>

namespace engine {

class Profiler {
public:
    // Memory the allocator holds from the system.
    static std::int64_t GetTotalReservedMemoryLong();
    // The part of it in use.
    static std::int64_t GetTotalAllocatedMemoryLong();
    // The part held but free.
    static std::int64_t GetTotalUnusedReservedMemoryLong();
    static std::int64_t GetTempAllocatorSize() { return 0; }
    // Gives free memory back to the system where the allocator can.
    static void ReleaseUnused();
};

}  // namespace engine
