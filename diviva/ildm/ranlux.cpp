// RANLUX: Marsaglia-Zaman subtract-with-borrow generator (lags 24 and 10,
// 24-bit fractions) with Luscher's luxury levels (numbers discarded after
// every block of 24 delivered).
#include <array>

#include "diviva/ildm/ildm.h"

namespace diviva {

namespace {

constexpr int kMaxLevel = 4;
constexpr int kDefaultLevel = 3;
constexpr int kDefaultSeed = 314159265;
constexpr int kGiga = 1000000000;
constexpr std::array<int, kMaxLevel + 1> kSkip = {0, 24, 73, 199, 365};

struct Ranlux {
  bool started = false;
  std::array<double, 25> seeds{};  // 1-based
  std::array<int, 25> next{};      // 1-based
  int i24 = 24, j24 = 10, in24 = 0;
  double carry = 0.0;
  double twom24 = 0.0, twom12 = 0.0;
  int level = kDefaultLevel;
  int nskip = kSkip[kDefaultLevel];
  int inseed = kDefaultSeed;
  long long kount = 0;
  int mkount = 0;

  void set_pointers() {
    twom24 = 1.0;
    for (int i = 1; i <= 24; ++i) twom24 *= 0.5;
    twom12 = twom24 * 4096.0;
    for (int i = 1; i <= 24; ++i) next[i] = i - 1;
    next[1] = 24;
  }

  void seed(int jseed) {
    inseed = jseed;
    started = true;
    set_pointers();
    for (int i = 1; i <= 24; ++i) {
      const int k = jseed / 53668;
      jseed = 40014 * (jseed - k * 53668) - k * 12211;
      if (jseed < 0) jseed += 2147483563;
      seeds[i] = static_cast<double>(jseed % (1 << 24)) * twom24;
    }
    i24 = 24;
    j24 = 10;
    carry = 0.0;
    if (seeds[24] == 0.0) carry = twom24;
  }

  void set_level(int lux) {
    if (lux < 0) {
      level = kDefaultLevel;
    } else if (lux <= kMaxLevel) {
      level = lux;
    } else if (lux < 24 || lux > 2000) {
      level = kMaxLevel;
    } else {
      level = lux;
      for (int l = 0; l <= kMaxLevel; ++l)
        if (lux == kSkip[l] + 24) level = l;
    }
    nskip = level <= kMaxLevel ? kSkip[level] : level - 24;
  }

  double step() {
    double uni = seeds[j24] - seeds[i24] - carry;
    if (uni < 0.0) {
      uni += 1.0;
      carry = twom24;
    } else {
      carry = 0.0;
    }
    seeds[i24] = uni;
    i24 = next[i24];
    j24 = next[j24];
    return uni;
  }

  void ensure_started() {
    if (started) return;
    set_level(kDefaultLevel);
    seed(kDefaultSeed);
    in24 = 0;
    kount = 0;
    mkount = 0;
  }
};

Ranlux rl;

}  // namespace

void ranlux(double* rvec, int lenv) {
  rl.ensure_started();
  for (int iv = 0; iv < lenv; ++iv) {
    const double uni = rl.step();
    double r = uni;
    // Few significant bits: pad with the next fraction; never deliver zero.
    if (uni < rl.twom12) {
      r += rl.twom24 * rl.seeds[rl.j24];
      if (r == 0.0) r = rl.twom24 * rl.twom24;
    }
    rvec[iv] = r;
    if (++rl.in24 == 24) {
      rl.in24 = 0;
      rl.kount += rl.nskip;
      for (int k = 0; k < rl.nskip; ++k) rl.step();
    }
  }
  if (lenv > 0) rl.kount += lenv;
  while (rl.kount >= kGiga) {
    ++rl.mkount;
    rl.kount -= kGiga;
  }
}

void rluxgo(int lux, int iseed, int k1, int k2) {
  rl.set_level(lux);
  rl.in24 = 0;
  rl.seed(iseed > 0 ? iseed : kDefaultSeed);
  rl.kount = k1;
  rl.mkount = k2;
  if (k1 + k2 == 0) return;
  for (int outer = 1; outer <= k2 + 1; ++outer) {
    const int inner = outer == k2 + 1 ? k1 : kGiga;
    for (int k = 0; k < inner; ++k) rl.step();
  }
  // Position within the current block of 24 + skipped.
  const int p = rl.nskip + 24;
  rl.in24 = k1 % p;
  if (k2 > 0) {
    const long long zip = static_cast<long long>(k2) * (kGiga % p) + rl.in24;
    rl.in24 = static_cast<int>(zip % p);
  }
  if (rl.in24 > 23) rl.in24 = 0;
}

void rluxat(int& lux, int& iseed, int& k1, int& k2) {
  lux = rl.level;
  iseed = rl.inseed;
  k1 = static_cast<int>(rl.kount);
  k2 = rl.mkount;
}

void rluxut(int* isdext) {
  rl.ensure_started();
  for (int i = 1; i <= 24; ++i) isdext[i - 1] = static_cast<int>(rl.seeds[i] * 4096.0 * 4096.0);
  isdext[24] = rl.i24 + 100 * rl.j24 + 10000 * rl.in24 + 1000000 * rl.level;
  if (rl.carry > 0.0) isdext[24] = -isdext[24];
}

void rluxin(const int* isdext) {
  rl.started = true;
  rl.set_pointers();
  for (int i = 1; i <= 24; ++i) rl.seeds[i] = static_cast<double>(isdext[i - 1]) * rl.twom24;
  rl.carry = isdext[24] < 0 ? rl.twom24 : 0.0;
  int isd = isdext[24] < 0 ? -isdext[24] : isdext[24];
  rl.i24 = isd % 100;
  isd /= 100;
  rl.j24 = isd % 100;
  isd /= 100;
  rl.in24 = isd % 100;
  isd /= 100;
  rl.level = isd;
  if (rl.level <= kMaxLevel) {
    rl.nskip = kSkip[rl.level];
  } else if (rl.level >= 24) {
    rl.nskip = rl.level - 24;
  } else {
    rl.level = kMaxLevel;
    rl.nskip = kSkip[kMaxLevel];
  }
  rl.inseed = -1;
}

}  // namespace diviva
