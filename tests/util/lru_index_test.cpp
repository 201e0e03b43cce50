// The slots of a cache keyed by 64-bit keys: found again, replaced least
// recently used first, grown only by keys that come back.

#include "diviva/util/lru_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <random>
#include <vector>

namespace {

using diviva::LruIndex;

TEST(LruIndex, AKeyMetAgainFindsItsSlot) {
  LruIndex index(4, 4);
  const auto a = index.find(42);
  EXPECT_FALSE(a.known);
  const auto b = index.find(7);
  EXPECT_FALSE(b.known);
  EXPECT_NE(a.slot, b.slot);
  const auto again = index.find(42);
  EXPECT_TRUE(again.known);
  EXPECT_EQ(again.slot, a.slot);
  EXPECT_EQ(index.slots(), 2);
}

TEST(LruIndex, TheLeastRecentlyUsedSlotIsGivenAway) {
  LruIndex index(3, 3);
  const int s1 = index.find(1).slot;
  const int s2 = index.find(2).slot;
  const int s3 = index.find(3).slot;
  index.find(1);  // 2 is now the oldest
  const auto f4 = index.find(4);
  EXPECT_FALSE(f4.known);
  EXPECT_EQ(f4.slot, s2);
  EXPECT_TRUE(index.find(1).known);
  EXPECT_TRUE(index.find(3).known);
  EXPECT_EQ(index.find(3).slot, s3);
  EXPECT_EQ(index.find(1).slot, s1);
  EXPECT_FALSE(index.find(2).known);  // replaced; now takes 4's slot (the oldest)
  EXPECT_EQ(index.slots(), 3);
}

TEST(LruIndex, FreshKeysOnlyKeepTheStartingSize) {
  // One reactor: each temperature is used a few times in a row, never later.
  LruIndex index(8, 128);
  for (std::uint64_t k = 0; k < 10000; ++k) {
    EXPECT_FALSE(index.find(k).known);
    EXPECT_TRUE(index.find(k).known);
    EXPECT_TRUE(index.find(k).known);
  }
  EXPECT_EQ(index.slots(), 8);
  EXPECT_EQ(index.limit(), 8);
}

TEST(LruIndex, KeysTakingTurnsGetOneSlotEach) {
  // Fifty zones, each keeping its temperature while the others are evaluated:
  // after a few rounds every key is found.
  LruIndex index(8, 128);
  int misses_late = 0;
  for (int round = 0; round < 20; ++round) {
    for (std::uint64_t zone = 0; zone < 50; ++zone) {
      const bool known = index.find(1000 + zone).known;
      if (round >= 5 && !known) ++misses_late;
    }
  }
  EXPECT_EQ(misses_late, 0);
  EXPECT_GE(index.slots(), 50);
  EXPECT_LE(index.slots(), 128);
}

TEST(LruIndex, NeverGrowsBeyondTheLargestSize) {
  LruIndex index(2, 16);
  for (int round = 0; round < 10; ++round) {
    for (std::uint64_t k = 0; k < 40; ++k) index.find(k * 0x10000);
  }
  EXPECT_EQ(index.limit(), 16);
  EXPECT_EQ(index.slots(), 16);
}

TEST(LruIndex, ClearForgetsEveryKeyAndTheGrowth) {
  LruIndex index(2, 64);
  for (int round = 0; round < 5; ++round) {
    for (std::uint64_t k = 0; k < 20; ++k) index.find(k);
  }
  ASSERT_GT(index.limit(), 2);
  index.clear();
  EXPECT_EQ(index.slots(), 0);
  EXPECT_EQ(index.limit(), 2);
  EXPECT_FALSE(index.find(3).known);
}

// A plain least-recently-used list with the same growth rule, for comparison
// over long random sequences (keys of neighbouring bits collide in the table's
// probe sequences, which exercises the removal).
struct ListModel {
  int limit, largest;
  std::list<std::uint64_t> order;  // front: newest
  std::vector<std::uint64_t> gone;  // last 64 replaced keys
  bool find(std::uint64_t key) {
    auto it = std::find(order.begin(), order.end(), key);
    if (it != order.end()) {
      order.splice(order.begin(), order, it);
      return true;
    }
    if (static_cast<int>(order.size()) >= limit && limit < largest &&
        std::find(gone.begin(), gone.end(), key) != gone.end())
      limit = std::min(largest, 4 * limit);
    if (static_cast<int>(order.size()) >= limit) {
      if (limit < largest) {
        gone.push_back(order.back());
        if (gone.size() > 64) gone.erase(gone.begin());
      }
      order.pop_back();
    }
    order.push_front(key);
    return false;
  }
};

TEST(LruIndex, AgreesWithAPlainListOverRandomKeys) {
  for (const int range : {5, 40, 300}) {
    std::mt19937_64 gen(static_cast<std::uint64_t>(range));
    std::uniform_int_distribution<std::uint64_t> pick(0, static_cast<std::uint64_t>(range) - 1);
    LruIndex index(4, 64);
    ListModel model{4, 64, {}, {}};
    std::vector<std::uint64_t> slot_key(64, ~0ULL);
    for (int n = 0; n < 200000; ++n) {
      const std::uint64_t key = 0x4090000000000000ULL + pick(gen);
      const auto f = index.find(key);
      ASSERT_EQ(f.known, model.find(key)) << range << " call " << n;
      ASSERT_GE(f.slot, 0);
      ASSERT_LT(f.slot, index.slots());
      if (f.known) {
        ASSERT_EQ(slot_key[static_cast<std::size_t>(f.slot)], key);
      }
      slot_key[static_cast<std::size_t>(f.slot)] = key;
    }
    EXPECT_EQ(index.limit(), model.limit) << range;
  }
}

}  // namespace
