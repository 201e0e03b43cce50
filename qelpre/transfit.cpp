// Transport-property fits: kinetic-theory viscosity, conductivity and binary
// diffusion at 1 bar over a temperature grid, least-squares fits of their
// logarithms as cubics in ln T, and the reduced collision integrals of the
// Stockmayer potential.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre/transport.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Single-precision constants of the kinetic-theory formulas, widened.
constexpr double sp(float v) { return static_cast<double>(v); }

// The stencil clamps in mxiome and the loops of collision_table use these two counts, so a new row
// or column changes the count, its axis and both tables together; the dipole intervals in mxiome
// are written out separately.
constexpr int kNT = 37;  // reduced temperatures of the table
constexpr int kND = 8;   // reduced dipole moments of the table

// Must rise strictly: mxiome takes the first interval that brackets T*, and mxiint divides by the
// differences of neighbouring points. The steps are uneven (0.1 up to 1, then 0.2, 0.5 and so on
// up to 25), so the interval has to be searched for and cannot be computed from T*.
constexpr std::array<float, kNT> kTstar = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                           1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 5.0f,
                                           6.0f, 7.0f, 8.0f, 9.0f, 10.f, 12.f, 14.f, 16.f, 18.f, 20.f,
                                           25.f, 30.f, 35.f, 40.f, 50.f, 75.f, 100.f};
constexpr std::array<float, kND> kDstar = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f};

// Reduced collision integrals of the Stockmayer potential (Monchick and
// Mason, 1961); the first column (no dipole moment) is the Lennard-Jones
// (12-6) table.  Rows: reduced temperatures; columns: reduced dipole moments.
// Omega(2,2)* is the published table; Omega(1,1)* is Omega(2,2)*/A* with the
// published A*, to four digits.  The rows T* = 0.1, 1 and 100 and the cell
// Omega(1,1)*(0.6, 2.5) are kept as the fits have always used them.
constexpr float kOmega11[kNT][kND] = {
    {4.008f, 4.002f, 4.655f, 5.52f, 6.454f, 8.214f, 9.824f, 11.31f},
    {3.13f, 3.163f, 3.355f, 3.721f, 4.198f, 5.23f, 6.226f, 7.16f},
    {2.649f, 2.658f, 2.77f, 3.003f, 3.319f, 4.053f, 4.786f, 5.485f},
    {2.314f, 2.32f, 2.401f, 2.572f, 2.813f, 3.386f, 3.972f, 4.541f},
    {2.066f, 2.074f, 2.141f, 2.278f, 2.472f, 2.945f, 3.438f, 3.92f},
    {1.877f, 1.885f, 1.943f, 2.06f, 2.226f, 2.628f, 3.054f, 3.747f},
    {1.729f, 1.738f, 1.791f, 1.892f, 2.036f, 2.387f, 2.763f, 3.137f},
    {1.612f, 1.621f, 1.67f, 1.76f, 1.885f, 2.197f, 2.535f, 2.872f},
    {1.517f, 1.527f, 1.573f, 1.653f, 1.766f, 2.043f, 2.349f, 2.657f},
    {1.44f, 1.45f, 1.49f, 1.564f, 1.665f, 1.917f, 2.196f, 2.478f},
    {1.32f, 1.329f, 1.364f, 1.424f, 1.509f, 1.72f, 1.956f, 2.198f},
    {1.234f, 1.242f, 1.272f, 1.323f, 1.394f, 1.573f, 1.777f, 1.989f},
    {1.168f, 1.176f, 1.202f, 1.246f, 1.306f, 1.461f, 1.64f, 1.827f},
    {1.117f, 1.124f, 1.146f, 1.185f, 1.236f, 1.372f, 1.53f, 1.698f},
    {1.075f, 1.082f, 1.102f, 1.135f, 1.181f, 1.3f, 1.441f, 1.591f},
    {1.001f, 1.005f, 1.02f, 1.046f, 1.08f, 1.17f, 1.278f, 1.396f},
    {0.9501f, 0.9534f, 0.9654f, 0.9854f, 1.012f, 1.082f, 1.168f, 1.265f},
    {0.9131f, 0.9161f, 0.9253f, 0.9409f, 0.9628f, 1.019f, 1.09f, 1.17f},
    {0.8845f, 0.8871f, 0.8944f, 0.9074f, 0.9248f, 0.9721f, 1.031f, 1.098f},
    {0.8427f, 0.8446f, 0.8501f, 0.8596f, 0.8713f, 0.9054f, 0.948f, 0.9982f},
    {0.8128f, 0.8141f, 0.8179f, 0.8248f, 0.8345f, 0.8599f, 0.8928f, 0.9313f},
    {0.7898f, 0.791f, 0.7939f, 0.799f, 0.8064f, 0.8264f, 0.8525f, 0.8833f},
    {0.7711f, 0.7723f, 0.7744f, 0.7791f, 0.7848f, 0.8004f, 0.8219f, 0.8474f},
    {0.7555f, 0.7564f, 0.7587f, 0.7618f, 0.7664f, 0.7797f, 0.7978f, 0.8186f},
    {0.7422f, 0.7427f, 0.7446f, 0.7478f, 0.7514f, 0.7624f, 0.7774f, 0.7954f},
    {0.7202f, 0.7203f, 0.7223f, 0.724f, 0.7272f, 0.7355f, 0.7464f, 0.76f},
    {0.7026f, 0.7031f, 0.7036f, 0.7054f, 0.7078f, 0.7141f, 0.7228f, 0.7332f},
    {0.6877f, 0.6882f, 0.689f, 0.6898f, 0.6917f, 0.6971f, 0.704f, 0.7128f},
    {0.6751f, 0.6751f, 0.6758f, 0.6769f, 0.6785f, 0.6829f, 0.6885f, 0.6955f},
    {0.664f, 0.6641f, 0.6647f, 0.6656f, 0.667f, 0.6701f, 0.6752f, 0.6811f},
    {0.6414f, 0.6417f, 0.6421f, 0.6427f, 0.6436f, 0.6456f, 0.6491f, 0.6529f},
    {0.6235f, 0.6238f, 0.624f, 0.6245f, 0.6251f, 0.627f, 0.629f, 0.6322f},
    {0.6088f, 0.6088f, 0.6091f, 0.6093f, 0.6099f, 0.6113f, 0.6132f, 0.6156f},
    {0.5964f, 0.5966f, 0.5968f, 0.597f, 0.5974f, 0.5983f, 0.6f, 0.6014f},
    {0.5763f, 0.5761f, 0.5763f, 0.5764f, 0.5766f, 0.5773f, 0.5782f, 0.5798f},
    {0.5415f, 0.5415f, 0.5417f, 0.5414f, 0.5416f, 0.5422f, 0.5422f, 0.543f},
    {0.518f, 0.518f, 0.5182f, 0.5184f, 0.5184f, 0.5185f, 0.5186f, 0.5187f}};

// Has the same row and column order as kOmega11, so that one index pair addresses the same state
// in both tables.
constexpr float kOmega22[kNT][kND] = {
    {4.1f, 4.266f, 4.833f, 5.742f, 6.729f, 8.624f, 10.34f, 11.89f},
    {3.263f, 3.305f, 3.516f, 3.914f, 4.433f, 5.57f, 6.637f, 7.618f},
    {2.84f, 2.836f, 2.936f, 3.168f, 3.511f, 4.329f, 5.126f, 5.874f},
    {2.531f, 2.522f, 2.586f, 2.749f, 3.004f, 3.64f, 4.282f, 4.895f},
    {2.284f, 2.277f, 2.329f, 2.46f, 2.665f, 3.187f, 3.727f, 4.249f},
    {2.084f, 2.081f, 2.13f, 2.243f, 2.417f, 2.862f, 3.329f, 3.786f},
    {1.922f, 1.924f, 1.97f, 2.072f, 2.225f, 2.614f, 3.028f, 3.435f},
    {1.79f, 1.795f, 1.84f, 1.934f, 2.07f, 2.417f, 2.788f, 3.156f},
    {1.682f, 1.689f, 1.733f, 1.82f, 1.944f, 2.258f, 2.596f, 2.933f},
    {1.593f, 1.6f, 1.644f, 1.725f, 1.84f, 2.124f, 2.435f, 2.746f},
    {1.455f, 1.465f, 1.504f, 1.574f, 1.67f, 1.913f, 2.181f, 2.451f},
    {1.355f, 1.365f, 1.4f, 1.461f, 1.544f, 1.754f, 1.989f, 2.228f},
    {1.28f, 1.289f, 1.321f, 1.374f, 1.447f, 1.63f, 1.838f, 2.053f},
    {1.222f, 1.231f, 1.259f, 1.306f, 1.37f, 1.532f, 1.718f, 1.912f},
    {1.176f, 1.184f, 1.209f, 1.251f, 1.307f, 1.451f, 1.618f, 1.795f},
    {1.093f, 1.1f, 1.119f, 1.15f, 1.193f, 1.304f, 1.435f, 1.578f},
    {1.039f, 1.044f, 1.059f, 1.083f, 1.117f, 1.204f, 1.31f, 1.428f},
    {0.9996f, 1.004f, 1.016f, 1.035f, 1.062f, 1.133f, 1.22f, 1.319f},
    {0.9699f, 0.9732f, 0.983f, 0.9991f, 1.021f, 1.079f, 1.153f, 1.236f},
    {0.9268f, 0.9291f, 0.936f, 0.9473f, 0.9628f, 1.005f, 1.058f, 1.121f},
    {0.8962f, 0.8979f, 0.903f, 0.9114f, 0.923f, 0.9545f, 0.9955f, 1.044f},
    {0.8727f, 0.8741f, 0.878f, 0.8845f, 0.8935f, 0.9181f, 0.9505f, 0.9893f},
    {0.8538f, 0.8549f, 0.858f, 0.8632f, 0.8703f, 0.8901f, 0.9164f, 0.9482f},
    {0.8379f, 0.8388f, 0.8414f, 0.8456f, 0.8515f, 0.8678f, 0.8895f, 0.916f},
    {0.8244f, 0.8251f, 0.8273f, 0.8308f, 0.8356f, 0.8493f, 0.8676f, 0.8901f},
    {0.8018f, 0.8024f, 0.8039f, 0.8065f, 0.8101f, 0.8201f, 0.8337f, 0.8504f},
    {0.7836f, 0.784f, 0.7852f, 0.7872f, 0.7899f, 0.7976f, 0.8081f, 0.8212f},
    {0.7683f, 0.7687f, 0.7696f, 0.7712f, 0.7733f, 0.7794f, 0.7878f, 0.7983f},
    {0.7552f, 0.7554f, 0.7562f, 0.7575f, 0.7592f, 0.7642f, 0.7711f, 0.7797f},
    {0.7436f, 0.7438f, 0.7445f, 0.7455f, 0.747f, 0.7512f, 0.7569f, 0.7642f},
    {0.7198f, 0.72f, 0.7204f, 0.7211f, 0.7221f, 0.725f, 0.7289f, 0.7339f},
    {0.701f, 0.7011f, 0.7014f, 0.7019f, 0.7026f, 0.7047f, 0.7076f, 0.7112f},
    {0.6855f, 0.6855f, 0.6858f, 0.6861f, 0.6867f, 0.6883f, 0.6905f, 0.6932f},
    {0.6723f, 0.6724f, 0.6726f, 0.6728f, 0.6733f, 0.6743f, 0.6762f, 0.6784f},
    {0.651f, 0.651f, 0.6512f, 0.6513f, 0.6516f, 0.6524f, 0.6534f, 0.6546f},
    {0.614f, 0.6141f, 0.6143f, 0.6145f, 0.6147f, 0.6148f, 0.6148f, 0.6147f},
    {0.5887f, 0.5889f, 0.5894f, 0.59f, 0.5903f, 0.5901f, 0.5895f, 0.5885f}};

// Kind 1 selects Omega(1,1)*, which the diffusion coefficients use; every other value selects
// Omega(2,2)*, which the viscosity uses. The indices are 0-based and are not checked here, so
// callers must clamp them first.
double table(int kind, int it, int id) {
  return sp(kind == 1 ? kOmega11[it][id] : kOmega22[it][id]);
}

// Warning of a fit that misses a point by more than the tolerance.
void fit_warning(int nfile6, std::string_view format, double err, const std::string& name, double t) {
  // The error is passed as a fraction: the scale factor 2P in the formats turns 0.031 into 3.1
  // percent, and the later 0P switches the scaling off again so that the temperature is printed
  // unchanged.
  fortio::write(nfile6, format, {err, fixlen(name, 8), t});
}

}  // namespace

// Flattens both tables into 37 * 8 = 296 cells, with the dipole moment running fastest: the cell
// of row it and column id stands at it * 8 + id.
std::vector<CollisionCell> collision_table() {
  std::vector<CollisionCell> cells;
  cells.reserve(kNT * kND);
  for (int it = 0; it < kNT; ++it) {
    for (int id = 0; id < kND; ++id) {
      cells.push_back({sp(kTstar[it]), sp(kDstar[id]), table(1, it, id), table(2, it, id)});
    }
  }
  return cells;
}

// Blends the straight line through points 0 and 1 with the one through points 1 and 2. The nearer
// line has weight 1, the other a weight that grows from 0 at the outer point to 0.5 at the middle
// one. The result therefore meets all three points and has no jump at xs[1], where both lines give
// ys[1]. With xs = 0, 1, 2, ys = 0, 1, 4 and x = 0.5, the lines give 0.5 and -0.5, w1 is 0.25 and
// the result is 0.3. The three xs must differ.
void mxiint(double x, const double* xs, const double* ys, double& result) {
  const double l1 = ys[0] + (ys[1] - ys[0]) / (xs[1] - xs[0]) * (x - xs[0]);
  const double l2 = ys[1] + (ys[2] - ys[1]) / (xs[2] - xs[1]) * (x - xs[1]);
  if (x <= xs[1]) {
    const double w1 = 0.5 * (x - xs[0]) / (xs[1] - xs[0]);
    result = (l1 + w1 * l2) / (1.0 + w1);
  } else {
    const double w2 = 0.5 * (xs[2] - x) / (xs[2] - xs[1]);
    result = (l2 + w2 * l1) / (1.0 + w2);
  }
}

// Gives the factor that carries a rotational relaxation number from 298 K to t; genlam multiplies
// di3 by it. f falls towards 1 as t rises, so the ratio is 1 at 298 K and above 1 at higher
// temperatures. For epsk = 298 and t = 1192, s is 1 and 0.25, f is 13.82 and 4.205, and the ratio
// is about 3.29.
void mxipar(double t, double epsk, double& ratio) {
  auto f = [&](double tt) {
    const double s = epsk / tt;
    return 1.0 + sp(2.7842f) * std::sqrt(s) + sp(4.4674f) * s + sp(5.5683f) * s * std::sqrt(s);
  };
  ratio = f(298.0) / f(t);
}

// Interpolates first over the dipole moment in three temperature rows, then over temperature. The
// returned value counts only if ok is true; on failure a message is written and 0.0 returned,
// which the callers must not divide by.
double mxiome(int kind, double tstar, double dstar, int nfile6, bool& ok) {
  ok = false;
  // A NaN passes every range comparison, so the self-comparisons are what reject it. A dipole
  // moment above 1e-5 is limited to T* of 100 because the polynomials used beyond the table have
  // no dipole term. Values down to -1e-5 are let through and count as zero below.
  if (dstar < -1e-5 || dstar > 2.5 || tstar < 0.09999 || tstar > 500.0 ||
      (std::fabs(dstar) > 1e-5 && tstar > 100.0) || !(tstar == tstar) || !(dstar == dstar)) {
    fortio::write(nfile6, "(/,5X,'ERROR: Collision integral undefined in -MXIOME-')");
    return 0.0;
  }
  // Beyond the last row a cubic in T* takes over, up to the limit of 500. At T* = 100 the cubics
  // give 0.5182 and 0.5893 against 0.518 and 0.5887 in the table, so the two ranges join almost
  // smoothly.
  if (tstar > 100.0) {
    ok = true;
    const double t2 = tstar * tstar, t3 = t2 * tstar;
    if (kind == 1) return 0.623 - 0.00136 * tstar + 3.46e-6 * t2 - 3.43e-9 * t3;
    return 0.703 - 0.00146 * tstar + 3.57e-6 * t2 - 3.43e-9 * t3;
  }
  auto no_stencil = [&]() {
    fortio::write(nfile6, "(/,5X,'ERROR: Table of collision integrals in -MXIOME- ','incorrect')");
    return 0.0;
  };
  // Temperature stencil: T(m) < T* <= T(m+1) gives m, m+1, m+2 (the last
  // interval uses the last three grid points).
  int m = -1;
  for (int i = 0; i + 1 < kNT; ++i) {
    // The lower bound is excluded and the upper one included, so a grid value belongs to the
    // interval below it. T* = 1.1 lies between 1.0 and 1.2, gives i = 9 and takes the points 1.0,
    // 1.2 and 1.4.
    if (sp(kTstar[i]) < tstar && tstar <= sp(kTstar[i + 1])) {
      m = i;
      break;
    }
  }
  if (m < 0) return no_stencil();
  // In the last interval, 75 to 100, i is 35 and i + 2 would run past the table; the clamp to 34
  // takes 50, 75 and 100 instead.
  m = std::min(m, kNT - 3);
  const double xt[3] = {sp(kTstar[m]), sp(kTstar[m + 1]), sp(kTstar[m + 2])};
  double yt[3];
  // Without a dipole moment the first column is used directly. The interval search below could not
  // serve this case, since its lowest bound, 0.0, is itself excluded.
  if (std::fabs(dstar) < 1e-5) {
    for (int q = 0; q < 3; ++q) yt[q] = table(kind, m + q, 0);
  } else {
    int d = -1;
    // The last interval joins 1.5 to 2.0 and 2.0 to 2.5, because both need the final three
    // columns: 1.7 and 2.2 both give d = 5. A value of 1.1 gives d = 4 and the columns 1.0, 1.5
    // and 2.0.
    constexpr double upper[6] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.5};
    constexpr double lower[6] = {0.0, 0.25, 0.5, 0.75, 1.0, 1.5};
    for (int q = 0; q < 6; ++q) {
      if (lower[q] < dstar && dstar <= upper[q]) {
        d = q;
        break;
      }
    }
    if (d < 0) return no_stencil();
    d = std::min(d, kND - 3);
    const double xd[3] = {sp(kDstar[d]), sp(kDstar[d + 1]), sp(kDstar[d + 2])};
    for (int q = 0; q < 3; ++q) {
      const double yd[3] = {table(kind, m + q, d), table(kind, m + q, d + 1), table(kind, m + q, d + 2)};
      // Reduces each of the three temperature rows to one value at the wanted dipole moment.
      mxiint(dstar, xd, yd, yt[q]);
    }
  }
  double r = 0.0;
  // For kind 2, T* = 1.1 and no dipole moment, the values 1.593, 1.455 and 1.355 give lines of
  // 1.524 and 1.505 and a result of 1.5202.
  mxiint(tstar, xt, yt, r);
  ok = true;
  return r;
}

// Solves the least-squares problem A x = y through the normal equations A'A x = A'y, with m rows
// and n unknowns. The arrays a and y are only read. On either failure ok is false and x has not
// been written.
void iniagl(const double* a, const double* y, int m, int n, double thresh, double* x, bool& ok, int ncap,
            int nfile6) {
  ok = false;
  // Fewer rows than unknowns cannot determine x. For the cubics of logfit this means that a grid
  // of fewer than four temperatures ends here.
  if (m < n || n > ncap || n < 1) {
    fortio::write(nfile6, "(/,5X,'NUMBER OF UNKNOWN VALUES IN -INIAGL- TOO LARGE')");
    return;
  }
  diviva::Array2<const double> A(a, m, n);
  // Lower triangle of A'A packed row by row, and A'y.
  std::vector<double> p(static_cast<std::size_t>(n) * (n + 1) / 2), b(n);
  // Takes 1-based indices with j <= i only, as the upper triangle is not stored. P(3, 2) is
  // element 3 * 2 / 2 + 2 - 1 = 4, the fifth slot.
  auto P = [&](int i, int j) -> double& { return p[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)]; };
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int k = 1; k <= m; ++k) s += A(k, i) * y[k - 1];
    b[i - 1] = s;
    for (int j = 1; j <= i; ++j) {
      double t = 0.0;
      for (int k = 1; k <= m; ++k) t += A(k, i) * A(k, j);
      P(i, j) = t;
    }
  }
  // Cholesky factor in place; the diagonal holds the reciprocals.
  for (int i = 1; i <= n; ++i) {
    // Going along the row from left to right matters: the sum uses entries P(i, k) that already
    // hold the factor, and P(j, j) of an earlier row is already a reciprocal, so the division
    // becomes a product.
    for (int j = 1; j <= i; ++j) {
      double s = P(i, j);
      for (int k = 1; k < j; ++k) s -= P(i, k) * P(j, k);
      if (j < i) {
        P(i, j) = s * P(j, j);
      } else {
        // What is left of the diagonal is close to zero when a column nearly depends on the
        // earlier ones, and the square root below needs it positive. Written as a negation, the
        // test also stops on a NaN.
        if (!(s > thresh)) {
          fortio::write(nfile6, "(/,5X,'STATIONARITY IN -INIAGL-')");
          return;
        }
        P(i, i) = 1.0 / std::sqrt(s);
      }
    }
  }
  // Forward substitution with the lower factor; the intermediate solution is kept in x.
  for (int i = 1; i <= n; ++i) {
    double s = b[i - 1];
    for (int k = 1; k < i; ++k) s -= P(i, k) * x[k - 1];
    x[i - 1] = s * P(i, i);
  }
  // Backward substitution with the transposed factor, hence P(k, i) with the indices exchanged.
  // Running from n down lets x be overwritten in place, because each step needs only the final
  // values above i.
  for (int i = n; i >= 1; --i) {
    double s = x[i - 1];
    for (int k = i + 1; k <= n; ++k) s -= P(k, i) * x[k - 1];
    x[i - 1] = s * P(i, i);
  }
  ok = true;
}

// Fits ln v as a polynomial in ln t with n coefficients, lowest power first. Because the
// logarithms are fitted, the deviations weigh relatively, so small and large values count alike.
// All t and v must be positive. The arrays a, w1 and w2 are work space that each call overwrites;
// errmax is a fraction and imax a 1-based point number.
void logfit(int m, int n, const double* t, const double* v, double* vfit, double* coef, double& errmax, int& imax,
            int nfile6, double* a, double* w1, double* w2, bool& ok, int test) {
  diviva::Array2<double> A(a, m, n);
  for (int i = 1; i <= m; ++i) {
    w2[i - 1] = std::log(t[i - 1]);
    w1[i - 1] = std::log(v[i - 1]);
    double p = 1.0;
    for (int k = 1; k <= n; ++k) {
      A(i, k) = p;
      p *= w2[i - 1];
    }
  }
  iniagl(a, w1, m, n, 1e-5, coef, ok, 50, nfile6);
  // Set before ok is tested, so that the caller gets defined values even when the fit fails; vfit
  // is left as it was in that case.
  errmax = 0.0;
  imax = 1;
  if (!ok) {
    fortio::write(nfile6, "(1X,5X,'STATIONARITY IN -GENLAM-(AGL)')");
    return;
  }
  if (test != 0) fortio::write(nfile6, "(2X,'  T(K)    ',2X,' V(EXACT) ',2X,' V(FITTED)',2X,' ERROR    ')");
  for (int i = 1; i <= m; ++i) {
    double s = 0.0;
    // Horner's scheme from the highest power down; w2 still holds ln t from the loop that built
    // the matrix.
    for (int k = n; k >= 1; --k) s = s * w2[i - 1] + coef[k - 1];
    vfit[i - 1] = std::exp(s);
    // Relative to the exact value and positive where the fit lies below it.
    const double dev = (v[i - 1] - vfit[i - 1]) / v[i - 1];
    if (test != 0) fortio::write(nfile6, "(6(2X,1PE10.3))", {t[i - 1], v[i - 1], vfit[i - 1], dev});
    // With >= the first point sets imax even at zero deviation, and of equal deviations the last
    // one is reported.
    if (std::fabs(dev) >= errmax) {
      errmax = std::fabs(dev);
      imax = i;
    }
  }
}

// For each species, computes conductivity, its translational part and viscosity at every grid
// temperature, then fits the three curves. The four coefficients of species k start at 4 * (k - 1)
// in each output array. lgoon is only ever cleared here, so the caller must set it to true first,
// as gentra does; on failure the remaining species are not fitted.
void genlam(int ns, int ntu, int nto, const Thermo& thermo, const double* xmolg, const MolecularParameters& mp,
            const std::string* nsymb, int nfile6, TransportFits& fits, bool& lgoon, int test, int /*tso*/,
            int /*newmol*/) {
  const double* sig = mp.sig;
  const double* eps = mp.eps;
  const int* nlinm = mp.nlinm;
  const double* di1 = mp.di1;
  const double* di3 = mp.di3;
  double* xlam = fits.xlam;
  double* xlmo = fits.xlmo;
  double* eta = fits.eta;
  // The grid runs in steps of 100 K and never starts below 200 K. For 300 to 3000 K, gentra passes
  // ntu = 2 and nto = 31, which gives m = 30 points from 200 to 3100 K.
  const int i0 = std::max(ntu, 2);
  const int m = nto - i0 + 1;
  if (m < 1) {
    fortio::write(nfile6, "(/,5X,'NUMBER OF UNKNOWN VALUES IN -INIAGL- TOO LARGE')");
    lgoon = false;
    return;
  }
  std::vector<double> tt(m), vlam(m), vtr(m), veta(m), vfit(m), a(static_cast<std::size_t>(m) * 4), w1(m), w2(m);
  const double cvtr = 12.47145;
  double cvrot = 0.0;
  for (int k = 1; k <= ns; ++k) {
    const std::string name = fixlen(nsymb[k - 1], 8);
    if (test != 0) fortio::write(nfile6, "(/,4X,'RESULTS OF -INLAM- FOR SPECIES ',A8,' AT 1 BAR',/)", {name});
    const double mk = xmolg[k - 1], sk = sig[k - 1], ek = eps[k - 1], muk = di1[k - 1];
    // Any geometry index other than linear or nonlinear is taken as an atom.
    cvrot = nlinm[k - 1] == 1 ? RGAS : nlinm[k - 1] == 2 ? 1.5 * RGAS : 0.0;
    for (int i = 0; i < m; ++i) {
      const double t = 100.0 * (i0 + i);
      tt[i] = t;
      const double tstar = t / ek;
      // Reduced dipole moment squared over well depth and cubed diameter: a moment of 1, a depth
      // of 100 and a diameter of 3 give 3621.6 / 2700 = 1.34. mxiome rejects values above 2.5,
      // which ends the run of fits.
      const double dstar = sp(3621.6f) * muk * muk / (ek * sk * sk * sk);
      double ratio = 0.0;
      mxipar(t, ek, ratio);
      double zrot = di3[k - 1] * ratio;
      // A species without a relaxation number (di3 = 0) gets a huge one. bb then becomes huge and
      // the exchange terms with aa / bb vanish, leaving frot = r and ftr = 2.5.
      if (zrot < sp(1e-20f)) zrot = sp(1e20f);
      double cp = 0.0;
      calcpi(k, t, thermo, cp, nfile6);
      const double cv = cp - RGAS;
      // What remains of the heat capacity at constant volume after translation and rotation is
      // treated as vibration, so it depends on the geometry index being right: a molecule taken as
      // an atom has its rotation counted here.
      const double cvvib = cv - cvrot - cvtr;
      bool ok = false;
      const double om22 = mxiome(2, tstar, dstar, nfile6, ok);
      if (!ok) {
        lgoon = false;
        return;
      }
      double et = 2.669e-5 * std::sqrt(mk * t) / (sk * sk * om22);
      const double om11 = mxiome(1, tstar, dstar, nfile6, ok);
      if (!ok) {
        lgoon = false;
        return;
      }
      double dkk = 0.002662 * std::sqrt(t * t * t / mk) / (sk * sk * om11);
      // Only for water, matched by its blank-padded name, the self-diffusion coefficient is
      // lowered by a term that falls with the square of the temperature. It needs cvrot and cvvib,
      // so the heat capacities must be known by now.
      if (fixlen(nsymb[k - 1], 8) == "H2O     ") {
        dkk /= 1.0 + 2370000.0 / (sk * sk * om11 * t * t * (cvrot + cvvib) / RGAS);
      }
      const double rho = sp(0.01203f) * mk / t;
      // A dimensionless ratio, which holds only while density, diffusion coefficient and viscosity
      // are all in gram and centimetre units; et must not be converted before this point.
      const double r = rho * dkk / et;
      const double aa = 2.5 - r;
      const double bb = zrot + sp(0.63662f) * (sp(1.6667f) * cvrot / RGAS + r);
      const double frot = r * (1.0 + sp(0.63662f) * aa / bb);
      // Energy exchange between translation and rotation: with C = 0.63662 * cvrot * aa / bb,
      // translation loses 2.5 * C from the sum below and rotation gains r * C. For an atom cvrot
      // is 0, and ftr stays at 2.5.
      const double ftr = 2.5 * (1.0 - sp(0.63662f) * cvrot * aa / (bb * cvtr));
      const double fvib = r;
      vlam[i] = (cvtr * ftr + cvrot * frot + cvvib * fvib) * et / mk * 100.0;
      vtr[i] = cvtr * ftr * et / mk * 100.0;
      // Converts g/(cm*s) to kg/(m*s). It has to follow the two conductivity lines, whose factor
      // 100 expects et in the old unit.
      et *= 0.1;
      veta[i] = et;
    }
    struct Fit {
      std::vector<double>* v;
      double* coef;
      const char* head;
      const char* coeffmt;
      const char* warn;
    };
    // This array hides the parameter of the same name within the loop, so the coefficients are
    // reached through the pointers taken at the top of the method.
    const Fit fits[3] = {
        {&vlam, xlam + 4 * (k - 1), "(1X,4X,' VALUES OF HEAT CONDUCTIVITY (J/(M*K*S))',/)",
         "(1X,4X,'COEFF. OF LAMBDA :',4(3X,1PE9.2),/)",
         "(3X,'WARNING: FIT OF LAMBDA COEFFICIENT CAUSES',' AN ERROR OF',/,3X,2PF5.1,'%  FOR SPECIES ',A8,' AT ',"
         "0PF5.0,' K')"},
        {&vtr, xlmo + 4 * (k - 1), "(1X,5X,'VALUES OF MONOATOMIC PART OF LAMBDA (J/(M*K*S))',/)",
         "(1X,4X,'COEFF. OF LAMMON :',4(3X,1PE9.2),/)",
         "(3X,'WARNING: FIT OF XLM       COEFFICIENT CAUSES',' AN ERROR OF',/,3X,2PF5.1,'%  FOR SPECIES ',A8,' AT ',"
         "0PF5.0,' K')"},
        {&veta, eta + 4 * (k - 1), "(1X,4X,' VALUES OF VISCOSITY (KG/(M*S))',/)",
         "(1X,4X,'COEFF. OF ETA    :',4(3X,1PE9.2))",
         "(3X,'WARNING: FIT OF VISCOSITY COEFFICIENT CAUSES',' AN ERROR OF',/,3X,2PF5.1,'%  FOR SPECIES ',A8,' AT ',"
         "0PF5.0,' K')"}};
    for (const Fit& f : fits) {
      if (test != 0) fortio::write(nfile6, f.head);
      double errmax = 0.0;
      int imax = 1;
      bool ok = false;
      // The three fits share vfit, a, w1 and w2, so nothing in them survives to the next pass;
      // only tt and the coefficients do.
      logfit(m, 4, tt.data(), f.v->data(), vfit.data(), f.coef, errmax, imax, nfile6, a.data(), w1.data(),
             w2.data(), ok, test);
      if (!ok) {
        lgoon = false;
        return;
      }
      if (test != 0) fortio::write(nfile6, f.coeffmt, {f.coef[0], f.coef[1], f.coef[2], f.coef[3]});
      // The coefficients are kept even if the fit misses a point by more than 2 percent; only a
      // warning is written.
      if (errmax > 0.02) fit_warning(nfile6, f.warn, errmax, name, tt[imax - 1]);
    }
  }
}

// Works through the pairs with k <= j, a species with itself included: three species give six
// pairs. Only that half of djk is filled, and gentra reads only that half. As in genlam, lgoon is
// only cleared, and the temperature grid is the same.
void gendif(int ns, const MolecularParameters& mp, const double* xmolg, const std::string* nsymb, int ntu, int nto,
            int nfile6, double* djk, bool& lgoon, int test, int /*tso*/, int /*newmol*/) {
  const double* eps = mp.eps;
  const double* sig = mp.sig;
  const double* di1 = mp.di1;
  const double* di2 = mp.di2;
  const int i0 = std::max(ntu, 2);
  const int m = nto - i0 + 1;
  if (m < 1) {
    fortio::write(nfile6, "(/,5X,'NUMBER OF UNKNOWN VALUES IN -INIAGL- TOO LARGE')");
    lgoon = false;
    return;
  }
  diviva::Array3<double> DJK(djk, 4, ns, ns);
  std::vector<double> tt(m), v(m), vfit(m), a(static_cast<std::size_t>(m) * 4), w1(m), w2(m);
  if (test != 0) fortio::write(nfile6, "(/,7X,'RESULTS OF GENDIF AT P = 1.00 BAR')");
  for (int j = 1; j <= ns; ++j) {
    for (int k = 1; k <= j; ++k) {
      const std::string nj = fixlen(nsymb[j - 1], 8), nk = fixlen(nsymb[k - 1], 8);
      if (test != 0) {
        fortio::write(nfile6, "(/,2X)");
        fortio::write(nfile6, "(1X,5X,'SPECIES PAIR ',A8,'-',A8)", {nj, nk});
      }
      const double muj = di1[j - 1], muk = di1[k - 1];
      const double sj = sig[j - 1], sk = sig[k - 1], ej = eps[j - 1], ek = eps[k - 1];
      double sjk = 0.0, ejk = 0.0, djkstar = 0.0;
      const bool jpolar = muj > 1e-20, kpolar = muk > 1e-20;
      const bool jnon = muj < 1e-20, knon = muk < 1e-20;
      // A polar and a nonpolar partner: the polar one induces a moment in the other, which deepens
      // the joint well by xi squared and shrinks the diameter by xi to the power -1/6. With di2 =
      // 1, diameters of 3, depths of 100 (nonpolar) and 300 (polar) and a moment of 2, xi is about
      // 1.057 and the depth rises from 173.2 to about 193.6. The reduced dipole moment is then
      // zero, as the effect is already in xi.
      if ((jnon && kpolar) || (knon && jpolar)) {
        const int n = jnon ? j : k, p = jnon ? k : j;
        const double sn = sig[n - 1], sp_ = sig[p - 1], en = eps[n - 1], ep = eps[p - 1], mup = di1[p - 1];
        const double xi = 1.0 + 0.25 * (di2[n - 1] / (sn * sn * sn)) *
                                    (sp(7243.23f) * mup * mup / (sp_ * sp_ * sp_ * ep)) * std::sqrt(ep / en);
        sjk = 0.5 * (sj + sk) * std::pow(xi, -sp(1.0f / 6.0f));
        ejk = std::sqrt(ej * ek) * xi * xi;
        djkstar = 0.0;
      } else {
        // Both polar or both nonpolar: geometric mean of the depths and arithmetic mean of the
        // diameters. For j = k these are the species' own values, and two nonpolar partners give a
        // negligible djkstar.
        ejk = std::sqrt(ej * ek);
        sjk = 0.5 * (sj + sk);
        djkstar = sp(3621.5f) * muj * muk / (ejk * sjk * sjk * sjk);
      }
      const double mj = xmolg[j - 1], mk = xmolg[k - 1];
      for (int i = 0; i < m; ++i) {
        const double t = 100.0 * (i0 + i);
        tt[i] = t;
        bool ok = false;
        const double om11 = mxiome(1, t / ejk, djkstar, nfile6, ok);
        if (!ok) {
          lgoon = false;
          return;
        }
        // The mass term equals 1 / M for equal masses: 28 and 28 give 56 / 1568 = 1 / 28. The
        // leading factor is about ten times the one of dkk in genlam, so the two results are in
        // different units and cannot be exchanged.
        v[i] = sp(0.02663f) * std::sqrt(t * t * t * (mj + mk) / (2.0 * mj * mk)) / (sjk * sjk * om11);
      }
      double errmax = 0.0;
      int imax = 1;
      bool ok = false;
      // Passes the address of the first coefficient of the pair; logfit writes four consecutive
      // values from there, which relies on the first index of DJK running fastest.
      logfit(m, 4, tt.data(), v.data(), vfit.data(), DJK.at(1, j, k), errmax, imax, nfile6, a.data(), w1.data(),
             w2.data(), ok, test);
      if (!ok) {
        lgoon = false;
        return;
      }
      if (errmax > sp(0.02f)) {
        fortio::write(nfile6,
                      "(3X,'WARNING: FIT OF DIFFUSION COEFFICIENT CAUSES',' AN ERROR OF',/,3X,2PF5.1,"
                      "'%  FOR SPECIES PAIR  ',A8,'-',A8,' AT ',0PF5.0,' K')",
                      {errmax, nj, nk, tt[imax - 1]});
      }
      if (test != 0) {
        fortio::write(nfile6, "(1X,2X,'COEFF. OF BIN. D :',4(3X,1PE9.2))",
                      {DJK(1, j, k), DJK(2, j, k), DJK(3, j, k), DJK(4, j, k)});
      }
    }
  }
}

}  // namespace qelpre
