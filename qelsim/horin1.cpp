// Readers of the problem file fort.3: the problem header (options, species,
// thermodynamic data, mechanism, global reactions, species flags) and the
// data sets (profiles, composition, time and tolerance control).

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "diviva/problem/tolerances.h"
#include "diviva/physchem/plausible.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/revfit.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/ranges.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/sensset.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace fort3 = diviva::fort3;
namespace tolerances = diviva::tolerances;
using fio::IoStat;

namespace {

[[noreturn]] void error_frame(int unit6, const char* routine) {
  const std::string fmt = std::string("(' ','   ++++++      ERROR IN ") + routine + "      ++++++   ')";
  for (int i = 0; i < 3; ++i) fio::write(unit6, fmt);
  abnormal_end();
}

std::string trimmed(const std::string& name) { return name.substr(0, name.find_last_not_of(' ') + 1); }

// A name in an A8 field: its first 8 characters, blank-filled.
std::string padded8(const std::string& name) {
  std::string n = name.substr(0, 8);
  n.resize(8, ' ');
  return n;
}

// The record of a refused value and its line of the problem file (the line
// just read when `line` is 0), after the message.
void record_line(int unit6, int unit3, const fort3::Record& record, long long line = 0) {
  fio::write(unit6, "(6X,'(RECORD ',A,', LINE',I8,' OF FILE ',A,')')",
             {std::string(record.name), line > 0 ? line : fio::record_number(unit3), fio::file_name(unit3)});
}

// A header record that is missing or cannot be read ends the run.
void need(IoStat st, int unit6, const char* routine) {
  if (st == IoStat::ok) return;
  if (st == IoStat::end) {
    fio::write(unit6, "(' ',5X,'ERROR - PROBLEM FILE ENDS INSIDE THE PROBLEM HEADER',/,6X,A)", {fort3::refusal()});
  } else {
    fio::write(unit6, "(' ',5X,'ERROR - RECORD OF THE PROBLEM FILE CANNOT BE READ: ',A)", {fort3::refusal()});
  }
  error_frame(unit6, routine);
}

// Thermodynamic data of the problem file, three records per species, into
// the species store; a fit that no temperature can use ends the run.
void read_thermo_section(int nspec, const std::string* nsymb, int unit3, int unit6, bool echo) {
  constexpr const char* me = "HORIN1";
  std::array<double, 17> v{};
  std::string name(8, ' ');
  for (int i = 1; i <= nspec; ++i) {
    need(fort3::read(unit3, fort3::kThermoFits, {name, v}), unit6, me);
    // The fits follow the species names in their order, each record named
    // by its species: a record of another species (or another name) in
    // this place would be taken for this species' fits.
    if (padded8(name) != padded8(nsymb[i - 1]))
      need(fort3::out_of_place(unit3, fort3::kThermoFits, 0, name, padded8(nsymb[i - 1]),
                               "the thermodynamic fits follow the species names (NSYMB) in their order"),
           unit6, me);
    if (const std::string fault = diviva::nasa_fit_fault(v.data(), v.data() + 7, v[14], v[15], v[16], rgas);
        !fault.empty()) {
      fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', THERMODYNAMIC DATA OF SPECIES ',A8,': ',A)",
                 {fio::file_name(unit3), nsymb[i - 1], fault});
      // The seven coefficients of the range at fault (fields 1-7 low, 8-14
      // high), on the two lines they stand on.
      const bool low = !diviva::nasa_fit_fault(v.data(), v.data(), v[14], v[15], v[15], rgas).empty();
      const std::vector<fio::FieldPlace> places = fio::field_places_all(fort3::kThermoFits.format);
      const std::size_t f0 = low ? 1 : 8, f1 = f0 + 6;
      std::size_t split = f0;  // the first field on the second line
      while (places[split].record == places[f0].record) ++split;
      const auto line_of = [&](std::size_t f) {
        return fio::record_number(unit3) - (places.back().record - places[f].record);
      };
      fio::write(unit6, "(6X,'(RECORD ',A,', ',A,' COEFFICIENTS: LINE',I8,', COLUMNS',I4,'-',I4,' AND LINE',I8,"
                        "', COLUMNS',I4,'-',I4,' OF FILE ',A,')')",
                 {std::string(fort3::kThermoFits.name), low ? "LOW-RANGE" : "HIGH-RANGE", line_of(f0),
                  places[f0].first, places[split - 1].last, line_of(split), places[split].first, places[f1].last,
                  fio::file_name(unit3)});
      error_frame(unit6, me);
    }
    store_thermo(nspec, i, v.data());
    if (echo) {
      fio::write(unit6,
                 "(' HL  (',A8,')',4(1X,1PE11.4),/,11X,3(1X,1PE11.4),/,' HH  (',A8,')',4(1X,1PE11.4),/,11X,3(1X,"
                 "1PE11.4),/,' HINF(',A8,')',4(1X,1PE11.4))",
                 {nsymb[i - 1], std::span<const double>(v.data(), 7), nsymb[i - 1],
                  std::span<const double>(v.data() + 7, 7), nsymb[i - 1], std::span<const double>(v.data() + 14, 3)});
    }
  }
}

// The molar masses a problem file may hold, kg/mol: a tenth of that of
// hydrogen, the lightest element, up to a thousand kilograms per mole.
constexpr double kLeastMolarMass = 1.0e-4;
constexpr double kGreatestMolarMass = 1.0e3;

// Physical values of the species section: a molar mass of 0 or below (of a
// species or an element) gives infinite or undefined mass fractions and
// densities, a negative number of atoms undefined element fractions, and
// the run would end with the success banner and Infinity or NaN in its
// result files.  Refused like a count out of range.
void check_species_masses(int nspec, int ne, const std::string* nsymb, int unit3, int unit6) {
  constexpr const char* me = "HORIN1";
  const diviva::Bxmol& bx = diviva::bxmol;
  // A positive molar mass far below that of hydrogen (or beyond any
  // molecule) divides the mass fractions into Infinity just the same.
  auto in_range = [](double m) { return m >= kLeastMolarMass && m <= kGreatestMolarMass; };
  const std::string range = fio::write_string("(1PE8.1,' AND',1PE8.1)", {kLeastMolarMass, kGreatestMolarMass});
  for (int i = 0; i < nspec; ++i) {
    if (in_range(bx.xmol[i])) continue;
    if (bx.xmol[i] > 0.0) {
      fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', MOLAR MASSES ( XMOL): SPECIES ',I4,' (',A,') HAS',1PE12.4,"
                        "' KG/MOL: A MOLAR MASS LIES BETWEEN',A,' KG/MOL')",
                 {fio::file_name(unit3), i + 1, trimmed(nsymb[i]), bx.xmol[i], range});
      error_frame(unit6, me);
    }
    fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', MOLAR MASSES ( XMOL): SPECIES ',I4,' (',A,') HAS',1PE12.4,"
                      "' KG/MOL: A MOLAR MASS MUST BE POSITIVE')",
               {fio::file_name(unit3), i + 1, trimmed(nsymb[i]), bx.xmol[i]});
    error_frame(unit6, me);
  }
  for (int j = 0; j < ne; ++j) {
    if (in_range(bx.emol[j])) continue;
    if (bx.emol[j] > 0.0) {
      fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', MOLAR MASSES OF THE ELEMENTS ( EMOL): ELEMENT ',I2,' HAS',"
                        "1PE12.4,' KG/MOL: A MOLAR MASS LIES BETWEEN',A,' KG/MOL')",
                 {fio::file_name(unit3), j + 1, bx.emol[j], range});
      error_frame(unit6, me);
    }
    fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', MOLAR MASSES OF THE ELEMENTS ( EMOL): ELEMENT ',I2,' HAS',"
                      "1PE12.4,' KG/MOL: A MOLAR MASS MUST BE POSITIVE')",
               {fio::file_name(unit3), j + 1, bx.emol[j]});
    error_frame(unit6, me);
  }
  for (int i = 0; i < nspec; ++i) {
    for (int j = 0; j < ne; ++j) {
      const double n = bx.xe[static_cast<std::size_t>(j) * nspec + i];
      if (n >= 0.0) continue;
      fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', COMPOSITION ( XE): SPECIES ',I4,' (',A,') HAS',1PE12.4,"
                        "' ATOMS OF ELEMENT ',I2,': A NUMBER OF ATOMS CANNOT BE NEGATIVE')",
                 {fio::file_name(unit3), i + 1, trimmed(nsymb[i]), n, j + 1});
      error_frame(unit6, me);
    }
  }
}

// Global (complex) reactions: count, then four records per reaction.
void read_complex_reactions(int nspec, int unit3, int unit6, bool echo) {
  constexpr const char* me = "HORIN1";
  need(fort3::read(unit3, fort3::kComplexCount, {bcre.nbrut}), unit6, me);
  if (echo) fio::write(unit6, "(I5)", {bcre.nbrut});
  if (bcre.nbrut > mncre || bcre.nbrut < 0) {
    fio::write(unit6,
               "('1',5X,'ERROR - TOO MANY COMPLEX REACTIONS: ',/,6X,'NBRUT =',I3,'  >  MNCRE =',I3,'  IN HORCRE')",
               {bcre.nbrut, mncre});
    record_line(unit6, unit3, fort3::kComplexCount);
    error_frame(unit6, me);
  }
  for (int l = 0; l < bcre.nbrut; ++l) {
    std::span<double> sto(bcre.stobr[l], 6);
    std::span<int> num(bcre.nums[l], 6);
    std::span<double> ord(bcre.ord[l], 6);
    need(fort3::read(unit3, fort3::kComplexStoichiometry, {sto}), unit6, me);
    need(fort3::read(unit3, fort3::kComplexSpecies, {num}), unit6, me);
    const long long species_line = fio::record_number(unit3);
    need(fort3::read(unit3, fort3::kComplexOrders, {ord}), unit6, me);
    need(fort3::read(unit3, fort3::kComplexRate, {bcre.abr[l], bcre.tbr[l], bcre.ebr[l]}), unit6, me);
    for (int k = 0; k < 6; ++k) {
      if (bcre.nums[l][k] < 0 || bcre.nums[l][k] > nspec) {
        fio::write(unit6, "(' ',5X,'ERROR - COMPLEX REACTION',I3,' NAMES SPECIES NUMBER',I4)",
                   {l + 1, bcre.nums[l][k]});
        record_line(unit6, unit3, fort3::kComplexSpecies, species_line);
        error_frame(unit6, me);
      }
    }
    if (echo) {
      fio::write(unit6, "(12X,8(F6.3,1X))", {std::span<const double>(sto)});
      fio::write(unit6, "(12X,8(2X,I2,3X))", {std::span<const int>(num)});
      fio::write(unit6, "(12X,8(F6.3,1X))", {std::span<const double>(ord)});
      fio::write(unit6, "(12X,5(1PE11.4,1X))", {bcre.abr[l], bcre.ebr[l], bcre.tbr[l]});
    }
  }
}

}  // namespace

// Switches derived from the option vector (everything that does not depend on
// the species and mechanism records).
void derive_model_switches(int* nopt, int& tso, int& multiz) {
  tso = opt::value(nopt, opt::kTso) == 1 ? 1 : 0;
  multiz = 0;
  if (opt::value(nopt, opt::kMulzon) != 0) multiz = opt::value(nopt, opt::kMulzon);
  const int mulzon = opt::value(nopt, opt::kMulzon);
  spopt1.iengin = opt::value(nopt, opt::kEngine);
  if (spopt1.iengin != 0) multiz = mulzon > 0 ? mulzon : 1;
  spopt1.icent = opt::value(nopt, opt::kCenter);
  ildmop.itrans2 = opt::value(nopt, opt::kTransp);
  if (spopt1.icent > 0) opt::value(nopt, opt::kVProfile) = 1;
  boptl.ivol = opt::value(nopt, opt::kVProfile) != 0 ? 1 : 0;
  boptl.ipres = 1 - boptl.ivol;
  boptl.itemp = opt::value(nopt, opt::kTProfile) != 0 ? 1 : 0;
  boptl.iwall = opt::value(nopt, opt::kWall);
  if (boptl.iwall != 0) multiz = mulzon > 0 ? mulzon : 1;
  boptl.icompl = opt::value(nopt, opt::kComplx);
  boptl.ideton = 0;
  if (opt::value(nopt, opt::kTProfile) == 2) {
    boptl.ideton = 1;
    boptl.itemp = 0;
  }
}

int equation_type() {
  if (boptl.ipres == 1) return boptl.itemp == 1 ? kPressureTemp : kPressure;
  return boptl.itemp == 1 ? kVolumeTemp : kVolume;
}

// Output, integrator and manifold switches of the option vector.
void derive_output_switches(const int* nopt, int nspec) {
  bout.kmole = opt::value(nopt, opt::kMole) == 1 ? 1 : 0;
  bout.kmass = opt::value(nopt, opt::kMole) == 2 || opt::value(nopt, opt::kState) > 0 ? 1 : 0;
  bout.klogp = opt::value(nopt, opt::kLogaPlot) == 1 ? 1 : 0;
  bout.kinte = opt::value(nopt, opt::kOutput);
  bout.ktabl = opt::value(nopt, opt::kTables);
  bout.kfino = opt::value(nopt, opt::kPlots);
  bout.kmana = opt::value(nopt, opt::kStoMech);
  bout.kresf = opt::value(nopt, opt::kResFile);
  bout.kstat = opt::value(nopt, opt::kState);
  bout.kildm = opt::value(nopt, opt::kIldm);
  const int ildm = opt::value(nopt, opt::kIldm);
  if (ildm < 0) {
    ildmop.imode = ildm;
  } else if (ildm == 0 || ildm == 1) {
    ildmop.imode = kGrowNew;
  } else if (ildm == 2) {
    ildmop.imode = kGrowStartTable;
  } else if (ildm == 3) {
    ildmop.imode = kSolveStartTable;
  } else if (ildm == 99) {
    ildmop.imode = kWriteStartTable;
  }
  ildmop.laloop = opt::value(nopt, opt::kLaLoop);
  ildmpa.jacuse = opt::value(nopt, opt::kJacUsed);
  ildmpa.locjac = opt::value(nopt, opt::kLocJac);
  ildmpa.iord = opt::value(nopt, opt::kOrdIldm);
  ildmop.manpar = opt::value(nopt, opt::kManPar);
  const int theta = opt::value(nopt, opt::kTheta);
  if (theta == 0 || theta == 1) {
    ildmop.itheta = kThetaFixed;
  } else if (theta == 2) {
    ildmop.itheta = kThetaGeneralised;
  } else {
    fio::write(fio::star, "*", {"ERROR - invalid option THETA"});
    abnormal_end();
  }
  ildmop.fuelfl = (ildm == 3 && opt::value(nopt, opt::kFuel) == 1) ? kFuelHierarchy : 0.0;
  const int inman = opt::value(nopt, opt::kInman);
  ildmop.inman = (ildm == 3 && inman == 1) ? kInmanRelaxation : (inman < 0 ? inman : 0);
  ildmop.inox = opt::value(nopt, opt::kNox) == 1 ? 1 : 0;
  ildmop.iupdv = opt::value(nopt, opt::kUpdVert);
  bout.kigni = opt::value(nopt, opt::kTIgnit);
  if (bout.kigni > nspec) bout.kigni = boptl.itemp == 1 ? nspec : nspec + 1;
  const int extrap = opt::value(nopt, opt::kExtrap);
  binfo.iint = extrap == -1 ? kEulex : (extrap == 1 ? kLimex : kDassl);
}

void horin1(ProblemHeader& header) {
  constexpr const char* me = "HORIN1";
  int& nspec = header.nspec;
  std::string* const nsymb = header.nsymb;
  int* const ipar = header.ipar;
  int* const nopt = header.nopt;
  const int unit3 = header.unit3, unit10 = header.unit10, unit6 = header.unit6;
  int& tso = header.tso;
  bool& goon = header.goon;
  int& multiz = header.multiz;
  goon = true;
  for (int w = kNeq; w <= kNd2; ++w) ipar[w] = 0;
  // Every number of the problem file must be finite.
  fio::refuse_non_finite(unit3);

  // 1. Options.
  fio::rewind(unit3);
  need(fort3::read(unit3, fort3::kOptions, {std::span<int>(nopt, opt::kCount)}), unit6, me);
  refuse_option_values(nopt, unit3, unit6);
  derive_model_switches(nopt, tso, multiz);
  const bool echo = opt::value(nopt, opt::kOutput) >= 4;
  if (echo) fio::write(unit6, "(12X,20I3)", {std::span<const int>(nopt, opt::kCount)});
  const int ieq = equation_type();
  ipar[kIeq] = ieq;

  // 2./3. Species and element counts.
  need(fort3::read(unit3, fort3::kSpeciesCount, {nspec}), unit6, me);
  if (echo) fio::write(unit6, "(I5)", {nspec});
  if (nspec > mnspe) {
    fio::write(unit6,
               "(' ',5X,'ERROR - NSPEC = ',I4,'  >  MNSPE = ',I4,/,6X,'CHECK COMMON BLOCKS BXZSTO,BHCP AND BSH IN "
               "HORIN1  ')",
               {nspec, mnspe});
    record_line(unit6, unit3, fort3::kSpeciesCount);
    fio::write(unit6,
               "(6X,'qelsim runs at most ',I0,' species: write at most ',I0,' species in the SPECIES block of ',"
               "'fort.2 and make the problem file again with qelpre')",
               {mnspe, mnspe});
    error_frame(unit6, me);
  }
  if (nspec < 1) {
    fio::write(unit6, "(' ',5X,'ERROR - NO SPECIES DEFINED (NSPEC = ',I4,')')", {nspec});
    record_line(unit6, unit3, fort3::kSpeciesCount);
    error_frame(unit6, me);
  }
  int ne = 0;
  need(fort3::read(unit3, fort3::kElementCount, {ne}), unit6, me);
  if (echo) fio::write(unit6, "(I5)", {ne});
  // The element store holds kMaxElements elements.
  if (ne > diviva::kMaxElements || ne < 0) {
    fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', ELEMENT COUNT NE = ',I0,': 0 TO ',I0,' ELEMENTS ARE HELD')",
               {fio::file_name(unit3), ne, diviva::kMaxElements});
    record_line(unit6, unit3, fort3::kElementCount);
    error_frame(unit6, me);
  }

  // 4. Species, elements and (with option Transp.) transport data.
  ildmop.itrans = opt::value(nopt, opt::kTransp);
  int ierr = opt::value(nopt, opt::kTransp) < 1 ? 1 : 0;
  read_species_section(nspec, ne, unit3, unit6, ierr, nsymb);
  if (ierr > 0) {
    fio::write(unit6, "(' ',5X,'ERROR - SPECIES SECTION OF THE PROBLEM FILE NOT READ (CODE ',I4,')')", {ierr});
    error_frame(unit6, me);
  }
  check_species_masses(nspec, ne, nsymb, unit3, unit6);

  // 5. Length of a manifold state.
  ipar[kNhpw] = nspec + 2;

  // 6. Thermodynamic data, three records per species.
  read_thermo_section(nspec, nsymb, unit3, unit6, echo);

  // 7. Mechanism.
  ierr = 0;
  read_mechanism_section(nspec, ne, nsymb, unit3, unit10, unit6, ierr);
  if (ierr != diviva::kInpmecOk) {
    fio::write(unit6, "(' ',5X,'ERROR - MECHANISM SECTION OF THE PROBLEM FILE NOT READ (CODE ',I4,')')", {ierr});
    error_frame(unit6, me);
  }

  // 8. Manifold set-up (option State).
  if (opt::value(nopt, opt::kState) != 0) read_manifold_setup(unit3, unit6, nspec, ne, ieq, ipar);

  // 9. Global (complex) reactions.
  read_complex_reactions(nspec, unit3, unit6, echo);

  // 10. Species flags.
  {
    std::vector<int> ifsp(static_cast<std::size_t>(nspec), 0);
    need(fort3::read(unit3, fort3::kSpeciesFlags, {ifsp}), unit6, me);
    // A flag is 0, or 1 to 4 for the flag characters *, +, > and $ of the
    // species list: another value would be taken as a flag set.
    for (std::size_t k = 0; k < ifsp.size(); ++k)
      if (ifsp[k] < 0 || ifsp[k] > 4)
        need(fort3::item_out_of_range(unit3, fort3::kSpeciesFlags, ifsp.size(), k, ifsp[k],
                                      "1 to 4 for a flagged species (*, +, > or $), 0 for the others"),
             unit6, me);
    bout.nspe = 0;
    for (int i = 1; i <= nspec; ++i) {
      if (ifsp[static_cast<std::size_t>(i - 1)] != 0) bout.ispe[static_cast<std::size_t>(bout.nspe++)] = i;
    }
  }

  // 11. Species property vector.
  fill_property_vector(nspec);

  // 12. Sizes of the run parameters.
  int neq = nspec + 1;
  if (boptl.itemp == 1) neq = nspec;
  if (boptl.ideton == 1) neq = nspec + 4;
  ipar[kNeq] = neq;
  ipar[kNspec] = nspec;
  ipar[kNe] = ne;
  ipar[kNr] = mechanism_reactions();
  ipar[kNzev] = ne + 2;
  if (boptl.itemp == 0) bout.ispe[static_cast<std::size_t>(bout.nspe++)] = nspec + 1;

  // 13. Sensitivities.
  const int konise = opt::value(nopt, opt::kISens);
  bout.klsen = opt::value(nopt, opt::kLSens);
  bout.kgsen = opt::value(nopt, opt::kGSens);
  if (opt::rate_sensitivities_conflict(nopt)) {
    fio::write(unit6, "('1',5X,'ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE')");
    write_option_place(unit6, unit3, opt::kLSens);
    write_option_place(unit6, unit3, opt::kGSens);
    error_frame(unit6, me);
  }
  if (bout.klsen > 0 && bout.nspe == 0) bout.klsen = 0;
  if (bout.kgsen > 0 && bout.nspe == 0) bout.kgsen = 0;
  int konrse = 0;
  if (bout.klsen > 0) konrse = 1;
  if (bout.kgsen > 0) konrse = 2;
  // Parameter list of `bsens`; the reaction flags of the mechanism store are
  // decoded on the way (also without sensitivities), after the reverses the
  // preprocessor fitted have been noted from them.
  note_fitted_reverses();
  build_sensitivity_list(neq, nspec, konise, konrse);

  // 14. Output and manifold switches.
  derive_output_switches(nopt, nspec);
  ipar[kNpar] = bsens.npar();
  ipar[kNd2] = bsens.npar() + 1;

  // 15. Names of the last state components.
  nsymb[nspec] = " T (K)  ";
  nsymb[nspec + 1] = " P (BAR)";
  nsymb[nspec + 2] = "   C    ";

  // 16. Header of the rates file.
  if (bout.kmana != 0) write_rates_header(nopt, nspec, nsymb, unit10);
}


namespace {

[[noreturn]] void error_frame2(int unit6) { error_frame(unit6, "HORIN2"); }

// The record of a refused value and its line of the problem file, after
// the message; then the frame of the routine.
[[noreturn]] void refused_record(int unit6, int unit3, const fort3::Record& record, long long line) {
  record_line(unit6, unit3, record, line);
  error_frame2(unit6);
}

void need2(IoStat st, int unit6) {
  if (st == IoStat::ok) return;
  if (st == IoStat::end) {
    fio::write(unit6, "(' ',5X,'ERROR - INPUT DATA INCOMPLETE',/,6X,A)", {fort3::refusal()});
  } else {
    fio::write(unit6, "(' ',5X,'ERROR - RECORD OF THE PROBLEM FILE CANNOT BE READ: ',A)", {fort3::refusal()});
  }
  error_frame2(unit6);
}

// One record of a data set that carries its values twice (fort3::kPressurePoint,
// kTimes, ...): in the short fields that every problem file holds (four or
// five significant digits) and, in files that carry them, the same values in
// full in the fields that follow.  The full values are taken when each of
// them, rounded as its short field is written, has the value that field
// holds (however the field spells it: 10.00E+02 is 1.000E+03); values that
// disagree (a short field edited by hand) end the run.  Where the fields
// stand comes from the record's format.
void read_carried(int unit3, int unit6, const fort3::Record& record, std::span<double> v) {
  const std::size_t n = v.size();
  const std::vector<fio::FieldPlace> places = fio::field_places(record.format);
  // Whether the record holds the full values: text after the short fields
  // (the full values begin after the blank that precedes the first of them).
  std::string text;
  bool carried = false;
  if (fio::read_line(unit3, text) == IoStat::ok) {
    fio::backspace(unit3);
    const std::size_t tail = static_cast<std::size_t>(places[n].first) - 2;
    carried = text.size() > tail && text.find_first_not_of(' ', tail) != std::string::npos;
  }
  if (!carried) {
    const std::string short_format = fort3::short_part(record);
    need2(fort3::read(unit3, fort3::Record{record.name, short_format}, {v}), unit6);
    return;
  }
  std::vector<double> both(2 * n);
  need2(fort3::read(unit3, record, {std::span<double>(both)}), unit6);
  for (std::size_t k = 0; k < n; ++k) {
    const double full = both[n + k];
    if (!std::isfinite(full)) {
      fio::write(unit6, "(' ',5X,'ERROR - RECORD OF THE PROBLEM FILE HOLDS A NUMBER THAT IS NOT FINITE:',/,6X,A)",
                 {text});
      error_frame2(unit6);
    }
    const fio::FieldPlace& at = places[k];
    const std::string edit = "(" + at.edit + ")";
    double rounded = 0.0;
    if (fio::read_string(fio::write_string(edit, {full}), edit, {rounded}) != IoStat::ok || rounded != both[k]) {
      const auto from = static_cast<std::size_t>(at.first - 1);
      const auto width = static_cast<std::size_t>(at.last - at.first + 1);
      const std::string shown = text.size() >= from + width ? text.substr(from, width) : std::string();
      fio::write(unit6, "(' ',5X,'ERROR - RECORD OF THE PROBLEM FILE: THE FULL VALUE',1PE25.16,' OF FIELD',I2,"
                        "' DOES NOT ROUND TO ITS SHORT FIELD ',A,/,6X,'(RECORD ',A,', LINE',I8,' OF FILE ',A,"
                        "', COLUMNS',I4,'-',I4,')',/,6X,A)",
                 {full, static_cast<int>(k + 1), shown, std::string(record.name), fio::record_number(unit3),
                  fio::file_name(unit3), at.first, at.last, text});
      error_frame2(unit6);
    }
    v[k] = full;
  }
}

}  // namespace

void horin2(int /*ne*/, int nspec, const std::string* nsymb, int unit3, int unit6, const int* nopt,
            bool& /*goon*/, bool& finish, double& time, int /*neq*/, double* s, double* cint, int multiz) {
  // 1. Point counts; the end of the problem file ends the run.
  finish = false;
  // Empty lines after the last data set end the file as its end does; an
  // empty line with a further record after it is no part of the file.
  long long empty = 0;
  for (std::string line;;) {
    const IoStat got = fio::read_line(unit3, line);
    if (got == IoStat::end) {
      finish = true;
      return;
    }
    if (got != IoStat::ok) break;  // the read of the record below says why
    if (line.find_first_not_of(' ') != std::string::npos) {
      fio::backspace(unit3);
      break;
    }
    if (empty == 0) empty = fio::record_number(unit3);
  }
  if (empty > 0) {
    fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', LINE',I8,' IS EMPTY, AND A FURTHER DATA SET FOLLOWS IT: ',"
                      "'DELETE THE EMPTY LINES')",
               {fio::file_name(unit3), empty});
    error_frame2(unit6);
  }
  std::array<int, 3> np{};
  const IoStat st = fort3::read(unit3, fort3::kPointCounts, {np});
  if (st == IoStat::end) {
    finish = true;
    return;
  }
  need2(st, unit6);
  const long long counts_line = fio::record_number(unit3);

  // 2. Profile points of pressure, volume and temperature, and the line of
  // each point (1-based by point) for the messages.
  constexpr fort3::Record kPointRecords[3] = {fort3::kPressurePoint, fort3::kVolumePoint, fort3::kTemperaturePoint};
  std::array<std::vector<long long>, 3> point_line;
  for (int k = 1; k <= 3; ++k) {
    const int n = np[static_cast<std::size_t>(k - 1)];
    if (n > mnpoi) {
      fio::write(unit6,
                 "(' ',5X,'ERROR - MORE THAN ',I3,' POINTS FOR VARIABLE NO.',I1,' DEFINED',/,6X,'CHECK COMMON "
                 "BLOCK BPOI')",
                 {mnpoi, k});
      refused_record(unit6, unit3, fort3::kPointCounts, counts_line);
    }
    if (n <= 0) {
      fio::write(unit6, "(' ',5X,'ERROR - NO POINTS DEFINED FOR VARIABLE NO.',I1)", {k});
      refused_record(unit6, unit3, fort3::kPointCounts, counts_line);
    }
    bpoi.np(k) = n;
    point_line[static_cast<std::size_t>(k - 1)].assign(static_cast<std::size_t>(n) + 1, 0);
    for (int j = 1; j <= n; ++j) {
      std::array<double, 2> point{};
      read_carried(unit3, unit6, kPointRecords[k - 1], point);
      point_line[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)] = fio::record_number(unit3);
      bpoi.val(k, j) = point[0];
      bpoi.tim(k, j) = point[1];
    }
  }

  // 3.-5. Composition, times and tolerances, and the lines they begin on.
  const long long xu_line = fio::record_number(unit3) + 1;
  need2(fort3::read(unit3, fort3::kMoleFractions, {std::span<double>(binit.xu.data(), static_cast<std::size_t>(nspec))}),
        unit6);
  long long times_line = 0, tolerances_line = 0;
  {
    std::array<double, 3> times{};
    read_carried(unit3, unit6, fort3::kTimes, times);
    times_line = fio::record_number(unit3);
    btime.tbeg = times[0];
    btime.tend = times[1];
    btime.nt = times[2];
    std::array<double, 5> tol{};
    read_carried(unit3, unit6, fort3::kTolerances, tol);
    tolerances_line = fio::record_number(unit3);
    btime.atol = tol[0];
    btime.rtol = tol[1];
    btime.step = tol[2];
    btime.atols = tol[3];
    btime.rtols = tol[4];
  }

  if (!(std::abs(btime.tend) <= diviva::kMaxTime) || !(std::abs(btime.tbeg) <= diviva::kMaxTime)) {
    fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', RECORD TB,TE,NT: TB =',1PE11.4,' S, TE =',1PE11.4,' S BEYOND',"
                      "1PE8.1,' S')",
               {fio::file_name(unit3), btime.tbeg, btime.tend, diviva::kMaxTime});
    refused_record(unit6, unit3, fort3::kTimes, times_line);
  }
  if (!(std::abs(btime.nt) <= diviva::kMaxOutputTimes)) {
    fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', RECORD TB,TE,NT: NT =',1PE11.4,' OUTPUT TIMES BEYOND',1PE8.1)",
               {fio::file_name(unit3), btime.nt, diviva::kMaxOutputTimes});
    refused_record(unit6, unit3, fort3::kTimes, times_line);
  }

  // 6. Wall data.
  long long wall_line = 0;
  if (boptl.iwall > 0) {
    std::array<double, 4> wall{};
    read_carried(unit3, unit6, fort3::kWall, wall);
    wall_line = fio::record_number(unit3);
    bsurr.tsurr = wall[0];
    bsurr.svrat = wall[1];
    bsurr.cht1 = wall[2];
    bsurr.cht2 = wall[3];
  }

  // 7./8. Zone and engine blocks.
  if (multiz > 0) mulin1(unit3, unit6, nopt, nsymb, multiz, nspec, binit.xu.data(), wall_line);
  if (spopt1.iengin > 0) engin1(spopt1.iengin, binit.xu.data(), nspec, nsymb, btime.tbeg, btime.tend, unit3, unit6);

  // A data set that gives no output time cannot be integrated sensibly.
  if (std::abs(btime.nt) < 0.5) {
    fio::write(unit6, "(' ',5X,'ERROR - NUMBER OF OUTPUT TIMES NT = 0 IN THE DATA SET')");
    refused_record(unit6, unit3, fort3::kTimes, times_line);
  }
  // An end before the start (a negative TEND, or a TSTA beyond it) or at
  // it (TEND = 0) leaves nothing to integrate, and the run would end with
  // the success banner and no result for the data set.
  if (btime.tend < btime.tbeg) {
    fio::write(unit6, "(' ',5X,'ERROR - END TIME TE =',1PE11.4,' S BEFORE THE START TIME TB =',1PE11.4,' S')",
               {btime.tend, btime.tbeg});
    refused_record(unit6, unit3, fort3::kTimes, times_line);
  }
  if (btime.tend == btime.tbeg) {
    fio::write(unit6, "(' ',5X,'ERROR - END TIME TE =',1PE11.4,' S EQUAL TO THE START TIME TB: NOTHING TO',"
                      "' INTEGRATE')",
               {btime.tend});
    refused_record(unit6, unit3, fort3::kTimes, times_line);
  }

  // A relative tolerance of 1 or more keeps no significant digit: the
  // integrators accept it and the run ends with the success banner and
  // meaningless numbers (hydrogen-air at RTOL = 1000 ignites eight times
  // too early).
  if (!(btime.rtol < 1.0)) {
    fio::write(unit6, "(' ',5X,'ERROR - RELATIVE TOLERANCE RTOL =',1PE11.4,' NOT BELOW 1: NO DIGIT OF THE RESULT',"
                      "' WOULD BE CONTROLLED')",
               {btime.rtol});
    refused_record(unit6, unit3, fort3::kTolerances, tolerances_line);
  }

  // Negative tolerances, two tolerances of 0 and an initial step that is
  // not positive are refused by the integrators at their first call: the
  // data set would end with an error code and no cause.
  if (!(btime.atol >= 0.0) || !(btime.rtol >= 0.0) || (btime.atol == 0.0 && btime.rtol == 0.0)) {
    fio::write(unit6, "(' ',5X,'ERROR - TOLERANCES ATOL =',1PE11.4,', RTOL =',1PE11.4,': NEITHER MAY BE NEGATIVE',"
                      "' NOR BOTH 0')",
               {btime.atol, btime.rtol});
    refused_record(unit6, unit3, fort3::kTolerances, tolerances_line);
  }
  // Tolerances of 0 that the integrators of the run cannot take
  // (diviva/problem/tolerances.h): they refused the data set at its first
  // step with code -33 or -10, -2 or -94, naming no cause.
  if (!tolerances::absolute_holds(btime.atol)) {
    fio::write(unit6, "(' ',5X,'ERROR - ABSOLUTE TOLERANCE ATOL = 0: A SPECIES ABSENT AT THE START GETS THE ERROR ',"
                      "'WEIGHT 0, WHICH THE INTEGRATORS REFUSE (DASSL CODE -33, LIMEX CODE -10)')");
    refused_record(unit6, unit3, fort3::kTolerances, tolerances_line);
  }
  if (btime.rtol == 0.0 && !tolerances::relative_zero_holds(nopt)) {
    fio::write(unit6, "(' ',5X,'ERROR - RELATIVE TOLERANCE RTOL = 0 LEAVES THE ERROR TEST TO ATOL ALONE, WHICH ONLY ',"
                      "'DASSL IN THE SINGLE-ZONE MODELS TAKES (NOT LIMEX, EULEX, THE ZONE OR THE DETONATION MODEL)')");
    refused_record(unit6, unit3, fort3::kTolerances, tolerances_line);
  }
  if (!(btime.atols >= 0.0) || !(btime.rtols >= 0.0)) {
    fio::write(unit6, "(' ',5X,'ERROR - TOLERANCES OF THE SENSITIVITIES ATOS =',1PE11.4,', RTOS =',1PE11.4,"
                      "': NEITHER MAY BE NEGATIVE')",
               {btime.atols, btime.rtols});
    refused_record(unit6, unit3, fort3::kTolerances, tolerances_line);
  }
  if (!tolerances::sensitivity_absolute_holds(btime.atols, nopt)) {
    fio::write(unit6, "(' ',5X,'ERROR - ABSOLUTE TOLERANCE OF THE SENSITIVITIES ATOS = 0: THE SENSITIVITIES START AT 0 ',"
                      "'AND GET THE ERROR WEIGHT 0, WHICH THE INTEGRATORS REFUSE (DASSL CODE -33, LIMEX CODE -10)')");
    refused_record(unit6, unit3, fort3::kTolerances, tolerances_line);
  }
  if (!(btime.step > 0.0)) {
    fio::write(unit6, "(' ',5X,'ERROR - INITIAL STEP SIZE ST =',1PE11.4,' S NOT POSITIVE')", {btime.step});
    refused_record(unit6, unit3, fort3::kTolerances, tolerances_line);
  }

  // 9. Integration control.
  btime.pack(cint);

  // 10. Initial values from the profiles.
  time = 0.0;
  double der = 0.0;
  horvar(unit6, 1, time, binit.p0, der);
  horvar(unit6, 2, time, binit.v0, der);
  horvar(unit6, 3, time, binit.t0, der);

  // 11. Initial concentrations from the renormalised mole fractions.
  double sum = 0.0;
  for (int i = 0; i < nspec; ++i) sum += binit.xu[static_cast<std::size_t>(i)];
  if (!(sum > 0.0)) {
    fio::write(unit6, "(' ',5X,'ERROR - SUM OF THE INITIAL MOLE FRACTIONS NOT POSITIVE:',1PE12.4)", {sum});
    refused_record(unit6, unit3, fort3::kMoleFractions, xu_line);
  }
  // Each mole fraction lies between 0 and the sum (ranges.h).
  if (const int i = ranges::first_negative_fraction(
          std::span<const double>(binit.xu.data(), static_cast<std::size_t>(nspec)), sum);
      i >= 0) {
    const double x = binit.xu[static_cast<std::size_t>(i)];
    fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', INITIAL MOLE FRACTIONS ( XU): SPECIES ',I4,' (',A,') HAS',"
                      "1PE12.4,': A MOLE FRACTION CANNOT BE NEGATIVE')",
               {fio::file_name(unit3), i + 1, trimmed(nsymb[i]), x});
    refused_record(unit6, unit3, fort3::kMoleFractions, xu_line + i / 5);
  }
  if (!(binit.t0 > 0.0)) {
    fio::write(unit6, "(' ',5X,'ERROR - INITIAL TEMPERATURE NOT POSITIVE:',1PE12.4,' K')", {binit.t0});
    refused_record(unit6, unit3, fort3::kTemperaturePoint, point_line[2][1]);
  }
  if (!(binit.p0 > 0.0)) {
    fio::write(unit6, "(' ',5X,'ERROR - INITIAL PRESSURE NOT POSITIVE:',1PE12.4,' PA')", {binit.p0});
    refused_record(unit6, unit3, fort3::kPressurePoint, point_line[0][1]);
  }
  // Every point of the profiles: pressure, relative volume and temperature
  // of an ideal gas.  A positive value below the least normal number
  // (1E-320 has lost its digits, and its reciprocal is Infinity) gives
  // Infinity concentrations with the success banner just as 0 would; the
  // pressure and the temperature keep the ranges of every mixture's start
  // (ranges.h).  (Volumes too large to compute with end the run at the
  // first step whose state is no longer finite.)
  struct ProfileFloor {
    const char* what;
    double least, most;
  };
  constexpr double kNone = std::numeric_limits<double>::max();
  const ProfileFloor floors[3] = {{"PRESSURE P(PA)", ranges::kLeastPressure, kNone},
                                  {"RELATIVE VOLUME V(REL.)", std::numeric_limits<double>::min(), kNone},
                                  {"TEMPERATURE T(K)", ranges::kLeastTemperature, ranges::kMostTemperature}};
  for (int k = 1; k <= 3; ++k) {
    const ProfileFloor& r = floors[k - 1];
    for (int j = 1; j <= bpoi.np(k); ++j) {
      const double v = bpoi.val(k, j);
      if (v >= r.least && v <= r.most && std::isfinite(v)) continue;
      if (v > r.most && std::isfinite(v)) {
        fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', ',A,' OF POINT',I4,' (AT TIME',1PE11.4,' S) IS',1PE12.4,"
                          "': IT MUST BE AT MOST',1PE11.4)",
                   {fio::file_name(unit3), r.what, j, bpoi.tim(k, j), v, r.most});
        refused_record(unit6, unit3, kPointRecords[k - 1], point_line[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)]);
      }
      if (v > 0.0) {
        fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', ',A,' OF POINT',I4,' (AT TIME',1PE11.4,' S) IS',1PE12.4,"
                          "': IT MUST BE AT LEAST',1PE11.4)",
                   {fio::file_name(unit3), r.what, j, bpoi.tim(k, j), v, r.least});
        refused_record(unit6, unit3, kPointRecords[k - 1], point_line[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)]);
      }
      fio::write(unit6, "(' ',5X,'ERROR - FILE ',A,', ',A,' OF POINT',I4,' (AT TIME',1PE11.4,' S) IS',1PE12.4,"
                        "': IT MUST BE POSITIVE')",
                 {fio::file_name(unit3), r.what, j, bpoi.tim(k, j), v});
      refused_record(unit6, unit3, kPointRecords[k - 1], point_line[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)]);
    }
  }
  const double ctot = binit.p0 / (rgas * binit.t0);
  for (int i = 0; i < nspec; ++i) s[i] = ctot * binit.xu[static_cast<std::size_t>(i)] / sum;
  if (boptl.itemp == 0) s[nspec] = binit.t0;
}

}  // namespace qelsim
