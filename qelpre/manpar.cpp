// Manifold set-up: element vectors, controlling vectors, domain and user
// limits, each a vector over the species with a pair of values.

#include <algorithm>
#include <span>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "diviva/problem/fort3.h"
#include "diviva/util/array.h"
#include "qelpre/conditions.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/manifold.h"
#include "qelpre/qelpre.h"
#include "qelpre/input/refused_config.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The Parametrization vectors that span the trajectory-generated manifold's
// table (its two progress directions).
constexpr int kTrajectoryVectors = 2;

// The headings read_vectors accepts for a block. They are held as owned strings because it takes a
// pointer to std::string; the first of the two also names the block in messages and selects the
// duplicate check made for "Parametrization".
const std::array<std::string, 2> kParametrization = {std::string(keywords::kParametrization[0]),
                                                      std::string(keywords::kParametrization[1])};
const std::array<std::string, 2> kLimits = {std::string(keywords::kLimits[0]), std::string(keywords::kLimits[1])};
const std::array<std::string, 2> kUpdateLimits = {std::string(keywords::kUpdateLimits[0]),
                                                   std::string(keywords::kUpdateLimits[1])};

// Prints the banner three times through the repeat count of the format, then ends the run. Because
// it does not return, the checks in read_vectors need no return after calling it.
[[noreturn]] void genpve_error(int nfile6) {
  fortio::write(nfile6, "(3(/,' +++++ Error in GENPVE +++++'))");
  anormal_end();
}

// For a read that fails outright. The end of the file is a separate status, which read_vectors
// handles by where it occurs: tolerated while looking for a heading, fatal inside a block.
[[noreturn]] void read_error(int nfile6) {
  fortio::write(nfile6, "('0',' Error in input occured in -gencva-            ')");
  genpve_error(nfile6);
}

// A search of this reading pass that ran into the end of the file: the
// block it looked for and the line of fort.2 it began after.
struct PastEnd {
  // Set by the search that hit the end of the file and tested by the next one, which then refuses
  // to read on.
  bool reached = false;
  std::string block;
  // The last line read before the failed search began. A line number of 0 or less means there is
  // none to name, and the message then leaves out the "after line" part.
  SourceLine from;
};

// A vector line as written and where it stands.
struct VectorLine {
  SourceLine at;
  // The text without its trailing blanks, ready to be quoted in a message.
  std::string written;
};

// One vector block, of the species `species`, read with the run's options
// `nopt` (for the naming of later refused lines).  past_end: a previous
// search of this reading pass ran into the end of the file, so that this
// search would read beyond it.  With `vector_lines`, the line of each
// vector read; with `run`, a block not found names the line of option
// State, which asks for it.
void read_vectors(int nvmax, int nh, const std::string* heads, int lhead, std::span<const std::string> species,
                  ConfigWalk& config, int nfile6, const int* nopt, int& nv, double* vec, double* pair, PastEnd& past_end,
                  int* heading_record = nullptr, std::vector<VectorLine>* vector_lines = nullptr,
                  const Run* run = nullptr) {
  const int ns = static_cast<int>(species.size());
  const std::string* const nsymb = species.data();
  // Cleared before anything can return, so a block that is not found leaves a count of zero and
  // not the caller's old value.
  nv = 0;
  // The heading without its padding. Both the messages and the comparison with "Parametrization"
  // further down rely on the trimmed form; a heading of blanks only would give an empty string,
  // since npos + 1 wraps to 0.
  const std::string block(heads[0].substr(0, heads[0].find_last_not_of(' ') + 1));
  // The search that reached the end returned normally, so a missing block becomes an error only
  // when another one is looked for after it. With the three searches of manpar, Update Limits
  // alone may therefore be absent.
  if (past_end.reached) {
    fortio::write(nfile6, "('0',' Error in input occured in -gencva-            ')");
    fortio::write(nfile6,
                  "(6X,'ERROR - ',A,' holds no ',A,' block',A,', and the ',A,' block is looked for after it:',/,6X,"
                  "'write the blocks in the order Parametrization, Limiting values, Update Limits, each after the ',"
                  "'END line of the one before')",
                  {past_end.from.file, past_end.block,
                   past_end.from.line > 0 ? " after line " + std::to_string(past_end.from.line) : std::string(),
                   block});
    if (run != nullptr) name_option_line(*run, opt::kState, nfile6, "asks for the " + past_end.block + " block");
    genpve_error(nfile6);
  }
  // Taken before the first read of the search; afterwards the last line read would be one of those
  // the search itself has passed.
  const SourceLine search_from = source_of_last_read(config);
  // Each pass consumes one record and looks at its first word only. Records that open none of the
  // accepted headings are skipped for good, because the search does not go back; this is why the
  // blocks must stand in the order in which they are searched.
  std::string head;
  for (;;) {
    head.assign(4, ' ');
    fortio::IoStat st = config_get(config, keywords::kFirstWord, {head});
    if (st == fortio::IoStat::error) read_error(nfile6);
    // Not fatal here: the caller gets no vectors, and past_end keeps what the next search needs to
    // explain its refusal.
    if (st == fortio::IoStat::end) {
      fortio::write(nfile6, "(' No tabulation limits specified ')");
      past_end = {true, block, search_from};
      return;
    }
    bool found = false;
    for (int k = 0; k < nh && !found; ++k) found = keywords::opens(head, heads[k]);
    if (found) break;
  }
  // Written only when the heading was found; otherwise the caller's initial value stands.
  if (heading_record != nullptr) *heading_record = config_position(config);
  // Kept now because the reads below move on, and a missing END is reported with the line where
  // the block opened.
  const SourceLine heading_at = source_of_last_read(config);

  // A view of the caller's storage, one column of ns coefficients per vector, with indices from 1.
  // manpar and write_vectors index the same memory by hand, so this layout must not change alone.
  // The lower bound of 1 keeps the dimensions positive for an empty run.
  const diviva::Array2<double> VEC(vec, std::max(ns, 1), std::max(nvmax, 1));
  const diviva::Array2<double> PAIR(pair, 2, std::max(nvmax, 1));
  std::array<double, 3> coef{};
  std::array<std::string, 3> name;
  std::array<double, 2> val{};
  // Entry m - 1 belongs to vector m. Skipped lines add nothing here, so the index follows nv and
  // not the position in the block.
  std::vector<int> source_lines;  // the line of fort.2 of each vector read
  std::string line;
  for (;;) {
    // Refilled with 80 blanks for every record, so that nothing of the previous line can remain
    // and the column tests below have their full width.
    line.assign(80, ' ');
    fortio::IoStat st = config_get(config, keywords::kLine, {line});
    if (st == fortio::IoStat::error) read_error(nfile6);
    if (st == fortio::IoStat::end) {
      fortio::write(nfile6, "('0',' end of file detected during input')");
      fortio::write(nfile6,
                    "(6X,'ERROR - ',A,': the ',A,' block, from line ',I0,', has no END line: write END on a line ',"
                    "'of its own after its last vector')",
                    {heading_at.file, block, heading_at.line});
      genpve_error(nfile6);
    }
    // Tested before the rule on the first four columns, which an END written there would break.
    if (end_line(line)) return;  // nothing after END is read
    const std::string lead = line.substr(0, 4);
    if (lead != "    ") {
      fortio::write(nfile6, "('0',' first characters (',A,') neither blank nor end')", {lead});
      const SourceLine at = source_of_last_read(config);
      std::string shown = line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      fortio::write(nfile6,
                    "(6X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A,' hold \"',A,"
                    "'\", which no field reads: a vector line leaves them blank (its first coefficient stands in ',"
                    "A,'), or ends the block with END')",
                    {heads[0].substr(0, heads[0].find_last_not_of(' ') + 1), at.line, at.file, shown,
                     kinds::vector().columns_of("NAME"), lead, kinds::vector().columns_of("COEFFICIENT 1")});
      genpve_error(nfile6);
    }
    // A blank line is a separator: it neither ends the block nor counts as a vector.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    // Coefficients in columns 5-11 (F7.1), 21-27 and 37-43 (F7.3), each
    // read for a name that follows it (blank: 1), the names in 13-20, 29-36
    // and 45-52, and the two values in 54-62 and 64-72 (E9.2); columns 73-80
    // are not read (card numbers).  A coefficient without a name, and a
    // line without names, use none of their numbers.
    std::vector<FieldUse> numbers(5, FieldUse::value);
    const LineKind& kind = kinds::vector();
    // Which names are present decides which numbers are read at all. With only NAME 2 filled,
    // coefficients 1 and 3 are marked blank, while coefficient 2 and both values are still read.
    const bool named[3] = {kind.holds(line, "NAME 1"), kind.holds(line, "NAME 2"), kind.holds(line, "NAME 3")};
    for (int t = 0; t < 3; ++t)
      if (!named[t]) numbers[t] = FieldUse::blank;
    // Without any name there is no vector, so the two values (entries 3 and 4) are not read
    // either.
    if (!named[0] && !named[1] && !named[2]) numbers[3] = numbers[4] = FieldUse::blank;
    LineValues read;
    // A result here means the line was refused. The later lines that would be refused too are
    // named before the run ends, so that the user can correct them together.
    if (const auto m = kind.read(config, block, line, numbers, read)) {
      const keywords::Block* described = keywords::block_opened_by(heads[0]);
      fortio::write(nfile6, reading_of(described != nullptr ? described->name : block).message, {m->where, m->fault});
      name_later_refused_lines(config, nfile6, block, nopt);
      genpve_error(nfile6);
    }
    // Comes after the reading, so a line without names still has its fields checked by kind.read
    // before it is passed over. It must precede the test for missing values, which applies to
    // vectors only.
    if (!named[0] && !named[1] && !named[2]) continue;
    // Both values of a vector are used: a blank one is not read as 0.
    for (const auto& [role, what] : {std::pair<std::string_view, std::string_view>{"VALUE 1", "the first value of the vector"},
                                     {"VALUE 2", "the second value of the vector"}}) {
      if (const auto m = kind.without_value(config, block, line, role, what)) {
        const keywords::Block* described = keywords::block_opened_by(heads[0]);
        fortio::write(nfile6, reading_of(described != nullptr ? described->name : block).message, {m->where, m->fault});
        name_later_refused_lines(config, nfile6, block, nopt);
        genpve_error(nfile6);
      }
    }
    for (int t = 0; t < 3; ++t) {
      const std::string n = std::to_string(t + 1);
      // A coefficient without a name is not stated (its columns are blank).
      coef[static_cast<std::size_t>(t)] = named[t] ? read.number("COEFFICIENT " + n) : 0.0;
      name[static_cast<std::size_t>(t)] = read.text("NAME " + n);
    }
    val = {read.number("VALUE 1"), read.number("VALUE 2")};
    // Counted before the capacity test so that the message can give the number of the surplus
    // vector, and tested before PAIR and VEC are written, which keeps the writes inside the
    // caller's nvmax columns.
    ++nv;
    if (nv > nvmax) {
      fortio::write(nfile6, "('0',' too many limits specified ')");
      const SourceLine at = source_of_last_read(config);
      fortio::write(nfile6,
                    "(6X,'ERROR - ',A,' block, line ',I0,' of ',A,': vector ',I0,'; the block takes ',I0,"
                    "' vectors: leave out the others')",
                    {block, at.line, at.file, nv, nvmax});
      genpve_error(nfile6);
    }
    PAIR(1, nv) = val[0];
    PAIR(2, nv) = val[1];
    // The terms are added into this column below, so it has to start at zero whatever the caller's
    // array held.
    for (int i = 1; i <= ns; ++i) VEC(i, nv) = 0.0;
    // Saved for the messages: from here on the name `line` is redeclared for the echo that is
    // printed, and the text as the user wrote it would be hidden.
    const std::string written = line;
    const SourceLine written_at = source_of_last_read(config);
    source_lines.push_back(written_at.line);
    if (vector_lines != nullptr) {
      std::string shown = written;
      shown.erase(shown.find_last_not_of(' ') + 1);
      vector_lines->push_back({written_at, shown});
    }
    // The echo has a fixed layout: 4 characters of lead, up to three terms of 18 and a pair of 21.
    // The terms end at 4 + 3 * 18 = 58, where the pair begins, and the pair ends at 79, within the
    // 80 characters printed.
    std::string line(80, ' ');
    line.replace(0, 4, " x =");
    std::size_t col = 4;
    for (int t = 0; t < 3; ++t) {
      // A blank name takes no room in the echo, because the position advances only for terms that
      // are present.
      if (name[t] == "        ") continue;
      // Becomes the 1-based position of the first species whose symbol matches over 8 characters;
      // 0 means not found. Inside this loop it hides the span parameter of the same name, so the
      // symbols are reached through nsymb.
      int species = 0;
      for (int i = 1; i <= ns && species == 0; ++i)
        if (equsym(8, name[t], fixlen(nsymb[i - 1], 8))) species = i;
      if (species == 0) {
        fortio::write(nfile6, "('0',' Wrong symbol in list of controling variables: ',A)", {name[t]});
        std::string shown = written;
        shown.erase(shown.find_last_not_of(' ') + 1);
        fortio::write(nfile6,
                      "(6X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A,' hold \"',A,'\", ',"
                      "'which is no species of the run: write a name of the SPECIES block')",
                      {block, written_at.line, written_at.file, shown,
                       kinds::vector().columns_of("NAME " + std::to_string(t + 1)),
                       name[t].substr(0, name[t].find_last_not_of(' ') + 1)});
        genpve_error(nfile6);
      }
      // A coefficient that reads as 0 stands for 1, so a bare name selects the species itself.
      const double c = coef[t] == 0.0 ? 1.0 : coef[t];
      // Added and not assigned: a species named twice on a line gets the sum, for example 0.5 and
      // 0.25 give 0.75.
      VEC(species, nv) += c;
      std::string piece(18, ' ');
      fortio::write_internal(piece, "(SP,F7.3,' * ',A8)", {c, name[t]});
      line.replace(col, 18, piece);
      col += 18;
    }
    // Two coordinates of the table that are one vector: the parametrization
    // would be singular.
    if (block == "Parametrization") {
      // The new vector is compared with every earlier one of the block, coefficient by coefficient
      // for exact equality. The values are left out of the comparison, so the same vector with
      // another pair is refused as well. The two limit blocks skip this test and may repeat a
      // vector.
      for (int m = 1; m < nv; ++m) {
        bool same = true;
        for (int i = 1; i <= ns && same; ++i) same = VEC(i, m) == VEC(i, nv);
        if (!same) continue;
        std::string shown = written;
        shown.erase(shown.find_last_not_of(' ') + 1);
        fortio::write(nfile6,
                      "('0',5X,'ERROR - Parametrization block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'its vector is ',"
                      "'the vector of line ',I0,': two coordinates of the table would be one; give each once')",
                      {written_at.line, written_at.file, shown, source_lines[static_cast<std::size_t>(m - 1)]});
        genpve_error(nfile6);
      }
    }
    // Both values in a width of 1 + 8 + 3 + 8 + 1 = 21 characters, placed after the room for three
    // terms so that the pairs line up however many terms a vector has.
    std::string pr(21, ' ');
    fortio::write_internal(pr, "(A1,1PE8.2E1,A3,1PE8.2E1,A1)", {"(", val[0], "),(", val[1], ")"});
    line.replace(58, 21, pr);
    // The heading is echoed with the first vector, so a block that holds none prints no heading.
    // It is cut or padded to lhead characters and passed one character at a time, as the A1 format
    // takes them.
    if (nv == 1) {
      std::vector<std::string> chars;
      const std::string first = fixlen(heads[0], static_cast<std::size_t>(lhead));
      for (char ch : first) chars.emplace_back(1, ch);
      fortio::write(nfile6, "(80A1)", {chars});
    }
    fortio::write(nfile6, "(A80)", {line});
  }
}

// A group of vectors and their pairs, five values per record.
void write_vectors(int nfile3, int ns, int n, const double* vec, const double* pair) {
  // A group of zero vectors writes no record at all. The count record that manpar writes just
  // before each group is what tells that none follow.
  if (n <= 0) return;
  const auto nv = static_cast<std::size_t>(n);
  // Takes n columns of ns values as one contiguous run, which is right only while the columns are
  // stored without gaps, that is with ns as the leading dimension.
  diviva::fort3::write(nfile3, diviva::fort3::kManifoldValues, {std::span<const double>(vec, nv * static_cast<std::size_t>(ns))});
  diviva::fort3::write(nfile3, diviva::fort3::kManifoldValues, {std::span<const double>(pair, 2 * nv)});
}

}  // namespace

// Reads a single block with a search state of its own, so a block that is not found leaves nv at 0
// and returns, and the refusal for searching beyond the end cannot occur. A negative ns is taken
// as 0 before the conversion to an unsigned size, where it would become huge.
void genpve(int nvmax, int nh, const std::string* heads, int lhead, int ns, const std::string* nsymb, ConfigWalk& config,
            int nfile6, const int* nopt, int& nv, double* vec, double* pair) {
  PastEnd past_end;
  read_vectors(nvmax, nh, heads, lhead, {nsymb, static_cast<std::size_t>(std::max(ns, 0))}, config, nfile6, nopt, nv, vec,
               pair, past_end);
}

// Gathers the controlling vectors in cv and cvp, elements in columns 1 to ne and Parametrization
// vectors after them, reads the two limit blocks and writes everything to the problem file. The
// caller provides room for ncvmax columns in cv and cvp and for nlimax in xli and xlip. A refusal
// ends the run from inside, so ok is true whenever the function returns.
void manpar(const Run& run, int ncvmax, ConfigWalk& config, int nfile3, int nfile6, double* cv, double* cvp, int nlimax,
            double* xli, double* xlip, bool& ok, Parametrization* parametrization) {
  ok = true;
  const int ns = run.ns;
  const int ne = run.ne;
  const std::string* nsymb = run.nsymb.data();
  const std::span<const std::string> species(nsymb, static_cast<std::size_t>(std::max(ns, 0)));
  const int* ncompe = run.ncompe.data();
  const int lds = std::max(ns, 1);
  // The composition table has the fixed leading dimension NSMAX and not ns, unlike the vector
  // arrays, so it cannot be copied or written as one block.
  const diviva::Array2<const int> NCOMPE(ncompe, NSMAX, NEMAX);
  const diviva::Array2<double> CV(cv, lds, std::max(ncvmax, 1));
  // The pairs are zeroed for all ncvmax columns just below. The element columns keep these zeros,
  // since only the columns after ne receive values later.
  const diviva::Array2<double> CVP(cvp, 2, std::max(ncvmax, 1));

  // 1.
  for (int k = 1; k <= ncvmax; ++k) CVP(1, k) = CVP(2, k) = 0.0;
  fortio::write(nfile6, "(' ',79('-'),/,/,' ',' Data for the Construction of a Low-Dimensional Manifold ')");

  // 2. Element vectors.
  if (ne > ncvmax) {
    fortio::write(nfile6, "('0',' Too many controlling vectors: ',I3,' elements, room for ',I3)", {ne, ncvmax});
    fortio::write(nfile6, "(3(/,' +++++ Error in MANPAR +++++'))");
    anormal_end();
  }
  // Column j holds how much of element j each species contains. The room for ne columns has been
  // tested above, before this loop writes.
  for (int j = 1; j <= ne; ++j)
    for (int i = 1; i <= ns; ++i) CV(i, j) = NCOMPE(i, j);

  // 3.-5. The three blocks, searched forward in this order.
  PastEnd past_end;
  // The Parametrization block is read into storage of its own because it may hold up to nlimax
  // vectors, while cv has only ncvmax - ne columns left for them. They are copied over once the
  // total is known to fit.
  std::vector<double> par(static_cast<std::size_t>(lds) * static_cast<std::size_t>(std::max(nlimax, 1)));
  std::vector<double> parp(2 * static_cast<std::size_t>(std::max(nlimax, 1)));
  int npar = 0;
  // Stays 0 when the file has no such block.
  int parametrization_record = 0;
  std::vector<VectorLine> vector_lines;
  read_vectors(nlimax, 2, kParametrization.data(), 20, species, config, nfile6, run.nopt.data(), npar, par.data(), parp.data(),
               past_end, &parametrization_record, &vector_lines, &run);
  // Handed over before the checks below; a block that was not found gives a count and a record of
  // 0.
  if (parametrization != nullptr) *parametrization = {npar, parametrization_record};
  // The trajectory-generated manifold (TGILM, with ILDM) spans its table by
  // the first two vectors of the block (the engine ended with "wrong
  // numbers for table setup" for one).
  if (opt::value(run.nopt.data(), opt::kIldm) != 0 && opt::value(run.nopt.data(), opt::kTgilm) != 0 &&
      npar < kTrajectoryVectors) {
    const SourceLine at = source_of_record(config, parametrization_record);
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option TGILM ',I0,' spans its table by the first ',I0,' vectors of the ',"
                  "'Parametrization block;',/,6X,'the block of line ',I0,' of ',A,' gives ',I0)",
                  {opt::value(run.nopt.data(), opt::kTgilm), kTrajectoryVectors, at.line, at.file, npar});
    name_option_line(run, opt::kTgilm, nfile6,
                     "asks for the table: give the Parametrization block " + std::to_string(kTrajectoryVectors) +
                         " vectors at least, or run the table without this option");
    anormal_end();
  }
  // The number of columns in use in cv, and the count written to the problem file.
  const int ncon = ne + npar;
  // The line of the first Parametrization vector beyond `most` of them,
  // and what to write.
  auto name_vector_beyond = [&](int most) {
    // vector_lines counts from 0, so entry `most` is vector number most + 1, the first one too
    // many. With ncvmax 10 and 4 elements, most is 6 and the seventh vector is named. If the
    // elements alone exceed the limit, or no such vector exists, nothing is printed.
    if (most < 0 || static_cast<std::size_t>(most) >= vector_lines.size()) return;
    const VectorLine& v = vector_lines[static_cast<std::size_t>(most)];
    fortio::write(nfile6,
                  "(6X,'Parametrization block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'vector no.',I3,', the first ',"
                  "'beyond them: write at most ',I0,' vectors in the Parametrization block')",
                  {v.at.line, v.at.file, v.written, most + 1, most});
  };
  // The problem file carries at most ncvmax controlling vectors (the
  // elements and the vectors), as many as the engine reads.
  if (ncon > ncvmax) {
    fortio::write(nfile6, "('0',' Too many controlling vectors: ',I3,' elements and ',I3,' given, room for ',I3)",
                  {ne, npar, ncvmax});
    name_vector_beyond(ncvmax - ne);
    fortio::write(nfile6, "(3(/,' +++++ Error in MANPAR +++++'))");
    anormal_end();
  }
  // The point solver of the table generator controls the enthalpy, the
  // pressure, the elements and the vectors: at most
  // diviva::kMaxManifoldControls of them.
  if (table_generator(run.nopt.data()) && ncon + 2 > diviva::kMaxManifoldControls) {
    // Room left after the enthalpy, the pressure and the elements. A limit of 20 with 4 elements,
    // for example, would leave 20 - 2 - 4 = 14 vectors; the result is held at 0 when the elements
    // already use up the limit.
    const int most = std::max(diviva::kMaxManifoldControls - 2 - ne, 0);
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option ILDM ',I0,' controls the manifold points by ',I0,' quantities (the ',"
                  "'enthalpy, the pressure, the ',I0,' elements and the ',I0,' vectors of the Parametrization ',"
                  "'block);',/,6X,'the point solver holds at most ',I0,', that is ',I0,' vectors with these elements')",
                  {opt::value(run.nopt.data(), opt::kIldm), ncon + 2, ne, npar, diviva::kMaxManifoldControls, most});
    name_option_line(run, opt::kIldm, nfile6,
                     "asks for the table: give fewer vectors, or run the table without this option");
    name_vector_beyond(most);
    anormal_end();
  }
  // Vector k goes to column ne + k. The scratch array is indexed from 0 with lds values per
  // vector: for lds 30, coefficient 3 of vector 2 is at 1 * 30 + 2 = 32.
  for (int k = 1; k <= npar; ++k) {
    for (int i = 1; i <= ns; ++i) CV(i, ne + k) = par[static_cast<std::size_t>(k - 1) * lds + (i - 1)];
    CVP(1, ne + k) = parp[2 * static_cast<std::size_t>(k - 1)];
    CVP(2, ne + k) = parp[2 * static_cast<std::size_t>(k - 1) + 1];
  }

  // The domain limits go straight into the caller's arrays. Passing on the same past_end is what
  // turns an earlier search that reached the end into an error here.
  int nli = 0;
  read_vectors(nlimax, 2, kLimits.data(), 20, species, config, nfile6, run.nopt.data(), nli, xli, xlip, past_end,
               nullptr, nullptr, &run);

  // The update limits are kept only long enough to be written to the problem file; the caller does
  // not receive them.
  std::vector<double> uli(static_cast<std::size_t>(lds) * static_cast<std::size_t>(std::max(nlimax, 1)));
  std::vector<double> ulip(2 * static_cast<std::size_t>(std::max(nlimax, 1)));
  int nuli = 0;
  // The last search of the pass. Reaching the end of the file here is accepted and leaves nuli at
  // 0.
  read_vectors(nlimax, 2, kUpdateLimits.data(), 20, species, config, nfile6, run.nopt.data(), nuli, uli.data(), ulip.data(),
               past_end, nullptr, nullptr, &run);

  // 6. Records.
  diviva::fort3::write(nfile3, diviva::fort3::kManifoldCompositionHeading);
  // The composition goes out in single precision, all species of element 1 first, then those of
  // element 2 and so on. The same numbers follow in double precision as the first ne controlling
  // vectors.
  std::vector<float> comp;
  comp.reserve(static_cast<std::size_t>(ne) * static_cast<std::size_t>(ns));
  for (int j = 1; j <= ne; ++j)
    for (int i = 1; i <= ns; ++i) comp.push_back(static_cast<float>(NCOMPE(i, j)));
  diviva::fort3::write(nfile3, diviva::fort3::kManifoldValues, {comp});
  // Each count precedes its group and has to agree with what write_vectors is given, because the
  // value records themselves carry no length set by this code.
  diviva::fort3::write(nfile3, diviva::fort3::kControllingVectorCount, {ncon});
  write_vectors(nfile3, ns, ncon, cv, cvp);
  diviva::fort3::write(nfile3, diviva::fort3::kDomainLimitCount, {nli});
  write_vectors(nfile3, ns, nli, xli, xlip);
  // Unlike the other two counts, this record also carries the heading text of its block.
  diviva::fort3::write(nfile3, diviva::fort3::kUpdateLimitCount, {nuli, kUpdateLimits[0]});
  write_vectors(nfile3, ns, nuli, uli.data(), ulip.data());
}

// True when ILDM is 1 or 2, TGILM is off and MANSENS is not 1. ILDM 2 with TGILM 1 gives false:
// that run builds the trajectory-generated manifold, which has limits of its own.
bool table_generator(const int* nopt) {
  const int ildm = opt::value(nopt, opt::kIldm);
  return (ildm == 1 || ildm == 2) && opt::value(nopt, opt::kTgilm) == 0 && opt::value(nopt, opt::kMansens) != 1;
}

// Answers true at once unless both ILDM and TGILM are set. Otherwise it tests the number of
// elements, then the number of species, then whether each element occurs among the first NE + 2
// species. The first failure is explained in the output and returned as false; ending the run is
// left to the caller.
bool trajectory_manifold_holds_the_elements(const Run& run, const std::vector<SpeciesPlace>& places, int nfile6) {
  const int* const nopt = run.nopt.data();
  if (opt::value(nopt, opt::kIldm) == 0 || opt::value(nopt, opt::kTgilm) == 0) return true;
  const int ns = std::max(run.ns, 0);
  // The region is a polygon: the first NE + 2 species held to the NE
  // element values leave two dimensions, and its vertices are found for
  // exactly diviva::kTrajectoryElements elements (the engine ended with the
  // abnormal-end banner alone for five).
  if (run.ne != diviva::kTrajectoryElements) {
    // The element names without padding, separated by one blank, such as "C H O N".
    std::string held;
    for (int e = 0; e < run.ne; ++e) {
      std::string element = run.syme[static_cast<std::size_t>(e)];
      element.erase(element.find_last_not_of(' ') + 1);
      held += (held.empty() ? "" : " ") + element;
    }
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option TGILM ',I0,' builds the region of realizable compositions of exactly ',I0,"
                  "' elements;',/,6X,'the species of the SPECIES block hold ',I0,' (',A,')')",
                  {opt::value(nopt, opt::kTgilm), diviva::kTrajectoryElements, run.ne, held});
    name_option_line(run, opt::kTgilm, nfile6,
                     "asks for the table: give it species of exactly " + std::to_string(diviva::kTrajectoryElements) +
                         " elements, or run the table without this option");
    const ElementBeyond beyond = first_element_beyond(run.ns, run.sele.data(), diviva::kTrajectoryElements);
    // The species index counts from 0 and is negative when there is none to show. places may also
    // be shorter than the species list, so the line is shown only when it is known.
    if (beyond.species >= 0 && static_cast<std::size_t>(beyond.species) < places.size()) {
      write_species_place(nfile6, places[static_cast<std::size_t>(beyond.species)]);
      fortio::write(nfile6,
                    "(6X,'the species above is species no.',I4,' of the SPECIES block, the first that holds ',A,"
                    "', element ',I0,': leave out the species of that element')",
                    {beyond.species + 1, beyond.element, diviva::kTrajectoryElements + 1});
    }
    return false;
  }
  // The polygon's vertices are solved from NE + 2 species.
  if (ns < run.ne + 2) {
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option TGILM ',I0,' builds the region of realizable compositions from the first ',"
                  "I0,' species of the SPECIES block',/,6X,'(as many as the ',I0,' elements and two more), and the ',"
                  "'block holds ',I0)",
                  {opt::value(nopt, opt::kTgilm), run.ne + 2, run.ne, ns});
    name_option_line(run, opt::kTgilm, nfile6,
                     "asks for the table: write at least " + std::to_string(run.ne + 2) +
                         " species, or run the table without this option");
    return false;
  }
  // The test above guarantees that this is NE + 2, for example 6 species for 4 elements.
  const int first = std::min(run.ne + 2, ns);
  // Species i and element e count from 0 here; the offset e * NSMAX + i is the same layout that
  // manpar views as NCOMPE(i + 1, e + 1).
  auto holds = [&](int i, int e) {
    return run.ncompe[static_cast<std::size_t>(e) * NSMAX + static_cast<std::size_t>(i)] > 0;
  };
  for (int e = 0; e < run.ne; ++e) {
    bool held = false;
    for (int i = 0; i < first && !held; ++i) held = holds(i, e);
    if (held) continue;
    // Looks past the first species for one that holds the element, so that the message can say
    // which to move forward. It ends at ns when there is none, and the hint is then left out.
    int beyond = first;
    while (beyond < ns && !holds(beyond, e)) ++beyond;
    std::string element = run.syme[static_cast<std::size_t>(e)];
    element.erase(element.find_last_not_of(' ') + 1);
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option TGILM ',I0,' builds the region of realizable compositions from the first ',"
                  "I0,' species of the SPECIES block',/,6X,'(as many as the ',I0,' elements and two more), and none ',"
                  "'of them holds ',A,': the basis of the region would have a zero column')",
                  {opt::value(nopt, opt::kTgilm), first, run.ne, element});
    name_option_line(run, opt::kTgilm, nfile6,
                     "asks for the table: put a species of the element among the first species, or run the table "
                     "without this option");
    if (beyond < ns && static_cast<std::size_t>(beyond) < places.size()) {
      write_species_place(nfile6, places[static_cast<std::size_t>(beyond)]);
      fortio::write(nfile6,
                    "(6X,'the species above is species no.',I4,' of the SPECIES block, the first that holds ',A,': ',"
                    "'write it among the first ',I0,' species')",
                    {beyond + 1, element, first});
    }
    return false;
  }
  return true;
}

// Checks the number of species against the fixed state sizes of the two table builders. At most
// one of the limits applies to a run, since table_generator requires TGILM to be off. As in the
// check of the elements, the refusal is printed and returned as false.
bool manifold_points_fit(const Run& run, const std::vector<SpeciesPlace>& places, int nfile6) {
  const int* const nopt = run.nopt.data();
  const int ildm = opt::value(nopt, opt::kIldm);
  // The trajectory-generated manifold (TGILM, with ILDM) tabulates rows of
  // three states of NS + 2 words.
  const int tgilm = opt::value(nopt, opt::kTgilm);
  // Species that fit in a row: two words of each state are taken by the enthalpy and the pressure.
  const int rows = diviva::kMaxTrajectoryStates - 2;
  if (ildm != 0 && tgilm != 0 && run.ns > rows) {
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option TGILM ',I0,' tabulates states of ',I0,' words (the ',I0,' species, the ',"
                  "'enthalpy and the pressure);',/,6X,'the rows of its table hold states of at most ',I0,"
                  "' words, that is ',I0,' species')",
                  {tgilm, run.ns + 2, run.ns, diviva::kMaxTrajectoryStates, rows});
    name_option_line(run, opt::kTgilm, nfile6,
                     "asks for the table: leave out species, or run the table without this option");
    // Given the number that fits, this names the first species beyond it, so the user sees where
    // the list becomes too long.
    write_first_species_beyond(nfile6, places, rows, "for the table");
    return false;
  }
  const int most = diviva::kMaxManifoldStates - 2;  // species beside the enthalpy and the pressure
  // Exactly `most` species still fit, since the two further components then fill the state
  // completely.
  if (!table_generator(nopt) || run.ns <= most) return true;
  fortio::write(nfile6,
                "(1H1,5X,'ERROR - Option ILDM ',I0,' solves manifold points of ',I0,' state components (the ',I0,"
                "' species, the enthalpy and the pressure);',/,6X,'the point solver holds at most ',I0,"
                "', that is ',I0,' species')",
                {ildm, run.ns + 2, run.ns, diviva::kMaxManifoldStates, most});
  name_option_line(run, opt::kIldm, nfile6,
                   "asks for the table: leave out species, or run the table without this option");
  write_first_species_beyond(nfile6, places, most, "for the table");
  return false;
}

}  // namespace qelpre
