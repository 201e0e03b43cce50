#pragma once
// The records of the problem file fort.3, each described once: its name in
// messages, its format, and whether it is a list.
// qelpre writes every record through fort3::write and qelsim reads it
// through fort3::read, both with the format below.  The read passes over
// the texts the writer put into the record and refuses a record where other
// text stands, takes every value as its text spells it (a number without
// its exponent in a 1PE field is not scaled), and refuses a field that
// holds no number, text in a column the format skips (a number stands
// wholly inside its field) and anything after the last value (fortio's
// read_as_written); fort3::refusal() then names the record, the file, its
// line and columns and what stood there.  A change of the layout is
// therefore one change here, and the writer and the reader cannot drift
// apart.
//
// A record that is no list passes, and takes, exactly as many values as its
// format has fields (on all its lines): a writer or a reader that hands
// over another number ends the program with a message naming the record,
// so that a field added to the format without its value on both sides, or
// a value added on one side only, fails every run that writes or reads it
// (tests/problem writes and reads back every record kind, with the values
// its fields ask for).  A list (kList) holds as many values as a count of
// the file says, the format taken again from its repeated group; writer
// and reader pass the same count, and a missing or an extra value in the
// file is refused by the read.
//
// The file, in order:
//   header     options, species and elements, thermodynamic fits, mechanism,
//              (option State) manifold set-up, global reactions, species flags;
//   data sets  one after the other, each: profile points, composition, time
//              and tolerance control, wall data (option Wall), zones (option
//              Mulzon or Wall), engine (option Engine).
//   Empty lines after the last data set end the file as its end does.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"

namespace diviva::fort3 {

struct Record {
  std::string_view name;    // as messages name it
  std::string_view format;  // as the record is written and read
  bool list = false;        // kList: a list of values (see above)
};
inline constexpr bool kList = true;

// The fields of a record's format, on all its lines (repeats expanded).
inline std::size_t fields(const Record& r) { return fortio::field_places_all(r.format).size(); }

// A record that carries its values twice (kPressurePoint, kTimes, ...):
// the short fields before its T edit, the full ones from it on.  The format
// of the short part alone, for problem files without the full values.
inline std::string short_part(const Record& r) {
  const std::string_view f = r.format;
  bool quoted = false;
  for (std::size_t i = 0; i + 2 < f.size(); ++i) {
    if (f[i] == '\'') quoted = !quoted;
    if (!quoted && f[i] == ',' && (f[i + 1] == 'T' || f[i + 1] == 't') && f[i + 2] >= '0' && f[i + 2] <= '9')
      return std::string(f.substr(0, i)) + ")";
  }
  return std::string(f);
}

// The manifold set-up records carry at most kMaxControllingVectors
// controlling vectors (the elements and the Parametrization vectors) and
// kMaxDomainLimits vectors in each block of limits: the preprocessor
// writes no more, the engine reads no more.
inline constexpr int kMaxControllingVectors = 18;
inline constexpr int kMaxDomainLimits = 98;

// The table sensitivities (option Mansens 1 with GSens. or LSens.) hold for
// every vertex of the stored table its properties and one state, at most
// kMaxTableSensitivityRow words, with the state's derivatives with respect
// to at most kMaxTableSensitivityParameters sensitivity parameters (the
// count of the problem header), for at most kMaxTableSensitivityVertices
// vertices: the preprocessor refuses more parameters, and more species than
// rows of this length hold for a table of one coordinate; the engine
// refuses a stored table beyond the rows or the vertices.
inline constexpr int kMaxTableSensitivityParameters = 99;
inline constexpr int kMaxTableSensitivityRow = 200;
inline constexpr int kMaxTableSensitivityVertices = 1000;

namespace detail {

inline std::size_t values(std::initializer_list<fortio::OutArg> items) {
  std::size_t n = 0;
  for (const fortio::OutArg& a : items) {
    switch (a.kind()) {
      case fortio::OutArg::Kind::integers:
      case fortio::OutArg::Kind::reals:
      case fortio::OutArg::Kind::singles:
      case fortio::OutArg::Kind::logicals:
      case fortio::OutArg::Kind::texts: n += a.count(); break;
      default: ++n; break;
    }
  }
  return n;
}

inline std::size_t values(std::initializer_list<fortio::InArg> items) {
  std::size_t n = 0;
  for (const fortio::InArg& a : items) n += a.count();
  return n;
}

// A writer or a reader that does not hand over the values of a record's
// fields: a fault of the program, never of the file.
[[noreturn]] inline void values_mismatch(const Record& r, const char* side, std::size_t n) {
  fortio::write(0, "('ERROR - PROBLEM FILE RECORD ',A,': THE ',A,' HANDS OVER ',I0,' VALUES FOR THE ',I0,' FIELDS OF ',A)",
                {r.name, side, n, fields(r), r.format});
  fortio::stop(3);
}

inline std::string& refusal_text() {
  static std::string text;
  return text;
}

}  // namespace detail

// Writes one record (a list: as many values as are given).
inline void write(int unit, const Record& r, std::initializer_list<fortio::OutArg> items = {}) {
  if (!r.list && detail::values(items) != fields(r)) detail::values_mismatch(r, "WRITER", detail::values(items));
  fortio::write(unit, r.format, items);
}

// Reads one record as written.  ok, end (the file ends before it) or error;
// refusal() then says which record, where and why.
inline fortio::IoStat read(int unit, const Record& r, std::initializer_list<fortio::InArg> items = {}) {
  if (!r.list && detail::values(items) != fields(r)) detail::values_mismatch(r, "READER", detail::values(items));
  fortio::IoStat st = fortio::read_as_written(unit, r.format, items);
  // A record cut short by the end of the file is an end of file.
  if (st == fortio::IoStat::error && fortio::last_error().find("the record ends before it") != std::string::npos) {
    const std::string cut = fortio::last_error();
    std::string next;
    if (fortio::read_line(unit, next) == fortio::IoStat::end) {
      detail::refusal_text() = "RECORD " + std::string(r.name) + ": THE FILE " + fortio::file_name(unit) +
                               " ENDS BEFORE THIS RECORD IS WHOLE: " + cut;
      return fortio::IoStat::end;
    }
    fortio::backspace(unit);
  }
  if (st == fortio::IoStat::error) {
    detail::refusal_text() = "RECORD " + std::string(r.name) + ": " + fortio::last_error();
  } else if (st == fortio::IoStat::end) {
    detail::refusal_text() = "RECORD " + std::string(r.name) + ": THE FILE " + fortio::file_name(unit) +
                             " ENDS AFTER ITS LINE " + std::to_string(fortio::record_number(unit)) +
                             ", BEFORE THIS RECORD IS WHOLE";
  }
  return st;
}

// What the last refused read of a record found.
inline const std::string& refusal() { return detail::refusal_text(); }

// A field of record `r` (the field-th of its fields, from 0) that carries
// no value: the writer writes 0 there and the reader reads it into `v` and
// uses it nowhere.  Called after the record was read: any other value is a
// value that no member of the program receives, and is refused (error;
// refusal() then names the record, the field's columns and its line) rather
// than dropped.
inline fortio::IoStat no_value(int unit, const Record& r, std::size_t field, double v) {
  if (v == 0.0) return fortio::IoStat::ok;
  const std::vector<fortio::FieldPlace> places = fortio::field_places_all(r.format);
  const fortio::FieldPlace& p = places.at(field);
  // The record's lines after the field's, for the line the field stands on.
  const long long after = places.back().record - p.record;
  const long long line = fortio::record_number(unit) - after;
  // the field's line again, for its text
  std::string text, rest;
  for (long long i = 0; i <= after; ++i) fortio::backspace(unit);
  (void)fortio::read_line(unit, text);
  for (long long i = 0; i < after; ++i) (void)fortio::read_line(unit, rest);
  const auto from = static_cast<std::size_t>(p.first - 1);
  std::string shown = text.size() > from ? text.substr(from, static_cast<std::size_t>(p.last - p.first + 1)) : "";
  detail::refusal_text() = "RECORD " + std::string(r.name) + ": Record holds '" + shown + "' in columns " +
                           std::to_string(p.first) + "-" + std::to_string(p.last) +
                           ", a field that carries no value: 0 stands there (unit = " + std::to_string(unit) +
                           ", file = '" + fortio::file_name(unit) + "', line = " + std::to_string(line) + ")";
  return fortio::IoStat::error;
}


namespace detail {

// Item k (from 0) of the n items of list record `r`, just read, holds `v`:
// error, and refusal() names the record, the item, its columns and line,
// with `says` after the columns.
inline fortio::IoStat refuse_item(int unit, const Record& r, std::size_t n, std::size_t k, long long v,
                                  const std::string& says) {
  const std::vector<fortio::FieldPlace> places = fortio::field_places_all(r.format);
  const std::size_t per = places.empty() ? 1 : places.size();
  const long long lines = static_cast<long long>((n + per - 1) / per);
  const long long line = fortio::record_number(unit) - (lines - 1 - static_cast<long long>(k / per));
  const fortio::FieldPlace& p = places.at(k % per);
  refusal_text() = "RECORD " + std::string(r.name) + ": item " + std::to_string(k + 1) + " holds " +
                   std::to_string(v) + " in columns " + std::to_string(p.first) + "-" + std::to_string(p.last) + says +
                   " (unit = " + std::to_string(unit) + ", file = '" + fortio::file_name(unit) +
                   "', line = " + std::to_string(line) + ")";
  return fortio::IoStat::error;
}

}  // namespace detail

// Item k (from 0) of the n items of list record `r`, just read, holds
// `v`, which no value of the item is (`allowed` says which are): error,
// and refusal() names the record, the item's line and columns and what
// to write, rather than the value being taken for another.
inline fortio::IoStat item_out_of_range(int unit, const Record& r, std::size_t n, std::size_t k, long long v,
                                        const std::string& allowed) {
  return detail::refuse_item(unit, r, n, k, v, ", which is no value of it: write " + allowed);
}

// Field `field` (from 0, among the fields of all lines) of record `r`, just
// read, holds `written` where `expected` belongs: a name or a number that
// says which species, pair or third body the record is for, and that the
// reader holds against the place of the record in the file (`why` says
// what decides it).  Error, and refusal() names the record, the field's
// line and columns and what belongs there, rather than the record being
// taken for the one of another.
inline fortio::IoStat out_of_place(int unit, const Record& r, std::size_t field, const std::string& written,
                                   const std::string& expected, const std::string& why) {
  const std::vector<fortio::FieldPlace> places = fortio::field_places_all(r.format);
  const fortio::FieldPlace& p = places.at(field);
  const long long line = fortio::record_number(unit) - (places.back().record - p.record);
  detail::refusal_text() = "RECORD " + std::string(r.name) + ": Record holds '" + written + "' in columns " +
                           std::to_string(p.first) + "-" + std::to_string(p.last) + " where '" + expected +
                           "' belongs: " + why + " (unit = " + std::to_string(unit) + ", file = '" +
                           fortio::file_name(unit) + "', line = " + std::to_string(line) + ")";
  return fortio::IoStat::error;
}

// The same for item k (from 0) of the n items of list record `r`, just read.
inline fortio::IoStat item_out_of_place(int unit, const Record& r, std::size_t n, std::size_t k, long long written,
                                        long long expected, const std::string& why) {
  return detail::refuse_item(unit, r, n, k, written, " where " + std::to_string(expected) + " belongs: " + why);
}

// ---- Header ----------------------------------------------------------------

// The option vector, 20 words to a record.
inline constexpr Record kOptions{"OPTIONS", "(1(' OPTIONS :',2X,20I3))", kList};
// Counts of species and elements.
inline constexpr Record kSpeciesCount{"SPECIES COUNT", "(I5,' SPECIES ')"};
inline constexpr Record kElementCount{"ELEMENT COUNT", "(I5,'  Elements')"};
// Species names and molar masses (kg/mol); element symbols and molar
// masses; the composition (each species' mass share of every element,
// species by species).
inline constexpr Record kSpeciesNames{"NSYMB (SPECIES NAMES)", "(' NSYMB',6X,5(A8,2X))", kList};
inline constexpr Record kSpeciesMasses{"XMOL (MOLAR MASSES)", "(' XMOL',7X,5(1PE20.13,1X))", kList};
inline constexpr Record kElementSymbols{"SYME (ELEMENT SYMBOLS)", "(' SYME ',6X,5(A2,6X,2X))", kList};
inline constexpr Record kElementMasses{"EMOL (MOLAR MASSES OF THE ELEMENTS)", "(' EMOL',7X,5(1PE20.13,1X))", kList};
inline constexpr Record kComposition{"XE (COMPOSITION)", "(' XE  ',7X,5(1PE20.13,1X))", kList};

// Transport data (option Transp.): per species the fits of the conductivity
// (two) and of the viscosity, per pair of species the diffusion fit, then
// the Lennard-Jones and dipole data of all species, and the thermodynamic
// fits per unit mass with the species number in place of the name.
inline constexpr Record kConductivityFit{"XLAM (CONDUCTIVITY FIT)", "(' XLAM(',I4,')',1X,4(1PE11.4,1X))"};
inline constexpr Record kConductivityFitMono{"XLMO (CONDUCTIVITY FIT)", "(' XLMO(',I4,')',1X,4(1PE11.4,1X))"};
inline constexpr Record kViscosityFit{"ETA (VISCOSITY FIT)", "(' ETA (',I4,')',1X,4(1PE11.4,1X))"};
inline constexpr Record kDiffusionFit{"D (DIFFUSION FIT)", "(' D(',2I4,')',4(1PE11.4,1X))"};
inline constexpr Record kWellDepths{"EPS/K", "(' EPS/K',6X,5(1PE11.4,1X))", kList};
inline constexpr Record kCollisionDiameters{"SIGMA", "(' SIGMA  ',4X,5(1PE11.4,1X))", kList};
inline constexpr Record kDipoleData1{"DI1 (DIPOLE DATA)", "(' DI1    ',4X,5(1PE11.4,1X))", kList};
inline constexpr Record kDipoleData2{"DI2 (DIPOLE DATA)", "(' DI2    ',4X,5(1PE11.4,1X))", kList};
inline constexpr Record kDipoleData3{"DI3 (DIPOLE DATA)", "(' DI3    ',4X,5(1PE11.4,1X))", kList};
inline constexpr Record kMassThermoFits{"HL,HH (THERMODYNAMIC FITS PER UNIT MASS)", "(' HL,HH(',I4,')',5(1PE11.4,1X),/,5(1PE11.4,1X),/,4(1PE11.4,1X),1PE10.3,1X,1PE10.3,1X,1PE10.3)"};

// Thermodynamic fits of one species, three records: the seven low and the
// seven high coefficients, then the lower limit, the switch temperature and
// the upper limit.
inline constexpr Record kThermoFits{"HL,HH (THERMODYNAMIC FITS)", "(' HL,HH(',A8,')',5(1PE11.4,1X),/,5(1PE11.4,1X),/,4(1PE11.4,1X),2X,3(1X,1PE9.2))"};

// Mechanism: counts, two records per reaction (slots, A, b, E, type code and
// three extra values; then fall-off data), the pointer triples, the pair
// flags, the inert species and the third-body efficiencies.
inline constexpr Record kReactionCount{"REACTION COUNT", "(I5,' ELEMENTARY REACTIONS')"};
inline constexpr Record kThirdBodyCount{"THIRD-BODY COUNT", "(I5,' THIRD BODIES ')"};
inline constexpr Record kReaction{"REACTION", "(6(1X,I5),3X,3(1PE11.4,1X),/,1X,I5,33X,3(1PE11.3,1X))"};
inline constexpr Record kFallOff{"FALL-OFF DATA", "(25X,3(1PE11.4,1X),/,25X,3(1PE9.2,1X),1X,1PE9.2,1X,1PE9.2)"};
inline constexpr Record kPointerCount{"POINTER COUNT", "(I5,' REACTION POINTERS   ')"};
inline constexpr Record kPointers{"REACTION POINTERS", "(4(2X,3I5))", kList};
inline constexpr Record kPairFlags{"IREVER (PAIR FLAGS)", "(' IREVER',5X,30I2)", kList};
inline constexpr Record kInertSpecies{"INERT SPECIES", "(I5,' INERT SPECIES :   ')"};
inline constexpr Record kEfficiencies{"EFF. (THIRD-BODY EFFICIENCIES)", "(' EFF.',A4,3X,5(1PE11.4,1X))", kList};

// Manifold set-up (option State): the element composition, the controlling
// vectors, the domain limits and the update limits (each a count, the
// vectors and their pairs of values); the table set-up (a marker, the
// coordinates, their ranges, the streams, the mixing and the additional
// point); the lists of the reduced mechanism.  Vectors, ranges and states
// are records of values, five to a record.
inline constexpr Record kManifoldCompositionHeading{"ELEMENT COMPOSITION HEADING", "('ELEMENT COMPOSITION OF THE SPECIES')"};
inline constexpr Record kManifoldValues{"MANIFOLD SET-UP VALUES", "(5(1PE16.9))", kList};
inline constexpr Record kControllingVectorCount{"CONTROLLING VECTOR COUNT", "(I3,' controlling vectors')"};
inline constexpr Record kDomainLimitCount{"DOMAIN LIMIT COUNT", "(I3,' domain limits      ')"};
inline constexpr Record kUpdateLimitCount{"UPDATE LIMIT COUNT", "(I3,1X,A20)"};  // the count and the block's heading
inline constexpr Record kTableMarker{"TABLE MARKER", "(I3)"};
inline constexpr Record kTableCoordinates{"TABLE COORDINATES", "(I3,' MIX ',I3,' H   ',I3,' P   ')"};
inline constexpr Record kMixingPoint{"MIXING POINT", "(I3,' Mixing points      ',1PE10.3)"};
inline constexpr Record kAdditionalPoint{"ADDITIONAL POINT", "(I3,' Additional points  ',1PE10.3)"};
inline constexpr Record kPartialEquilibriumCount{"R. IN P.E. COUNT", "(I3,' R. IN P.E. :')"};
inline constexpr Record kQuasiSteadyCount{"QSS. SPEC. COUNT", "(I3,' QSS. SPEC. :')"};
inline constexpr Record kZeroSpeciesCount{"ZERO SPEC. COUNT", "(I3,' ZERO SPEC. :')"};
inline constexpr Record kReducedList{"REDUCED-MECHANISM LIST", "(15(I3))", kList};

// Global (complex) reactions: the count, then four records per reaction.
inline constexpr Record kComplexCount{"COMPLEX REACTION COUNT", "(I5,' COMPLEX REACTIONS')"};
inline constexpr Record kComplexStoichiometry{"STOBR (COMPLEX REACTION)", "(' STOBR',6X,6(F6.3,1X))"};
inline constexpr Record kComplexSpecies{"NUMS (COMPLEX REACTION)", "(' NUMS ',6X,6(2X,I2,3X))"};
inline constexpr Record kComplexOrders{"ORD (COMPLEX REACTION)", "(' ORD  ',6X,6(F6.3,1X))"};
inline constexpr Record kComplexRate{"ABR,TBR,EBR (COMPLEX REACTION)", "(' ABR,TBR,EBR',3(1PE11.4,1X))"};

// The species flags (species of the output and of the sensitivities).
inline constexpr Record kSpeciesFlags{"SPEC. FLAGS", "(' SPEC. Flags',3x,20I3)", kList};

// ---- Data sets -------------------------------------------------------------
// Records that carry values the engine computes with hold them twice: in
// the short fields of the listing form, and in full (1PE24.16) from the T
// column on, so that the engine computes with the values given.

inline constexpr Record kPointCounts{"NPRESS,NVOL,NTEMP", "(1X,I4,1X,I4,1X,I4,' (NPRESS,NVOL,NTEMP)')"};
inline constexpr Record kPressurePoint{"P(PA) (PRESSURE POINT)", "(1X,'P(PA)   :  ',1PE9.3,3X,'AT TIME = ',1PE9.3,T45,2(1X,1PE24.16))"};
inline constexpr Record kVolumePoint{"V(REL.) (VOLUME POINT)", "(1X,'V(REL.) :  ',1PE9.3,3X,'AT TIME = ',1PE9.3,T45,2(1X,1PE24.16))"};
inline constexpr Record kTemperaturePoint{"T(K) (TEMPERATURE POINT)", "(1X,'T(K)    :  ',1PE9.3,3X,'AT TIME = ',1PE9.3,T45,2(1X,1PE24.16))"};
inline constexpr Record kMoleFractions{"XU (MOLE FRACTIONS)", "(' XU  ',7X,5(1PE20.13,1X))", kList};
inline constexpr Record kTimes{"TB,TE,NT", "(' TB,TE,NT   ',3(1PE11.4,1X),T73,3(1X,1PE24.16))"};
inline constexpr Record kTolerances{"AT,RT,ST", "(' AT,RT,ST',3X,5(1PE11.4,1X),T73,5(1X,1PE24.16))"};
inline constexpr Record kWall{"TS,SV,CH (WALL)", "(' TS,SV,CH',3X,4(1PE11.4,1X),T73,4(1X,1PE24.16))"};

// Zones: a heading, per zone its number, temperature and mole fractions,
// then the volume shares; with a wall the heat-transfer coefficients.
inline constexpr Record kZonesHeading{"MULTIZONE", "(1X,'MULTIZONE')"};
inline constexpr Record kZoneNumber{"REACTOR (ZONE NUMBER)", "(1X,'REACTOR',I2,':')"};
inline constexpr Record kZoneTemperature{"T(K) (ZONE TEMPERATURE)", "(1X,'T(K)     : ',1PE11.4)"};
inline constexpr Record kZoneMoleFractions{"XU (ZONE MOLE FRACTIONS)", "(1X,'XU  ',7X,5(1PE11.4,1X))", kList};
inline constexpr Record kZoneVolumeShares{"V(%) (ZONE VOLUME SHARES)", "(1X,'V(%)',7X,5(1PE11.4,1X))", kList};
inline constexpr Record kZoneHeatTransfer{"ALPHA (ZONE HEAT TRANSFER)", "(1X,'ALPHA',6X,5(1PE11.4,1X))", kList};

// Engine: a heading and three records of data.
inline constexpr Record kEngineHeading{"ENGINE", "(1X,'ENGINE')"};
inline constexpr Record kEngineTiming{"NFUEL,SPEED,CABEG,CAEND", "(1X,'NFUEL,SPEED,CABEG,CAEND',8X,I3,1X,3(1PE11.4,1X))"};
inline constexpr Record kEngineGeometry{"DISP,COMRAT,ROD,BORE", "(1X,'DISP,COMRAT,ROD,BORE',3X,4(1PE11.4,1X))"};
inline constexpr Record kEngineStroke{"STROKE,LAMBDA,RON", "(1X,'STROKE,LAMBDA,RON',6X,4(1PE11.4,1X))"};

}  // namespace diviva::fort3
