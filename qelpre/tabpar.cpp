// Table set-up: ranges of the conserved quantities over the manifold table
// and the states of the mixing streams, the mixing point and the additional
// point.

#include <algorithm>
#include <string>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/util/array.h"
#include "qelpre/conditions.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/manifold.h"
#include "qelpre/input/once.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"
#include "qelpre/state_rules.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The columns of the name of an item line, both its halves.
std::string name_columns() {
  // The name is read as two fields, NAME and NAME 2, so the span quoted in a message runs from the
  // first column of the one to the last column of the other.
  const LineKind& kind = kinds::item_pair();
  return written::columns(kind.places()[kind.field("NAME")].first, kind.places()[kind.field("NAME 2")].last);
}

// Callers write the message that names the faulty line first and then call this for the closing
// line. Since it does not return, the code after a call may take the tested condition as met.
[[noreturn]] void tabcon_error(int nfile6) {
  fortio::write(nfile6, "(1H ,5X,'ERROR - Wrong operation of TABCON')");
  anormal_end();
}

}  // namespace

// Reads forward from where the walk stands to the Tabu heading, then takes item lines until the
// block ends. Each accepted item sets its flag to 1 and fills its pair of limits; a refused line
// ends the run here, so the caller gets no partly checked ranges. The caller rewinds the walk
// beforehand.
void tabcon(ConfigWalk& config, int nfile6, const int* nopt, int ieq, double* hrange, double* prange, double* crange, double* xrange, int& ivh,
            int& ivp, int& imix, int& imiy) {
  // 1.
  for (int k = 0; k < 2; ++k) hrange[k] = prange[k] = crange[k] = xrange[k] = 0.0;
  // Flags and ranges start at zero because tabpar writes all the ranges to the problem file,
  // whether or not the block gives them.
  ivh = ivp = imix = imiy = 0;

  // 2. The Tabu heading.
  std::string head;
  for (;;) {
    head.assign(4, ' ');
    if (read_rec(config, keywords::kFirstOfFourWords, {head}) == fortio::IoStat::end) {
      fortio::write(nfile6, "(1H ,' No tabulation coordinates specified for conserved',' quantities')");
      // A configuration without a Tabu block is no error at this point: the flags stay 0, and
      // tabpar goes on with one mixing stream.
      return;
    }
    // The comparison is of addresses, so both lookups must hand back the same entry of the keyword
    // table, not copies of it.
    if (keywords::block_opened_by(head) == &keywords::block_named("Tabu")) break;
  }

  // 3.-6. Items.
  const BlockBeingRead block(config, "Tabu");
  const keywords::Block& described = keywords::block_named("Tabu");
  ItemsOnce once("Tabu");
  // The line just read, where it stands, and what to write.
  auto tabu_line = [&](const std::string& todo) {
    std::string shown = config_last_line(config);
    // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased instead of the call failing.
    shown.erase(shown.find_last_not_of(' ') + 1);
    const SourceLine at = source_of_last_read(config);
    fortio::write(nfile6, "(6X,'Tabu block, line ',I0,' of ',A,': \"',A,'\": ',A)", {at.line, at.file, shown, todo});
  };
  std::string n1, n2;
  double lo = 0.0, hi = 0.0;
  for (;;) {
    if (!read_item_line(config, nfile6, nopt, "Tabu", true, n1, n2, lo, hi)) tabcon_error(nfile6);
    // The line that ends the block is the one way out of this loop without ending the run.
    if (keywords::ends_block(n1)) return;
    // Comment lines have to be passed over before the key lookup, or they would be refused as
    // unknown names.
    if (n1 == keywords::kCommentStars) continue;
    // The keys compare without regard to case.
    const keywords::Key* item = keywords::key_of(described, n1);
    if (item != nullptr && !once.first(nfile6, config, item->word)) tabcon_error(nfile6);
    // k is the position of the key in the Tabu entry of the keyword table, -1 for an unknown name.
    // The branches below count on the order density, pressure, enthalpy, CHI, XI; changing the
    // order of that table means changing them too.
    const auto k = item == nullptr ? -1 : item - described.keys.data();
    // A range runs from its lower to its upper value, and a pressure or a
    // density range lies above 0: the table would be set up over a range
    // the gas cannot have, or turned round.
    if (k >= 0) {
      const LineKind& kind = kinds::item_pair();
      std::string rule;
      // Written as a negation so that a NaN is refused as well. Testing the lower limit is enough,
      // since the order test further down refuses an upper limit beneath it.
      if ((k == 0 || k == 1) && !(lo > 0.0)) {
        rule = fortio::write_string("('the ',A,' range must lie above 0 (read ',A,' in ',A,')')",
                                    {std::string(k == 0 ? "density" : "pressure"), written::value(lo),
                                     kind.columns_of("VALUE")});
      } else if (k == 1 && !pressure_rule(lo).empty()) {
        // The pressures of the table keep the range of a mixture's start.
        rule = fortio::write_string("(A,' (read ',A,' in ',A,')')",
                                    {pressure_rule(lo), written::value(lo), kind.columns_of("VALUE")});
      } else if (lo > hi) {
        // Equal limits pass; 2 and 1 are refused. The upper value stands in the field named TIME,
        // and substr(8) cuts as many characters as "columns " has, so that the word is not
        // repeated in the sentence.
        rule = fortio::write_string(
            "('the range runs from its lower value in ',A,' to its upper value in ',A,' (read ',A,' and ',A,'): ',"
            "'write the lower value first')",
            {kind.columns_of("VALUE"), kind.columns_of("TIME").substr(8), written::value(lo), written::value(hi)});
      }
      if (!rule.empty()) {
        std::string shown = config_last_line(config);
        shown.erase(shown.find_last_not_of(' ') + 1);
        const SourceLine at = source_of_last_read(config);
        fortio::write(nfile6, "(1H1,5X,'ERROR - Tabu block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A)",
                      {at.line, at.file, shown, rule});
        tabcon_error(nfile6);
      }
    }
    if (k == 0) {
      // ieq 1 goes with a prescribed pressure and ieq 2 with a prescribed volume, so each refuses
      // the range of the other quantity.
      if (ieq == 1) {
        fortio::write(nfile6, "(1H1,5X,'ERROR - A density range needs a prescribed volume (option VProfile)')");
        tabu_line("write a pressure range (a P line) in its place, or give option VProfile");
        tabcon_error(nfile6);
      }
      // Density and pressure share ivp and prange; ieq later tells which of the two the numbers
      // are. A density is stored as read.
      ivp = 1;
      prange[0] = lo;
      prange[1] = hi;
    } else if (k == 1) {
      if (ieq == 2) {
        fortio::write(nfile6, "(1H1,5X,'ERROR - A pressure range needs a prescribed pressure (no option VProfile)')");
        tabu_line("write a density range (a RHO line) in its place, or leave out option VProfile");
        tabcon_error(nfile6);
      }
      ivp = 1;
      // The line gives bar, while the listing and the problem file carry pascal: a range from 1 to
      // 2.5 is stored as 100000 to 250000.
      prange[0] = lo * 100000.0;
      prange[1] = hi * 100000.0;
    } else if (k == 2) {
      // No sign test applies to an enthalpy range: the listing gives its limits relative to H0, so
      // a range from -1.0E5 to 1.0E5 passes.
      ivh = 1;
      hrange[0] = lo;
      hrange[1] = hi;
    } else if (k == 3) {
      // CHI here and XI below each ask for one more mixing stream, since tabpar adds the two flags
      // to get the number of mixture fractions.
      imix = 1;
      crange[0] = lo;
      crange[1] = hi;
    } else if (k == 4) {
      imiy = 1;
      xrange[0] = lo;
      xrange[1] = hi;
    } else {
      fortio::write(nfile6, "(1H1,5X,'ERROR - Wrong symbol in reaction conditions : ',2A4,'...')", {n1, n2});
      const SourceLine at = source_of_last_read(config);
      std::string shown = config_last_line(config);
      shown.erase(shown.find_last_not_of(' ') + 1);
      fortio::write(nfile6,
                    "(6X,'Tabu block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'the name in ',A,' is no key of the ',"
                    "'block (H(T0), P, RHO, CHI, XI, each from column ',I0,')')",
                    {at.line, at.file, shown, name_columns(),
                     kinds::item_pair().places()[kinds::item_pair().field("NAME")].first});
      tabcon_error(nfile6);
    }
  }
}

// Goes over the configuration several times, rewinding before the ranges, before the streams and
// before each point. The states fill consecutive slots: mixfra + 1 streams, then the mixing point,
// then the additional point. A refusal either sets ok to false and returns or ends the run, and
// both come before the first table record is written.
void tabpar(const Run& run, const MixtureStates& states, ConfigWalk& config, int nfile3, int nfile6, bool& ok, int ieq,
            const Parametrization* parametrization, MixingPoint* mixing) {
  const int ncap = states.ncap;
  double* const t = states.t;
  double* const h = states.h;
  double* const p = states.p;
  double* const r = states.r;
  double* const phi = states.phi;
  double* const sp = states.sp;
  double* const x = states.x;
  double* const esp = states.esp;
  double* const ex = states.ex;
  const int ns = run.ns, ne = run.ne;
  const std::string* const nsymb = run.nsymb.data();
  const std::string* const syme = run.syme.data();
  ok = true;
  // The strides are at least 1 while the counts below may be 0, so column offsets stay well
  // defined when there are no species or elements.
  const auto lds = static_cast<std::size_t>(std::max(ns, 1));
  const auto lde = static_cast<std::size_t>(std::max(ne, 1));
  const auto nsz = static_cast<std::size_t>(std::max(ns, 0));
  const auto nez = static_cast<std::size_t>(std::max(ne, 0));

  // 1. Ranges.
  config_rewind(config);
  // Left unset here because tabcon zeroes all four before it reads anything.
  double hrange[2], prange[2], crange[2], xrange[2];
  int ivh = 0, ivp = 0, imix = 0, imiy = 0;
  tabcon(config, nfile6, run.nopt.data(), ieq, hrange, prange, crange, xrange, ivh, ivp, imix, imiy);
  const int mixfra = imix + imiy;
  // The table that option ILDM grows (neither TGILM nor Mansens 1) has one
  // coordinate per Parametrization vector and per mixture fraction: with
  // none the engine stopped at its first cell ("No Tecplot output for
  // ndim>3").
  const int* const nopt = run.nopt.data();
  if (parametrization != nullptr && parametrization->vectors + mixfra == 0 && opt::value(nopt, opt::kIldm) != 0 &&
      opt::value(nopt, opt::kTgilm) == 0 && opt::value(nopt, opt::kMansens) != 1) {
    const SourceLine at = source_of_record(config, parametrization->heading_record);
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Parametrization block of line ',I0,' of ',A,' gives no vector, and no Tabu ',"
                  "'block a mixture fraction (CHI, XI):',/,6X,'the table of option ILDM would have no coordinate: ',"
                  "'give each coordinate of the table as a vector line of the Parametrization block')",
                  {at.line, at.file});
    anormal_end();
  }
  // The slots needed are mixfra + 1 streams and two points: 3 without a mixture fraction, 5 with
  // both CHI and XI. The test must stay ahead of the first read_state, which writes into the
  // caller's arrays.
  if (mixfra + 3 > ncap) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - ',I2,' stream states needed, room for ',I2)", {mixfra + 3, ncap});
    ok = false;
    return;
  }

  // 2. Listing of the ranges.
  if (ivh + ivp + imix > 0) {
    // Each value whole when its field cannot hold it (written::listed).
    const auto L = [](double v) { return written::listed(v, "1PE10.3"); };
    fortio::write(nfile6, "(' ','  Variation of conserved quatities in table setup:')");
    if (ivh == 1)
      fortio::write(nfile6, "(' ','  specific enthalpy ','from H0',A,' J/kg to H0',A,' J/kg')",
                    {L(hrange[0]), L(hrange[1])});
    if (ivp == 1 && ieq == 1)
      fortio::write(nfile6, "(' ','  pressure          ','from P0',A,' Pa   to P0',A,' Pa')",
                    {L(prange[0]), L(prange[1])});
    if (ivp == 1 && ieq == 2)
      fortio::write(nfile6, "(' ','  density           ','from r0',A,'      to r0',A,'   ')",
                    {L(prange[0]), L(prange[1])});
    if (imix == 1)
      fortio::write(nfile6, "(' ','  mixture fraction  ','from   ',A,'      to   ',A,'   ')",
                    {L(crange[0]), L(crange[1])});
    if (imiy == 1)
      fortio::write(nfile6, "(' ','  mixture fraction  ','from   ',A,'      to   ',A,'   ')",
                    {L(xrange[0]), L(xrange[1])});
  }

  // State k (1-based) of the stream arrays.
  auto read_state = [&](std::string_view key, int k) {
    const auto c = static_cast<std::size_t>(k - 1);
    bool found = false;
    chicon(key, run, config, nfile6, t[c], h[c], p[c], r[c], phi[c], sp + c * lds, x + c * lds, esp + c * lde,
           ex + c * lde, found);
    return found;
  };
  // The streams pass k - 1 as value and the points go on from there: with one mixture fraction the
  // streams are 0 and 1, the mixing point 2 and the additional point 3.
  auto list_state = [&](int k, double value) {
    const auto c = static_cast<std::size_t>(k - 1);
    pricom(ns, ne, nsymb, syme, nfile6, value, t[c], h[c], p[c], r[c], sp + c * lds, x + c * lds, esp + c * lde,
           ex + c * lde);
  };
  // Leading values and the species (or element) values of state k.
  auto write_state = [&](int k, const double* v, std::size_t n, std::size_t ld) {
    // n is the number of values written and ld the stride between states; with n = 0 the record
    // still holds h, p and r.
    const auto c = static_cast<std::size_t>(k - 1);
    std::vector<double> rec = {h[c], p[c], r[c]};
    rec.insert(rec.end(), v + c * ld, v + c * ld + n);
    diviva::fort3::write(nfile3, diviva::fort3::kManifoldValues, {rec});
  };

  // 3. Mixing streams, in file order.
  config_rewind(config);
  int nread = 0;
  // There is no rewind between the passes, so each one goes on from the block before it. The first
  // block that is missing ends the loop, and nread then holds the number of streams found.
  for (int k = 1; k <= mixfra + 1; ++k) {
    if (!read_state(keywords::kFuelStream, k)) break;
    nread = k;
    fortio::write(nfile6, "(1H ,18('*'),3X,'Properties of the fuel stream ',I4,3X,3X,18('*'))", {k});
    list_state(k, static_cast<double>(k - 1));
  }

  // 4. Table records, only with every stream.
  if (nread < mixfra + 1) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - The table needs ',I2,' mixing streams (FUEL blocks), ',I2,' given')",
                  {mixfra + 1, nread});
    ok = false;
    return;
  }
  // A FUEL block after the streams the table takes would not be read.
  {
    // The search goes on from the last stream read. While open is set, lines are skipped up to the
    // end of that block, so that a line inside another block is not mistaken for a FUEL heading.
    const keywords::Block* open = nullptr;
    std::string line;
    for (;;) {
      line.assign(80, ' ');
      if (read_rec(config, keywords::kLine, {line}) != fortio::IoStat::ok) break;
      if (open != nullptr) {
        if (keywords::ends_block(line)) open = nullptr;
        continue;
      }
      open = keywords::block_opened_by(line);
      if (open == nullptr || open->name != keywords::kFuelStream) continue;
      const SourceLine at = source_of_last_read(config);
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - Line ',I0,' of ',A,' begins FUEL block no. ',I0,': the table takes ',I0,"
                    "' mixing stream(s)',/,6X,'(one FUEL block, one more with CHI and another with XI in the Tabu ',"
                    "'block)')",
                    {at.line, at.file, mixfra + 2, mixfra + 1});
      // The first surplus block is enough to refuse the set-up: without CHI and XI the table takes
      // one stream, and the second FUEL block is reported as no. 2.
      ok = false;
      return;
    }
  }
  // Every return with ok false lies above this line, so a refused set-up leaves none of these
  // records in the problem file. Ranges that were not given are written as zeros, which keeps the
  // sequence of records the same.
  diviva::fort3::write(nfile3, diviva::fort3::kTableMarker, {1});
  diviva::fort3::write(nfile3, diviva::fort3::kTableCoordinates, {mixfra, ivh, ivp});
  diviva::fort3::write(nfile3, diviva::fort3::kManifoldValues, {crange[0], crange[1], xrange[0], xrange[1]});
  diviva::fort3::write(nfile3, diviva::fort3::kManifoldValues, {hrange[0], hrange[1]});
  diviva::fort3::write(nfile3, diviva::fort3::kManifoldValues, {prange[0], prange[1]});
  // Each stream gives two records, both led by h, p and r: first the species values, then the
  // element values.
  for (int k = 1; k <= mixfra + 1; ++k) {
    write_state(k, sp, nsz, lds);
    write_state(k, esp, nez, lde);
  }

  // 5. Mixing point; 6. additional point.
  struct Point {
    std::string_view key;
    std::string_view heading;
    diviva::fort3::Record record;
  };
  const Point points[2] = {
      {keywords::kMixingPoint, "(18('*'),3X,'Properties of the Mixing point',3X,18('*'))", diviva::fort3::kMixingPoint},
      {keywords::kAdditionalPoint, "(18('*'),3X,'Properties of the additional point',3X,18('*'))",
       diviva::fort3::kAdditionalPoint},
  };
  for (int m = 0; m < 2; ++m) {
    const int k = mixfra + 2 + m;
    // Rewinding for each point lets the two blocks stand anywhere in the file, before or after the
    // streams and in either order.
    config_rewind(config);
    // The record below carries phi even when the point is missing, so a value left in the caller's
    // array must not show through.
    phi[k - 1] = 0.0;
    const int flag = read_state(points[m].key, k) ? 1 : 0;
    if (m == 0 && flag == 1 && mixing != nullptr) {
      const auto c = static_cast<std::size_t>(k - 1);
      mixing->elements.assign(ex + c * lde, ex + c * lde + std::max(run.ne, 0));
      // Has to be taken before the next read moves the walk on from the mixing point.
      mixing->end = source_of_last_read(config);
    }
    fortio::write(nfile6, points[m].heading);
    if (flag == 1) list_state(k, static_cast<double>(mixfra + 1 + m));
    // Written with flag 0 for a missing point too, so the flag tells whether a state record
    // follows. Unlike a stream, a point is written with its species values alone.
    diviva::fort3::write(nfile3, points[m].record, {flag, phi[k - 1]});
    if (flag == 1) write_state(k, sp, nsz, lds);
  }
}

}  // namespace qelpre
