#pragma once
// A work array that starts as zeros without being written: its storage
// comes from calloc, whose large blocks are fresh zero pages of the system.
// A work space sized for the largest problem a routine may meet then costs
// only the pages the routine really touches (here a first touch of a page
// costs far more than writing its zeros would).

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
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
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  using Storage = std::unique_ptr<T[], Free>;
  static Storage fresh(std::size_t n) {
    void* p = std::calloc(std::max<std::size_t>(n, 1), sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return Storage(static_cast<T*>(p));
  }

  Storage data_;
  std::size_t size_ = 0;
};

}  // namespace diviva
