// L'Ecuyer's combined multiplicative congruential generator (1988), both
// components evaluated with Schrage's method in 32-bit arithmetic.
#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"

namespace diviva {

Rnucmn rnucmn;

namespace {
constexpr int kM1 = 2147483563;
constexpr int kM2 = 2147483399;

int advance1(int s) {
  const int k = s / 53668;
  s = 40014 * (s - k * 53668) - k * 12211;
  if (s < 0) s += kM1;
  return s;
}

int advance2(int s) {
  const int k = s / 52774;
  s = 40692 * (s - k * 52774) - k * 3791;
  if (s < 0) s += kM2;
  return s;
}
}  // namespace

void rnu(double* x, int n) {
  for (int i = 0; i < n; ++i) {
    rnucmn.s1 = advance1(rnucmn.s1);
    rnucmn.s2 = advance2(rnucmn.s2);
    int z = rnucmn.s1 - rnucmn.s2;
    if (z <= 0) z += kM1 - 1;
    x[i] = z * 4.656612e-10;
  }
}

void rnused(int ks) {
  int w1 = 67890;
  int w2 = 12345;
  rnucmn.s1 = w1;
  rnucmn.s2 = w2;
  if (ks < 0) {
    fortio::write(6, "*", {" rnused: warning, ks < 0 ", ks});
    return;
  }
  for (int i = 0; i < ks; ++i) w1 = advance1(w1);
  for (int i = 0; i < ks; ++i) w2 = advance2(w2);
  rnucmn.s1 = w2;
  rnucmn.s2 = w1;
}

void rnuget(int& i1, int& i2) {
  i1 = rnucmn.s1;
  i2 = rnucmn.s2;
}

void rnuput(int i1, int i2) {
  rnucmn.s1 = i1;
  rnucmn.s2 = i2;
}

}  // namespace diviva
