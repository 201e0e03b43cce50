#pragma once
// A work array that starts as zeros without being written: a large one gets
// fresh zero pages of the system of its own (a small one comes from calloc).
// A work space sized for the largest problem a routine may meet then costs
// only the pages the routine really touches.  The pages are taken here and
// not from the heap, which may hold memory mapped ahead (diviva/util/pages.h)
// that calloc would have to clear whole.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <sys/mman.h>
#include <type_traits>

namespace diviva {

template <class T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T>, "all-zero bytes must be a valid zero value");

 public:
  ZeroedArray() = default;
  explicit ZeroedArray(std::size_t n) : data_(fresh(n)), size_(n) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }

  // N elements: the first min(N, size()) kept, the others zero.
  void resize(std::size_t n) {
    if (n <= size_) {
      std::fill(data() + n, data() + size_, T{});
      size_ = n;
      return;
    }
    Storage grown = fresh(n);
    if (size_ > 0) std::memcpy(grown.get(), data(), size_ * sizeof(T));
    data_ = std::move(grown);
    size_ = n;
  }
  // N zeros (fresh storage: nothing is written).
  void assign_zeros(std::size_t n) {
    data_ = fresh(n);
    size_ = n;
  }

 private:
  // Blocks from this size on get pages of their own.
  static constexpr std::size_t kOwnPages = std::size_t{128} * 1024;
  struct Free {
    std::size_t mapped = 0;  // bytes of a block with pages of its own, else 0
    void operator()(T* p) const {
      if (mapped != 0) {
        munmap(p, mapped);
      } else {
        std::free(p);
      }
    }
  };
  using Storage = std::unique_ptr<T[], Free>;
  static Storage fresh(std::size_t n) {
    n = std::max<std::size_t>(n, 1);
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kOwnPages) {
      void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      return Storage(static_cast<T*>(p), Free{bytes});
    }
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return Storage(static_cast<T*>(p), Free{});
  }

  Storage data_;
  std::size_t size_ = 0;
};

}  // namespace diviva
