#include "diviva/util/pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace diviva {

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older kernels refuse it
#endif

std::uintptr_t page_size() {
  static const std::uintptr_t size = [] {
    const long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::uintptr_t>(s) : std::uintptr_t{4096};
  }();
  return size;
}

}  // namespace

void map_for_writing(void* p, std::size_t bytes) noexcept {
  if (p == nullptr || bytes == 0) return;
  const std::uintptr_t page = page_size();
  const auto begin = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(p) + bytes;
  // A refusal (an old kernel) leaves the pages to be mapped on first touch.
  (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

void map_heap_ahead(std::size_t bytes, std::size_t mapped_from) noexcept {
  if (bytes == 0) return;
  // Freed heap at the top stays with the allocator up to twice the block
  // (the default gives back all beyond 128 kB); the block itself comes from
  // the heap, not from pages of its own; afterwards, as before, blocks of
  // `mapped_from` bytes and more get their own pages.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * bytes));
  void* block = std::malloc(bytes);
  if (block != nullptr) {
    const std::uintptr_t page = page_size();
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    if (end > begin) map_for_writing(reinterpret_cast<void*>(begin), end - begin);
    std::free(block);
  }
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(mapped_from));
}

}  // namespace diviva
