// Analysis of the chemical flows: the rate blocks of the rates file fort.10
// are read back, and for every block the relative contributions of the
// reactions to the formation and consumption of every species are listed,
// with the absolute totals, the inert species or by-products, the reactions
// without importance for the major species, the forward/reverse pairs in
// partial equilibrium and the species in quasi-steady state.  The analysis
// computes in single precision.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/fortio/itemlist.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/program.h"
#include "qelsim/output/endtra.h"
#include "qelsim/output/stages.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

constexpr float xlims = 0.001F;   // major-species threshold relative to the largest total
constexpr float xlimr = 0.003F;   // threshold of a relative contribution
constexpr float rzero = 99999.F;  // relative value of a species with a zero total
constexpr float rzlim = 99997.F;
constexpr float ssmal = 1e-14F;
constexpr float parlim = 2.0F;
constexpr float qsslim = 0.3F;
constexpr int lchar = 6440;  // characters of the name buffer

// Work of one analysis, partitioned like the caller's work arrays.
struct FlowWork {
  int ns = 0, nr = 0, nsto = 0, nm = 0;
  int tso = 0;
  std::vector<std::string> names;  // NS species, NM times "M", one blank
  std::vector<int> irueck;         // pair codes
  std::vector<int> slots;          // 6 per reaction
  std::vector<int> triples;        // species, reaction, coefficient
  std::vector<float> r;            // rates of the block
  std::vector<float> p, c;         // NS x NR, column-major
  std::vector<float> tot, form;    // NS
  std::vector<int> minor, impo, unimp;
  float& pk(int k, int j) { return p[static_cast<std::size_t>((k - 1) + (j - 1) * ns)]; }
  float& ck(int k, int j) { return c[static_cast<std::size_t>((k - 1) + (j - 1) * ns)]; }
};

void truncated(int unit6, const char* where) {
  fio::write(unit6, "(' ',5X,'ERROR - RATES FILE fort.10 ENDS INSIDE ',A,'; ANALYSIS OF THE CHEMICAL FLOWS ENDED')",
             {where});
}

bool skip_record(int unit) {
  std::string marker(1, ' ');
  return fio::read(unit, "(A1)", {marker}) == IoStat::ok;
}

std::string half(const std::string& s, int h) {
  std::string n = s;
  n.resize(8, ' ');
  return n.substr(static_cast<std::size_t>(4 * h), 4);
}

}  // namespace

void mximan(int unit, int j, const int* slots, const std::string* names, int nnames) {
  std::string nm[6];
  bool used[6];
  for (int k = 0; k < 6; ++k) {
    const int s = slots[k];
    used[k] = s >= 1 && s <= nnames && names[s - 1].find_first_not_of(' ') != std::string::npos;
    nm[k] = used[k] ? names[s - 1] : std::string(8, ' ');
    nm[k].resize(8, ' ');
  }
  auto sep = [&](int k) -> std::string {  // separator after slot k (1-based)
    if (k == 3) return "->";
    return used[k] ? "+ " : "  ";
  };
  fio::write(unit, "(1X,I4,':',3X,5(A8,A2,2X),A8)",
             {j, nm[0], sep(1), nm[1], sep(2), nm[2], sep(3), nm[3], sep(4), nm[4], sep(5), nm[5]});
}

namespace {

// Mechanism part of the rates file after the counts: names, pair codes,
// slots and triples, then the banner and the reaction list.
bool qelin1(FlowWork& w, int unit10, int unit6) {
  w.names.assign(static_cast<std::size_t>(w.ns + w.nm + 1), std::string(8, ' '));
  for (int k = 0; k < w.ns; ++k) {
    std::string nm(8, ' ');
    if (fio::read(unit10, "(1X,A8)", {nm}) != IoStat::ok) {
      truncated(unit6, "THE SPECIES NAMES");
      return false;
    }
    w.names[static_cast<std::size_t>(k)] = nm;
  }
  for (int k = 0; k < w.nm; ++k) w.names[static_cast<std::size_t>(w.ns + k)] = "M       ";
  w.irueck.assign(static_cast<std::size_t>(w.nr), 0);
  if (w.nr > 0 && fio::read(unit10, "(7X,30I2)", {w.irueck}) != IoStat::ok) {
    truncated(unit6, "THE PAIR CODES");
    return false;
  }
  // The header reader decodes the pair codes of the mechanism store before
  // it writes this header: 0 single reaction, 1 and 2 the first and the
  // second reaction of a forward/reverse pair.
  for (int& v : w.irueck) v = std::clamp(v, 0, 2);
  w.slots.assign(static_cast<std::size_t>(6 * w.nr), 0);
  bool ok = skip_record(unit10);
  for (int j = 0; ok && j < w.nr; ++j) {
    ok = fio::read(unit10, "(6I5)", {std::span<int>(&w.slots[static_cast<std::size_t>(6 * j)], 6)}) == IoStat::ok;
  }
  if (!ok) {
    truncated(unit6, "THE REACTION SLOTS");
    return false;
  }
  w.triples.assign(static_cast<std::size_t>(3 * w.nsto), 0);
  ok = skip_record(unit10);
  for (int k = 0; ok && k < w.nsto; ++k) {
    ok = fio::read(unit10, "(3I5)", {std::span<int>(&w.triples[static_cast<std::size_t>(3 * k)], 3)}) == IoStat::ok;
  }
  if (ok) ok = skip_record(unit10);
  if (!ok) {
    truncated(unit6, "THE STOICHIOMETRIC TRIPLES");
    return false;
  }
  fio::write(unit6,
             "('1',79('*'),/,' ****                    ','Analysis of the Chemical Flows','                     ****',"
             "/,1X,79('*'))");
  fio::write(unit6, "(/,3X,'Reaction Mechanism:'/)");
  for (int j = 1; j <= w.nr; ++j) {
    mximan(unit6, j, &w.slots[static_cast<std::size_t>(6 * (j - 1))], w.names.data(), w.ns + w.nm + 1);
  }
  fio::write(unit6, "(9X)");
  return true;
}

// One rate block: 0 read, 1 end of file at the heading, 2 truncated block.
int qelin2(float& time, FlowWork& w, std::string& kind, std::string& units, int unit10, int unit6) {
  kind.assign(16, ' ');
  units.assign(12, ' ');
  const IoStat st = fio::read(unit10, "(A16,A12,10X,E11.4)", {kind, units, time});
  if (st == IoStat::end) return 1;
  if (st != IoStat::ok) {
    truncated(unit6, "A RATE-BLOCK HEADING");
    return 2;
  }
  w.r.assign(static_cast<std::size_t>(w.nr), 0.0F);
  if (w.nr > 0 && fio::read(unit10, "(6(1X,1PE12.5))", {w.r}) != IoStat::ok) {
    truncated(unit6, "A RATE BLOCK");
    return 2;
  }
  return 0;
}

// Shares of the reactions in the formation (pass 0) or consumption (pass 1)
// of every species: w.ck the shares, w.tot the totals; a species whose
// total is small against the largest counts once more as minor, a reaction
// without a share in a major species once more as unimportant.
void split_rates(FlowWork& w, int pass) {
  const int ns = w.ns, nr = w.nr;
  auto code = [&](int j) { return w.irueck[static_cast<std::size_t>(j - 1)]; };
  float totmax = 0.0F;
  for (int k = 1; k <= ns; ++k) {
    float tot = 0.0F;
    for (int j = 1; j <= nr; ++j) {
      float f = 0.0F;
      if (code(j) == 1) {
        f = w.pk(k, j) + (j < nr ? w.pk(k, j + 1) : 0.0F);
      } else if (code(j) != 2) {
        f = w.pk(k, j);
      }
      const bool keep = pass == 0 ? f >= 0.0F : f <= 0.0F;
      w.ck(k, j) = keep ? f : 0.0F;
      tot += w.ck(k, j);
    }
    w.tot[static_cast<std::size_t>(k - 1)] = tot;
    for (int j = 1; j <= nr; ++j) w.ck(k, j) = tot == 0.0F ? rzero : w.ck(k, j) / tot;
    totmax = std::max(totmax, std::abs(tot));
  }
  const float rxmax = xlims * totmax;
  auto major = [&](int k) { return std::abs(w.tot[static_cast<std::size_t>(k - 1)]) >= rxmax; };
  for (int k = 1; k <= ns; ++k) {
    if (!major(k)) --w.minor[static_cast<std::size_t>(k - 1)];
  }
  for (int j = 1; j <= nr; ++j) {
    auto& imp = w.impo[static_cast<std::size_t>(j - 1)];
    if (code(j) == 2 && j > 1) {
      imp = w.impo[static_cast<std::size_t>(j - 2)];
      continue;
    }
    bool important = false;
    for (int k = 1; k <= ns && !important; ++k) {
      const float a = std::abs(w.ck(k, j));
      important = major(k) && xlimr < a && a < rzlim;
    }
    if (!important) --imp;
  }
}

// The shares in percent, a line per reaction (a forward/reverse pair on one
// line), in blocks of species.
void list_relative_rates(FlowWork& w, const std::string& word, int unit6) {
  const int ns = w.ns, nr = w.nr;
  auto code = [&](int j) { return w.irueck[static_cast<std::size_t>(j - 1)]; };
  const int block = w.tso == 1 ? 10 : 20;
  fio::write(unit6, "(2X)");
  fio::write(unit6, "(5X,'Relative Rates of ',A12,'( % )')", {word});
  fio::write(unit6, "(2X)");
  for (int k0 = 1; k0 <= ns; k0 += block) {
    const int k1 = std::min(ns, k0 + block - 1);
    std::vector<std::string> h1, h2;
    for (int k = k0; k <= k1; ++k) {
      h1.push_back(half(w.names[static_cast<std::size_t>(k - 1)], 0));
      h2.push_back(half(w.names[static_cast<std::size_t>(k - 1)], 1));
    }
    fio::write(unit6, "(24X,'|',20(A4,'|'))", {h1});
    fio::write(unit6, "(24X,'|',20(A4,'|'))", {h2});
    fio::write(unit6, "(2X)");
    std::vector<int> row;
    for (int j = 1; j <= nr; ++j) {
      if (code(j) == 2) continue;
      row.clear();
      for (int k = k0; k <= k1; ++k) row.push_back(static_cast<int>(100.0F * w.ck(k, j)));
      if (code(j) == 1) {
        fio::write(unit6, "(5X,'Reaction ',I4,'+',I4,1X,'|',20(I4,'|'))", {j, j + 1, row});
      } else {
        fio::write(unit6, "(5X,'Reaction ',I4,6X,'|',20(I4,'|'))", {j, row});
      }
    }
    if (k1 < ns) fio::write(unit6, "(2X)");
  }
}

// The totals of every species, three to a line.
void list_totals(const FlowWork& w, const std::string& word, const std::string& units, int unit6) {
  const int ns = w.ns;
  fio::write(unit6, "(2X)");
  fio::write(unit6, "(5X,'Absolute Rates of ',A12,1X,A12,1X,':')", {word, units});
  fio::write(unit6, "(2X)");
  std::vector<std::string> n1, n2;
  for (int k = 1; k <= ns; ++k) {
    n1.push_back(half(w.names[static_cast<std::size_t>(k - 1)], 0));
    n2.push_back(half(w.names[static_cast<std::size_t>(k - 1)], 1));
  }
  std::vector<fio::OutArg> items;
  for (int k0 = 0; k0 < ns; k0 += 3) {
    items.clear();
    for (int k = k0; k < std::min(ns, k0 + 3); ++k) {
      items.emplace_back(n1[k]);
      items.emplace_back(n2[k]);
      items.emplace_back(w.tot[static_cast<std::size_t>(k)]);
    }
    fio::write_list(unit6, "(3(4X,A4,A4,':',1PE9.2))", items);
  }
  fio::write(unit6, "(2X)");
}

// Inert species and by-products, unimportant reactions (kept in w.unimp),
// forward/reverse pairs in partial equilibrium and species in quasi-steady
// state; w.form holds the formation, w.tot the consumption totals.
void list_diagnoses(FlowWork& w, int unit6) {
  const int ns = w.ns, nr = w.nr;
  auto code = [&](int j) { return w.irueck[static_cast<std::size_t>(j - 1)]; };
  fio::write(unit6, "(2X)");
  for (int k = 1; k <= ns; ++k) {
    if (w.minor[static_cast<std::size_t>(k - 1)] == 0) {
      const std::string& n = w.names[static_cast<std::size_t>(k - 1)];
      fio::write(unit6, "(4X,'Species ',A4,A4,' is inert or ','a by-product (',2PF5.3,' % limit)')",
                 {half(n, 0), half(n, 1), xlims});
    }
  }
  w.unimp.clear();
  for (int j = 1; j <= nr; ++j) {
    if (w.impo[static_cast<std::size_t>(j - 1)] == 0) w.unimp.push_back(j);
  }
  fio::write(unit6, "(2X)");
  if (w.unimp.empty()) {
    fio::write(unit6,
               "('0',4X,'All reactions contribute more than ',2PF5.3,1X,'% to the formation or consumption',/,"
               "'of major species ')",
               {xlimr});
  } else {
    fio::write(unit6,
               "('0',3X,'Reactions that contribute less than ',2PF5.2,' % ','to the formation or consumption',/,4X,"
               "'of major species:',/,1(22X,11(I4,2X)))",
               {xlimr, w.unimp});
  }
  for (int j = 2; j <= nr; ++j) {
    if (code(j) != 2) continue;
    const float rprev = w.r[static_cast<std::size_t>(j - 2)];
    if (std::abs(rprev) < ssmal) continue;
    const float ratio = std::abs(w.r[static_cast<std::size_t>(j - 1)] / rprev);
    if (ratio >= 1.0F / parlim && ratio <= parlim) {
      fio::write(unit6, "(4X,'Reactions',I5,' -',I5,2X,'are in partial equilibrium (r''/r=',F5.3,')')",
                 {j - 1, -j, ratio});
    }
  }
  for (int k = 1; k <= ns; ++k) {
    const float fk = w.form[static_cast<std::size_t>(k - 1)];
    const float ck = w.tot[static_cast<std::size_t>(k - 1)];
    const float d = std::max(std::abs(fk), std::abs(ck));
    if (d > ssmal) {
      const float ratio = std::abs(fk + ck) / d;
      if (ratio < qsslim) {
        const std::string& n = w.names[static_cast<std::size_t>(k - 1)];
        fio::write(unit6, "(4X,'Species  ',2A4,' is in quasi-steady state  (ratio=',F6.4,')')",
                   {half(n, 0), half(n, 1), ratio});
      }
    }
  }
}

// Analysis of the rate block in w.r: formation, consumption, diagnoses.
void qelcal(FlowWork& w, const std::string& units, int unit6) {
  const int ns = w.ns, nr = w.nr;
  std::fill(w.p.begin(), w.p.end(), 0.0F);
  for (int t = 0; t < w.nsto; ++t) {
    const int k = w.triples[static_cast<std::size_t>(3 * t)];
    const int j = w.triples[static_cast<std::size_t>(3 * t + 1)];
    const int cf = w.triples[static_cast<std::size_t>(3 * t + 2)];
    if (k < 1 || k > ns || j < 1 || j > nr) continue;
    w.pk(k, j) = static_cast<float>(cf) * w.r[static_cast<std::size_t>(j - 1)];
  }
  std::fill(w.minor.begin(), w.minor.end(), 2);
  std::fill(w.impo.begin(), w.impo.end(), 2);
  for (int pass = 0; pass < 2; ++pass) {
    const std::string word = pass == 0 ? "Formation   " : "Consumption ";
    split_rates(w, pass);
    list_relative_rates(w, word, unit6);
    list_totals(w, word, units, unit6);
    if (pass == 0) w.form = w.tot;
  }
  list_diagnoses(w, unit6);
}

void qelan1(FlowWork& w, int unit10, int unit6) {
  if (!qelin1(w, unit10, unit6)) return;
  std::string kind, units;
  for (;;) {
    float time = 0.0F;
    const int st = qelin2(time, w, kind, units, unit10, unit6);
    if (st != 0) return;
    fio::write(unit6,
               "('1',79('*'),/,' **** ',A16,' of Formation and',' Consumption at Time = ',1PE10.3,' S  ****',/,1X,"
               "79('*'))",
               {kind, time});
    qelcal(w, units, unit6);
  }
}

}  // namespace

void qelmec(int liw, int* /*iw*/, long long lrw, double* /*rw*/, int unit10, int unit6) {
  FlowWork w;
  fio::rewind(unit10);
  std::vector<int> opts(40, 0);
  if (fio::read(unit10, "(12X,20I3)", {opts}) != IoStat::ok ||
      fio::read(unit10, "(1X,4(4X,I5))", {w.ns, w.nr, w.nsto, w.nm}) != IoStat::ok) {
    truncated(unit6, "THE HEADER");
    return;
  }
  if (w.ns < 0 || w.nr < 0 || w.nsto < 0 || w.nm < 0) {
    truncated(unit6, "THE HEADER");
    return;
  }
  w.tso = opts[39];
  diviva::bnreac.nr = w.nr;
  diviva::bnreac.nm = w.nm;
  diviva::bnreac.ng = w.nsto;

  const long long ns = w.ns, nr = w.nr;
  const long long nreal = 3 * ns + nr + 2 * ns * nr;
  const long long nint = ns + 9 * nr + 3LL * w.nsto;
  const long long nchar = 8 * (ns + 1 + w.nm);
  // The engine sizes its work arrays to the integration; the analysis keeps
  // its own storage, so the limits are the engine's nominal capacities
  // (twice the real words in single precision) or the given lengths when
  // these are larger.
  lrw = std::max(lrw, 2LL * mxlrw);
  const long long liwn = std::max<long long>(liw, mxliw);
  const bool bad_r = nreal > lrw, bad_i = nint > liwn, bad_c = nchar > lchar;
  if (bad_r) {
    fio::write(unit6, "(' ',' NEEDED REAL WORK SPACE (',I8,')',' EXCEEDS GIVEN SPACE',' (',I8,')',/)", {nreal, lrw});
  }
  if (bad_i) {
    fio::write(unit6, "(' ',' NEEDED INTEGER WORK SPACE (',I8,')',' EXCEEDS GIVEN SPACE (',I8,')',/)",
               {nint, liwn});
  }
  if (bad_c) {
    fio::write(unit6, "(' ',' NEEDED CHARACTER WORK SPACE (',I8,')',' EXCEEDS GIVEN SPACE (',I8,')',/)",
               {nchar, static_cast<long long>(lchar)});
  }
  if (bad_r || bad_i || bad_c) {
    fio::write(unit6, "(3(/,' +++++++++++ ABNORMAL END +++++++++++  '),/)");
    fio::stop(1);
  }
  // The single-precision matrices are held apart from the caller's double
  // work array (the needs above are checked against it all the same).
  w.p.assign(static_cast<std::size_t>(ns * nr), 0.0F);
  w.c.assign(static_cast<std::size_t>(ns * nr), 0.0F);
  w.tot.assign(static_cast<std::size_t>(ns), 0.0F);
  w.form.assign(static_cast<std::size_t>(ns), 0.0F);
  w.minor.assign(static_cast<std::size_t>(ns), 2);
  w.impo.assign(static_cast<std::size_t>(nr), 2);
  qelan1(w, unit10, unit6);
}

}  // namespace qelsim
