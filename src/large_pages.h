#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __linux__
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace lockstep {

// A large buffer is touched page by page as it is filled; on Linux, pages of
// 2 MiB where the system offers them take far fewer faults than pages of
// 4 KiB (a 64 MB source: 32 instead of 16384). Only the whole 2 MiB pages
// inside the buffer are advised.
inline void adviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] size_t size)
{
#ifdef __linux__
    constexpr uintptr_t large = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + large - 1) & ~(large - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(large - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Each load and save of a large project allocates and frees its texts and
// their parsed form, some 20 MB at a time. Left to its own thresholds, the C
// library hands that memory back to the system after each save and takes it
// again, page by page, for the next: three times the processor time of the
// save itself. Buffers under 32 MB stay on the heap, and up to 128 MB of it
// is kept for reuse. Called once, first thing, by each program.
inline void keepMemoryForReuse()
{
#ifdef __GLIBC__
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace lockstep
