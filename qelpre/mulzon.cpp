// Zone data of a conditions block: defaults of the zones, zone records of
// the problem file and the zone listing.

#include <algorithm>
#include <vector>

#include "qelpre/conditions.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace fortio = diviva::fortio;

void mulcon(int /*nuinp*/, int nfile6, const int* nopt, const std::string* /*names*/, int ns, int& nz, int nzmax,
            const double* /*xmw*/, double cht1, double cht2, const double* tu, const double* vu, const double* xu,
            double* tz, double* vz, double* xz, double* lamz, double* alpha, double* egrz, int /*negr*/,
            const double* /*xegr*/, double /*tegr*/, const double* /*alow*/, const double* /*ahigh*/,
            const double* /*tlim*/) {
  diviva::Array2<double> XZ(xz, nzmax, std::max(ns, 1));
  for (int l = 0; l < nzmax; ++l) tz[l] = vz[l] = lamz[l] = egrz[l] = 0.0;
  for (int l = 0; l <= nzmax; ++l) alpha[l] = 0.0;
  for (int j = 1; j <= ns; ++j)
    for (int l = 1; l <= nzmax; ++l) XZ(l, j) = 0.0;
  const int optWall = nopt[OPT_WALL - 1];
  if (optWall > 0) nz = std::max(nz, 1);
  if (nz > nzmax) {
    fatal("(6X,'ERROR - More than ',I3,' zones requested')", {nzmax});
  }
  // The engine's fresh charge and exhaust-gas shares and the MULTIZON block
  // are refused before the zone data are asked for.
  if (nopt[OPT_ENGINE - 1] > 1 || nopt[OPT_MULZON - 1] >= 1) {
    fatal("(6X,'ERROR - Multi-zone and engine zone data cannot be processed by this version')");
  }
  (void)nfile6;
  for (int l = 1; l <= nz; ++l) {
    for (int j = 1; j <= ns; ++j) XZ(l, j) = xu[j - 1];
    vz[l - 1] = nz == 1 ? 1.0 : vu[0] / nz;
    tz[l - 1] = tu[0];
  }
  if (optWall > 0) {
    alpha[0] = cht1;
    if (nz == 1) {
      alpha[1] = cht2;
    } else {
      for (int l = 2; l <= nz; ++l) alpha[l - 1] = cht2;
      alpha[nz] = cht1;
    }
  }
}

void mulout(int nz, int ns, const int* nopt, int nzmax, const double* tz, const double* vz, const double* xz,
            const double* /*lamz*/, const double* alpha, int nfile3) {
  diviva::Array2<const double> XZ(xz, nzmax, std::max(ns, 1));
  if (nopt[OPT_MULZON - 1] > 0) {
    fortio::write(nfile3, "(1X,'MULTIZONE')");
    std::vector<double> row(static_cast<std::size_t>(ns));
    for (int l = 1; l <= nz; ++l) {
      fortio::write(nfile3, "(1X,'REACTOR',I2,':')", {l});
      fortio::write(nfile3, "(1X,'T(K)     : ',1PE11.4)", {tz[l - 1]});
      for (int j = 1; j <= ns; ++j) row[j - 1] = XZ(l, j);
      fortio::write(nfile3, "(1X,'XU  ',7X,5(1PE11.4,1X))", {row});
    }
    fortio::write(nfile3, "(1X,'V(%)',7X,5(1PE11.4,1X))", {std::span<const double>(vz, static_cast<std::size_t>(nz))});
  }
  if (nopt[OPT_WALL - 1] > 0) {
    fortio::write(nfile3, "(1X,'ALPHA',6X,5(1PE11.4,1X))",
                  {std::span<const double>(alpha, static_cast<std::size_t>(nz + 1))});
  }
}

void mulou2(int nz, int ns, const std::string* names, int nzmax, const double* xz, const double* p,
            const double* vu, const double* vz, const double* tz, int nfile6, const double* lamz,
            const double* alpha, const double* egrz, const int* nopt, int np, int nv, const double* tim) {
  diviva::Array2<const double> XZ(xz, nzmax, std::max(ns, 1));
  const int ldt = 3;
  auto TIM = [&](int i, int j) { return tim[(i - 1) + ldt * (j - 1)]; };
  const int optWall = nopt[OPT_WALL - 1];
  const int optEngine = nopt[OPT_ENGINE - 1];
  const char* newton = "(8X,'Constant in Newtons law between Zone ',I2,' and ',I2,' =',E10.3)";

  fortio::write(nfile6, "(8X,'DATA FOR ALL REACTORS')");
  for (int i = 1; i <= np; ++i)
    fortio::write(nfile6, "(8X,'P : ',1PE9.3,' bar      at t = ',1PE9.3,' s')", {p[i - 1], TIM(1, i)});
  for (int i = 1; i <= nv; ++i)
    fortio::write(nfile6, "(8X,'V : ',1PE9.3,' (-)      at t = ',1PE9.3,' s')", {vu[i - 1], TIM(2, i)});
  if (optWall > 0) {
    fortio::write(nfile6, "(1X)");
    fortio::write(nfile6, "(8X,'HEAT TRANSFER COEFFICIENT ')");
    fortio::write(nfile6, newton, {0, 1, alpha[0]});
    fortio::write(nfile6, "(1X)");
  }
  for (int l = 1; l <= nz; ++l) {
    fortio::write(nfile6, "(8X,64('*'))");
    fortio::write(nfile6, "(8X,'DATA FOR REACTOR',I2)", {l});
    fortio::write(nfile6, "(1X)");
    if (optEngine < 2) {
      fortio::write(nfile6, "(8X,'GAS COMPOSITION (MOLE FRACTIONS)')");
      std::vector<int> idx;
      for (int j = 1; j <= ns; ++j)
        if (XZ(l, j) > 0.0) idx.push_back(j);
      constexpr std::string_view fmt = "(1(8X,3(A8,':',1PE9.2,3X)))";
      for (std::size_t k = 0; k < idx.size(); k += 3) {
        std::size_t n = std::min<std::size_t>(3, idx.size() - k);
        auto nm = [&](std::size_t q) { return fixlen(names[idx[k + q] - 1], 8); };
        auto vl = [&](std::size_t q) { return XZ(l, idx[k + q]); };
        if (n == 1) {
          fortio::write(nfile6, fmt, {nm(0), vl(0)});
        } else if (n == 2) {
          fortio::write(nfile6, fmt, {nm(0), vl(0), nm(1), vl(1)});
        } else {
          fortio::write(nfile6, fmt, {nm(0), vl(0), nm(1), vl(1), nm(2), vl(2)});
        }
      }
      fortio::write(nfile6, "(1X)");
    } else {
      fortio::write(nfile6, "(8X,'LAMBDA ',1PE9.2)", {lamz[l - 1]});
    }
    fortio::write(nfile6, "(8X,'VALUES OF T(K) AND V(frac.) ')");
    fortio::write(nfile6, "(8X,'V : ',1PE9.3,' (-)')", {vz[l - 1]});
    fortio::write(nfile6, "(8X,'T : ',1PE9.3,' K')", {tz[l - 1]});
    fortio::write(nfile6, "(1X)");
    if (optWall > 0) {
      fortio::write(nfile6, "(8X,'HEAT TRANSFER COEFFICIENT ')");
      fortio::write(nfile6, newton, {l, l + 1, alpha[l]});
      fortio::write(nfile6, "(1X)");
    }
    if (optEngine >= 3) {
      fortio::write(nfile6, "(8X,'EGRRAT ',1PE9.2)", {egrz[l - 1]});
      fortio::write(nfile6, "(1X)");
    }
  }
  fortio::write(nfile6, "(8X,'END DATA FOR REACTORS')");
  fortio::write(nfile6, "(8X,64('*'))");
  fortio::write(nfile6, "(1X)");
}

}  // namespace qelpre
