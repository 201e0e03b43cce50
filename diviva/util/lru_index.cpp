// Slots of a cache keyed by 64-bit keys: hash index, recency list and the
// growth by keys that come back.

#include "diviva/util/lru_index.h"

#include <algorithm>
#include <bit>

namespace diviva {

namespace {

// Keys remembered after their slots were given away.
constexpr int kGone = 64;
constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;

}  // namespace

LruIndex::LruIndex(int start, int largest)
    : limit_(std::max(start, 1)), start_(std::max(start, 1)), largest_(std::max(largest, std::max(start, 1))) {
  // At most an eighth of the table in use: short probe sequences, also
  // when a replaced key is taken out.
  const auto size = std::bit_ceil(static_cast<unsigned>(std::max(8 * largest_, 16)));
  table_.assign(size, -1);
  shift_ = 64 - std::countr_zero(size);
  gone_.assign(kGone, 0);
  key_.reserve(static_cast<std::size_t>(start_));
}

int LruIndex::position(std::uint64_t key) const { return static_cast<int>((key * kMix) >> shift_); }

void LruIndex::clear() {
  key_.clear();
  newer_.clear();
  older_.clear();
  front_ = back_ = -1;
  std::fill(table_.begin(), table_.end(), -1);
  gone_next_ = gone_count_ = 0;
  limit_ = start_;
}

void LruIndex::unlink(int s) {
  const auto i = static_cast<std::size_t>(s);
  if (newer_[i] >= 0) {
    older_[static_cast<std::size_t>(newer_[i])] = older_[i];
  } else {
    front_ = older_[i];
  }
  if (older_[i] >= 0) {
    newer_[static_cast<std::size_t>(older_[i])] = newer_[i];
  } else {
    back_ = newer_[i];
  }
}

void LruIndex::push_front(int s) {
  const auto i = static_cast<std::size_t>(s);
  newer_[i] = -1;
  older_[i] = front_;
  if (front_ >= 0) newer_[static_cast<std::size_t>(front_)] = s;
  front_ = s;
  if (back_ < 0) back_ = s;
}

// Removes KEY from the table, moving later entries of its probe sequence
// back so that no search stops early at the hole.
void LruIndex::erase(std::uint64_t key) {
  const int mask = static_cast<int>(table_.size()) - 1;
  int p = position(key);
  while (key_[static_cast<std::size_t>(table_[static_cast<std::size_t>(p)])] != key) p = (p + 1) & mask;
  table_[static_cast<std::size_t>(p)] = -1;
  for (int q = (p + 1) & mask; table_[static_cast<std::size_t>(q)] >= 0; q = (q + 1) & mask) {
    const int home = position(key_[static_cast<std::size_t>(table_[static_cast<std::size_t>(q)])]);
    // The entry at q may fill the hole at p when p lies on its way from home to q.
    if (((q - home) & mask) >= ((q - p) & mask)) {
      table_[static_cast<std::size_t>(p)] = table_[static_cast<std::size_t>(q)];
      table_[static_cast<std::size_t>(q)] = -1;
      p = q;
    }
  }
}

bool LruIndex::replaced_recently(std::uint64_t key) const {
  bool seen = false;
  for (int g = 0; g < gone_count_; ++g) seen |= gone_[static_cast<std::size_t>(g)] == key;
  return seen;
}

LruIndex::Found LruIndex::find(std::uint64_t key) {
  if (front_ >= 0 && key_[static_cast<std::size_t>(front_)] == key) return {front_, true};
  const int mask = static_cast<int>(table_.size()) - 1;
  for (int p = position(key); table_[static_cast<std::size_t>(p)] >= 0; p = (p + 1) & mask) {
    const int s = table_[static_cast<std::size_t>(p)];
    if (key_[static_cast<std::size_t>(s)] == key) {
      unlink(s);
      push_front(s);
      return {s, true};
    }
  }
  if (slots() >= limit_ && limit_ < largest_ && replaced_recently(key)) limit_ = std::min(largest_, 4 * limit_);
  int s = 0;
  if (slots() < limit_) {
    s = slots();
    key_.push_back(key);
    newer_.push_back(-1);
    older_.push_back(-1);
  } else {
    s = back_;
    unlink(s);
    const std::uint64_t old = key_[static_cast<std::size_t>(s)];
    erase(old);
    if (limit_ < largest_) {
      gone_[static_cast<std::size_t>(gone_next_)] = old;
      gone_next_ = (gone_next_ + 1) % kGone;
      gone_count_ = std::min(gone_count_ + 1, kGone);
    }
    key_[static_cast<std::size_t>(s)] = key;
  }
  int p = position(key);
  while (table_[static_cast<std::size_t>(p)] >= 0) p = (p + 1) & mask;
  table_[static_cast<std::size_t>(p)] = s;
  push_front(s);
  return {s, false};
}

}  // namespace diviva
