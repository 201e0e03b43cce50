// Pages mapped ahead of their first touch: the bytes keep their values, and
// the pages then cost no fault of their own.

#include "diviva/util/pages.h"

#include "diviva/util/zeroed.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long minor_faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// Fresh private pages of the system, none of them touched yet.
struct FreshPages {
  explicit FreshPages(std::size_t n) : bytes(n * kPage) {
    p = static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~FreshPages() {
    if (p != MAP_FAILED) munmap(p, bytes);
  }
  std::size_t bytes;
  char* p;
};

bool kernel_maps_ahead() {
  FreshPages probe(1);
  return probe.p != MAP_FAILED && madvise(probe.p, kPage, 23 /* MADV_POPULATE_WRITE */) == 0;
}

// Under the address sanitizer every write also touches its shadow memory,
// and the allocator is the sanitizer's: fault counts say nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsFaults = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCountsFaults = false;
#else
constexpr bool kCountsFaults = true;
#endif
#else
constexpr bool kCountsFaults = true;
#endif

// Why the fault counts of this build and machine show nothing; null when they do.
const char* why_faults_are_not_counted() {
  if (!kCountsFaults) return "page faults are the sanitizer's shadow memory's here";
  if (!kernel_maps_ahead()) return "this kernel does not map pages ahead";
  return nullptr;
}

TEST(MapForWriting, KeepsEveryByteOfAnUnalignedRangeAndItsNeighbours) {
  std::vector<unsigned char> buffer(5 * kPage + 123);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 7 + 3);
  const std::vector<unsigned char> before = buffer;
  diviva::map_for_writing(buffer.data() + 17, 3 * kPage + 5);
  diviva::map_for_writing(buffer.data() + 1, 0);
  diviva::map_for_writing(nullptr, kPage);
  EXPECT_EQ(buffer, before);
}

TEST(MapForWriting, TouchingTheMappedPagesCostsNoFaults) {
  if (const char* why = why_faults_are_not_counted()) GTEST_SKIP() << why;
  constexpr std::size_t kPages = 64;
  FreshPages fresh(kPages);
  ASSERT_NE(fresh.p, MAP_FAILED);
  diviva::map_for_writing(fresh.p + 100, fresh.bytes - 200);  // the first and last page partly
  const long f0 = minor_faults();
  for (std::size_t i = 0; i < kPages; ++i) fresh.p[i * kPage + 50] = 1;
  const long faults = minor_faults() - f0;
  EXPECT_LE(faults, 2) << "pages were mapped on first touch after all";
  // Mapped pages of the system start as zeros.
  for (std::size_t i = 0; i < fresh.bytes; i += 97) ASSERT_EQ(fresh.p[i], i % kPage == 50 ? 1 : 0) << i;
}

TEST(MapHeapAhead, BlocksWithinTheMappedHeapCostNoFaultsAndLargeOnesStartAsZeros) {
  if (const char* why = why_faults_are_not_counted()) GTEST_SKIP() << why;
  constexpr std::size_t kAhead = std::size_t{512} * 1024;
  diviva::map_heap_ahead(kAhead);
  // Blocks below the size that gets pages of its own, together well within
  // the mapped heap, written whole.
  std::vector<void*> blocks;
  const long f0 = minor_faults();
  for (int i = 0; i < 12; ++i) {
    void* b = std::malloc(24 * 1024);
    ASSERT_NE(b, nullptr);
    std::memset(b, 0x5a, 24 * 1024);
    blocks.push_back(b);
  }
  const long faults = minor_faults() - f0;
  EXPECT_LE(faults, 4) << "the heap blocks were not on mapped pages";
  for (void* b : blocks) std::free(b);
  // A large zeroed block still reads as zeros throughout.
  const std::size_t big = std::size_t{4} << 20;
  auto* z = static_cast<unsigned char*>(std::calloc(big, 1));
  ASSERT_NE(z, nullptr);
  for (std::size_t i = 0; i < big; i += 4093) ASSERT_EQ(z[i], 0) << i;
  std::free(z);
}

// A large zeroed work space keeps costing only the pages a routine touches,
// also when the heap holds memory mapped ahead: none of its pages is in
// memory before it is written, and it reads as zeros.
TEST(MapHeapAhead, LargeZeroedWorkSpaceStillHasNoPagesUntilTouched) {
  if (!kCountsFaults) GTEST_SKIP() << "the sanitizer's allocator and shadow memory are in the way here";
  diviva::map_heap_ahead(std::size_t{1} << 20);
  diviva::ZeroedArray<double> work(std::size_t{64} * 1024);  // 512 kB, within what was mapped ahead
  const auto at = reinterpret_cast<std::uintptr_t>(work.data());
  const std::uintptr_t begin = (at + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (at + work.size() * sizeof(double)) & ~(kPage - 1);
  std::vector<unsigned char> resident((end - begin) / kPage);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()), 0) << std::strerror(errno);
  std::size_t in_memory = 0;
  for (unsigned char r : resident) in_memory += r & 1;
  EXPECT_EQ(in_memory, 0u) << "of " << resident.size() << " pages";
  for (std::size_t i = 0; i < work.size(); i += 999) ASSERT_EQ(work[i], 0.0) << i;
}

}  // namespace
