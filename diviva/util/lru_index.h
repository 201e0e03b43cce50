#pragma once
// Slots of a cache of values keyed by 64-bit keys (the bits of a temperature,
// typically), found in constant time and replaced least recently used first.
//
// The cache starts small and grows only while its keys are really met again:
// the keys of the last 64 replaced slots are remembered, and a key that
// comes back after its slot was given away shows that the keys in use
// outnumber the slots; the number of slots is then multiplied by four, up to the
// largest size.  A run that meets a few keys at a time (one reactor: the
// columns of a difference Jacobian at one temperature) keeps a few slots; one
// that cycles through many (one temperature per zone) gets one slot per key.
//
// The index holds the keys only; the caller keeps the values of slot s at
// its position s (0 <= s < slots()).

#include <cstdint>
#include <vector>

namespace diviva {

class LruIndex {
 public:
  // start: slots before any key came back; largest: the most slots.
  LruIndex(int start, int largest);

  struct Found {
    int slot = 0;
    bool known = false;  // false: the slot is new or was given to the key; fill its values
  };
  // The slot of KEY, made the most recently used.
  Found find(std::uint64_t key);
  // Forgets every key (the slots stay for reuse).
  void clear();
  // Slots in use.
  int slots() const { return static_cast<int>(key_.size()); }
  // Slots the cache may use at present.
  int limit() const { return limit_; }

 private:
  int position(std::uint64_t key) const;
  void erase(std::uint64_t key);
  void unlink(int s);
  void push_front(int s);
  bool replaced_recently(std::uint64_t key) const;

  int limit_, start_, largest_;
  std::vector<std::uint64_t> key_;
  std::vector<int> newer_, older_;  // recency list: front_ the newest, back_ the oldest
  int front_ = -1, back_ = -1;
  // Open addressing with linear probing: slot numbers, -1 where empty.
  std::vector<int> table_;
  int shift_ = 0;
  // Keys of the last replaced slots (a ring).
  std::vector<std::uint64_t> gone_;
  int gone_next_ = 0, gone_count_ = 0;
};

}  // namespace diviva
