#pragma once
// Memory pages mapped ahead of their first use.  On the virtual machines the
// programs usually run on, the first touch of a fresh page is a trap costing
// 10-30 microseconds, while the system maps the same pages in one call for
// about a tenth of that.  A run of a large mechanism touches a few hundred
// pages, which made these traps a sizeable share of a short run.  Both calls
// only change when pages are mapped, never what the memory holds; where the
// system does not offer it they do nothing.

#include <cstddef>

namespace diviva {

// Maps the pages of [p, p + bytes) for writing in one call; the bytes keep
// their values.
void map_for_writing(void* p, std::size_t bytes) noexcept;

// Takes `bytes` of heap for the allocations to come, maps them and gives
// them back to the allocator, which keeps them: the run's blocks up to that
// size then come from mapped pages.  Blocks of `mapped_from` bytes and more
// still get pages of their own, as before (they start as zeros without being
// written, which work spaces sized for the largest problem rely on).  Call it
// once, before the run allocates.
void map_heap_ahead(std::size_t bytes, std::size_t mapped_from = std::size_t{128} * 1024) noexcept;

}  // namespace diviva
