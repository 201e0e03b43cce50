#pragma once
// One-based, column-major views over contiguous storage.  The numerical
// routines index their vectors, matrices and work arrays from 1 and carve
// work arrays into pieces by offsets; these views keep that arithmetic
// readable without copying anything.  Bounds are checked in debug builds.

#include <cassert>
#include <cstddef>
#include <span>

namespace diviva {

template <class T>
class Array1 {
 public:
  Array1() = default;
  Array1(T* data, int n) : p_(data), n_(n) {}
  Array1(std::span<T> s) : p_(s.data()), n_(static_cast<int>(s.size())) {}

  T& operator()(int i) const {
    assert(i >= 1 && i <= n_);
    return p_[i - 1];
  }
  // Address of element i, the way a routine is handed W(L1) as an array.
  T* at(int i) const {
    assert(i >= 1 && i <= n_ + 1);
    return p_ + (i - 1);
  }
  // The n elements starting at element `from` (1-based).
  Array1 slice(int from, int n) const {
    assert(from >= 1 && n >= 0 && from - 1 + n <= n_);
    return Array1(p_ + (from - 1), n);
  }
  int size() const { return n_; }
  T* data() const { return p_; }
  std::span<T> span() const { return std::span<T>(p_, static_cast<std::size_t>(n_)); }

 private:
  T* p_ = nullptr;
  int n_ = 0;
};

template <class T>
class Array2 {
 public:
  Array2() = default;
  // ld: leading dimension (rows as declared), ncol: number of columns.
  Array2(T* data, int ld, int ncol) : p_(data), ld_(ld), nc_(ncol) {}

  T& operator()(int i, int j) const {
    assert(i >= 1 && i <= ld_ && j >= 1 && j <= nc_);
    return p_[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld_];
  }
  T* at(int i, int j) const {
    assert(i >= 1 && j >= 1 && j <= nc_ + 1);
    return p_ + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld_;
  }
  Array1<T> col(int j) const { return Array1<T>(at(1, j), ld_); }
  int ld() const { return ld_; }
  int rows() const { return ld_; }
  int cols() const { return nc_; }
  T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  int ld_ = 0;
  int nc_ = 0;
};

template <class T>
class Array3 {
 public:
  Array3() = default;
  Array3(T* data, int n1, int n2, int n3) : p_(data), n1_(n1), n2_(n2), n3_(n3) {}

  T& operator()(int i, int j, int k) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_ && k >= 1 && k <= n3_);
    return p_[(i - 1) + static_cast<std::ptrdiff_t>(n1_) * ((j - 1) + static_cast<std::ptrdiff_t>(n2_) * (k - 1))];
  }
  T* at(int i, int j, int k) const {
    return p_ + (i - 1) + static_cast<std::ptrdiff_t>(n1_) * ((j - 1) + static_cast<std::ptrdiff_t>(n2_) * (k - 1));
  }
  int dim1() const { return n1_; }
  int dim2() const { return n2_; }
  int dim3() const { return n3_; }
  T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  int n1_ = 0, n2_ = 0, n3_ = 0;
};

template <class T>
class Array4 {
 public:
  Array4() = default;
  Array4(T* data, int n1, int n2, int n3, int n4) : p_(data), n1_(n1), n2_(n2), n3_(n3), n4_(n4) {}

  T& operator()(int i, int j, int k, int l) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_ && k >= 1 && k <= n3_ && l >= 1 && l <= n4_);
    return *at(i, j, k, l);
  }
  T* at(int i, int j, int k, int l) const {
    assert(j >= 1 && j <= n2_ && k >= 1 && k <= n3_ && l >= 1 && l <= n4_);
    return p_ + (i - 1) +
           static_cast<std::ptrdiff_t>(n1_) *
               ((j - 1) + static_cast<std::ptrdiff_t>(n2_) * ((k - 1) + static_cast<std::ptrdiff_t>(n3_) * (l - 1)));
  }
  // The n1 words (i = 1..n1) at (j, k, l).
  Array1<T> col(int j, int k, int l) const { return Array1<T>(at(1, j, k, l), n1_); }
  int dim1() const { return n1_; }
  int dim2() const { return n2_; }
  int dim3() const { return n3_; }
  int dim4() const { return n4_; }
  T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  int n1_ = 0, n2_ = 0, n3_ = 0, n4_ = 0;
};

}  // namespace diviva
