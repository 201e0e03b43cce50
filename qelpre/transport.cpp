// Transport step: molecular parameters from the transport database, the fits
// of the transport properties and the transport block of the problem file.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/util/number_text.h"
#include "qelpre/input/copy.h"
#include "qelpre/input/datacols.h"
#include "qelpre/qelpre.h"
#include "qelpre/transport.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/written.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

[[noreturn]] void genspd_abend(int nfile6) {
  fortio::write(nfile6, "(3(/,6X,15('*'),'ABNORMAL END IN GENSPD',15('*')))");
  anormal_end();
}

// Columns `from`..`from`+`width`-1 (0-based start) of a database line hold
// a number written without a decimal point.
bool without_point(const std::string& line, std::size_t from, std::size_t width) {
  const written::Number n = written::scan(line.size() > from ? line.substr(from, width) : std::string());
  return !n.digits.empty() && n.text.find('.') == std::string::npos;
}

// The transport files of other programs put a longer name first and the
// geometry index after it (in column 20, say) and have no molar mass.  Read
// in this layout, such a line has blank geometry columns, so every molecule
// became an atom and lost the internal energy in its conductivity, and the
// index was read as a molar mass of 0.001 or 0.002 g/mol.
bool in_other_layout(const std::string& line) {
  const data::DataLine& kind = data::transport();
  const fortio::FieldPlace& geometry = kind.place("GEOMETRY");
  const fortio::FieldPlace& molar_mass = kind.place("MOLAR MASS");
  const auto from = static_cast<std::size_t>(geometry.first - 1);
  const auto width = static_cast<std::size_t>(geometry.last - geometry.first + 1);
  const bool no_geometry = line.size() < from + width || line.compare(from, width, std::string(width, ' ')) == 0;
  return no_geometry && without_point(line, static_cast<std::size_t>(molar_mass.first - 1),
                                      static_cast<std::size_t>(molar_mass.last - molar_mass.first + 1));
}

void refuse_other_layout(const TextWalk& walk, int nfile6, const std::string& line) {
  const data::DataLine& kind = data::transport();
  const std::string name = kind.columns("NAME");
  const std::string geometry = kind.columns("GEOMETRY");
  const std::string molar_mass = kind.columns("MOLAR MASS");
  fortio::write(nfile6,
                "(1H1,5X,'ERROR - Transport database ',A,', line \"',A,'\":',/,6X,'no geometry index in columns ',"
                "A,' and a number without a decimal point in the molar-mass columns ',A,':',/,6X,'the line has the "
                "layout of another program (the geometry index after a longer name); this reader takes',/,6X,'the "
                "name from columns ',A,', the geometry index from ',A,', the molar mass from ',A,' and the five "
                "parameters',/,6X,'from ',A,' and ',A)",
                {walk.file, line, geometry, molar_mass, name, geometry, molar_mass, kind.columns("WELL DEPTH", 4),
                 kind.columns("ROTATION")});
}

// A number without a decimal point in the line of a species of the run is
// read with the three implied decimals of its field (280 is 0.280), and the
// run would go on with that value: each such number is refused with the
// line, its columns, what was written, how it is read and what to write.
// False when there was one.
bool numbers_with_points(const TextWalk& walk, int nfile6, int line_no, const std::string& species,
                         const std::string& line) {
  bool ok = true;
  const std::size_t end = line.find_last_not_of(' ');
  const std::string shown = line.substr(0, end == std::string::npos ? 0 : end + 1);
  // The real numbers; the geometry index is an integer.
  for (const data::DataLine::FieldFault& f : data::transport().without_points(line)) {
    const written::WithoutPoint& w = f.point;
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Transport database ',A,', line ',I0,' (species ',A,'): a number without a ',"
                  "'decimal point is read',/,6X,'with ',I0,' implied decimals (',A,', ',A,', ',A,')',/,6X,'Line: ',A,/,"
                  "6X,'Written: \"',A,'\" in ',A,' is read as ',A,': write \"',A,'\"')",
                  {walk.file, line_no, species, w.decimals, written::columns(f.first, f.last),
                   f.name, f.edit, shown, w.written, written::columns(w.first, w.last), w.read, w.meant});
    ok = false;
  }
  return ok;
}

// The comment lines of the other inputs ("****", "----") are dropped by
// their copies; the database is read as it stands, and such a line ends the
// run with the record layer's message.  A note before it names the line.
void note_comment_line(const TextWalk& walk, int nfile6, int line_no, const std::string& line) {
  if (line.compare(0, 4, "****") != 0 && line.compare(0, 4, "----") != 0) return;
  fortio::write(nfile6,
                "(1H0,5X,'WARNING - line',I6,' of ',A,' is a comment line; the transport database is read ',"
                "'without a copy',/,6X,'that drops comment lines, and every line must hold the data of a species')",
                {line_no, walk.file});
}

// A number of the line of a species of the run that does not stand alone
// in its field is read as another value (a number across the edge of its
// field, two numbers in one field, a number moved past column 70, a number
// that runs past its field, a decimal comma): it is refused with the line,
// the columns, what was written and how the fields read it.  False when
// there was one.
bool numbers_in_their_fields(const TextWalk& walk, int nfile6, int line_no, const std::string& species,
                             const std::string& line) {
  const auto m = data::transport().misplaced(line, true);
  const std::size_t end = line.find_last_not_of(' ');
  if (!m) {
    // Each number whole, by the number rule of every fixed-column file.
    const auto fault = data::transport().misread(line);
    if (!fault) return true;
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Transport database ',A,', line ',I0,' (species ',A,'): a number is not read ',"
                  "'as written:',/,6X,A,/,6X,'Line: ',A)",
                  {walk.file, line_no, species, *fault, line.substr(0, end == std::string::npos ? 0 : end + 1)});
    return false;
  }
  fortio::write(nfile6,
                "(1H0,5X,'ERROR - Transport database ',A,', line ',I0,' (species ',A,'): a number ',A,/,6X,'Line: ',A,"
                "/,6X,'Written: \"',A,'\" in ',A,'; read as ',A)",
                {walk.file, line_no, species, m->fault,
                 line.substr(0, end == std::string::npos ? 0 : end + 1), m->written, written::columns(m->first, m->last),
                 m->reading});
  return false;
}

// The values of the line of a species of the run that no species can have
// (a field left blank, a geometry index other than 0, 1 and 2, a well depth
// or a collision diameter not above 0): each refused with the line, the
// columns, what was written and what to write.  False when there was one.
bool values_meant(const TextWalk& walk, int nfile6, int line_no, const std::string& species, const std::string& line,
                  const LineValues& values) {
  bool ok = true;
  for (const data::ValueFault& f : data::transport_value_faults(values)) {
    std::string text = line.size() >= static_cast<std::size_t>(f.first)
                           ? line.substr(static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.last - f.first + 1))
                           : std::string();
    const std::size_t b = text.find_first_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
    const std::size_t end = line.find_last_not_of(' ');
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Transport database ',A,', line ',I0,' (species ',A,'): ',A,/,6X,'Line: ',A,/,"
                  "6X,'Written: \"',A,'\" in ',A)",
                  {walk.file, line_no, species, f.why, line.substr(0, end == std::string::npos ? 0 : end + 1), text,
                   written::columns(f.first, f.last)});
    ok = false;
  }
  return ok;
}

// A line whose edits cannot read it, with every number inside its field:
// the first field that holds no number of its edit is named.
void unreadable_field(const TextWalk& walk, int nfile6, int line_no, const std::string& line) {
  const std::size_t end = line.find_last_not_of(' ');
  const std::string shown = line.substr(0, end == std::string::npos ? 0 : end + 1);
  for (const mech::Stretch& f : data::transport().layout().stretches) {
    if (f.kind != mech::Stretch::kNumber) continue;
    std::string text = line.size() >= static_cast<std::size_t>(f.first) ? line.substr(f.first - 1, f.last - f.first + 1) : "";
    const auto e = written::edit(f.edit);
    if (!e || written::read(text, *e)) continue;
    // A spelling that the edit alone would read as a value says what to write.
    const std::string why = diviva::numtext::why_not(text);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Transport database ',A,', line ',I0,': ',A,' (',A,', ',A,') hold \"',A,'\", ',"
                  "'which is not a number',A,/,6X,'Line: ',A)",
                  {walk.file, line_no, written::columns(f.first, f.last), f.name, f.edit, text,
                   why.empty() ? std::string() : ": " + why, shown});
    return;
  }
  fortio::write(nfile6,
                "(1H0,5X,'ERROR - Transport database ',A,', line ',I0,' cannot be read with ',A,/,6X,'Line: ',A)",
                {walk.file, line_no, data::transport().format(), shown});
}

// Columns 1-8 of a database line name its species: a byte there that
// cannot be part of a name (a control character, a byte of a character
// beyond ASCII) would make it a name that no species has, and the line of
// the species would be passed over.  The message names the line and the
// column; false when there is one.
bool name_of_printable_characters(const TextWalk& walk, int nfile6, int line_no, const std::string& line) {
  const int c = data::transport().name_byte(line);
  if (c != 0) {
    const auto b = static_cast<unsigned char>(line[static_cast<std::size_t>(c - 1)]);
    const std::size_t end = line.find_last_not_of(' ');
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Transport database ',A,', line ',I0,', column ',I0,' holds the byte ',Z2.2,"
                  "' (hexadecimal), which is no part of a name;',/,6X,'columns ',A,' name the species, in letters, ',"
                  "'digits and marks of ASCII',/,6X,'Line: ',A)",
                  {walk.file, line_no, c, static_cast<int>(b), data::transport().columns("NAME"),
                   line.substr(0, end == std::string::npos ? 0 : end + 1)});
    return false;
  }
  return true;
}

// Whether `line` of the database does not read only because of a decimal
// comma (every number field its edit cannot read holds one): the sentence
// of the number rule, nothing otherwise.
std::optional<std::string> comma_alone(const data::DataLine& kind, const std::string& line) {
  bool comma = false;
  for (const fortio::FieldPlace& f : kind.kind().places()) {
    if (f.edit[0] == 'A') continue;
    std::string text;
    for (int c = f.first; c <= f.last; ++c)
      text += c <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(c - 1)] : ' ';
    if (written::read(text, *written::edit(f.edit))) continue;
    if (text.find(',') == std::string::npos) return std::nullopt;
    comma = true;
  }
  if (!comma) return std::nullopt;
  return kind.misread(line);
}

// genspe on the walk of the database on unit `nudb` (nullptr: the database
// cannot be opened, and its message is written).
void read_database(int ns, const TextWalk* database, int nudb, int nfile6, const std::string* nsymb,
                   const MolecularParameters& mp, bool& lgoon, int test) {
  int* nlinm = mp.nlinm;
  double* xmolg = mp.xmolg;
  double* sig = mp.sig;
  double* eps = mp.eps;
  double* di1 = mp.di1;
  double* di2 = mp.di2;
  double* di3 = mp.di3;
  double* tlimi = mp.tlimi;
  double* al = mp.al;
  double* bl = mp.bl;
  double* zrinf = mp.zrinf;
  bool* found = mp.found;
  lgoon = true;
  for (int i = 0; i < ns; ++i) found[i] = false;
  bool readable = true;
  bool name_fault = false;  // the reading stopped at a name that is none
  bool cut = false;         // a line that cannot be read: no species is looked for
  if (database == nullptr) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Transport database ',A,' cannot be opened')",
                  {fortio::file_name(nudb)});
    readable = false;
  } else if (database->unreadable != 0) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Transport database ',A,/,6X,'(shorten that line)')",
                  {database->unread_text()});
    readable = false;
    cut = true;
    lgoon = false;
  }
  if (readable) {
    bool other_layout = false;
    // Per species, the number and the text of the database line it takes.
    std::vector<std::pair<int, std::string>> used(static_cast<std::size_t>(ns));
    std::vector<LineValues> used_values(static_cast<std::size_t>(ns));
    ForeignText foreign;
    // Every line is read from the walk with its kind, and the messages name
    // the lines of the walk.
    // A tab counts as one column and is read as the blank it stands for;
    // the note on it looks at the line as written.
    const TextWalk walk = tabs_as_blanks(*database);
    const std::vector<std::string> kinds = data::transport_line_kinds(walk);
    for (int r = 1; r <= walk.size(); ++r) {
      const std::string& line = walk.at(r).text;
      const int line_no = walk.at(r).line;
      // The notes on what the layout does not expect (a tab within the
      // columns its kind reads), then the line read by its kind.
      const data::DataLine& kind = *data::data_line_named(kinds[static_cast<std::size_t>(r - 1)]);
      foreign.look_at(nfile6, nudb, line_no, line);
      foreign.look_for_tab(nfile6, nudb, line_no, database->at(r).text,
                           static_cast<std::size_t>(kind.kind().after_fields() - 1));
      note_comment_line(walk, nfile6, line_no, line);
      LineValues v;
      if (!kind.values(line, v)) {
        // A line that its edits cannot read: named with its columns, as a
        // number across a field's edge or as the field that holds no number.
        std::string species = line.substr(0, std::min<std::size_t>(kind.place("NAME").last, line.size()));
        species.erase(species.find_last_not_of(' ') + 1);
        // A decimal comma alone in the line of a species that the run does
        // not take: its values feed no result, and the line is passed over
        // with a warning.
        if (const auto comma = comma_alone(kind, line)) {
          bool used = false;
          for (int j = 0; j < ns && !used; ++j) used = equsym(8, fixlen(species, 8), fixlen(nsymb[j], 8));
          if (!used) {
            fortio::write(nfile6,
                          "(1H0,5X,'WARNING - Transport database ',A,', line ',I0,' (species ',A,') is not read, and no ',"
                          "'species of the run takes it:',/,6X,A,/,6X,'Line: ',A,/,6X,'(its values feed no result; ',"
                          "'write the number with a decimal point before the line is used)')",
                          {walk.file, line_no, species, *comma, line.substr(0, line.find_last_not_of(' ') + 1)});
            continue;
          }
        }
        if (numbers_in_their_fields(walk, nfile6, line_no, species, line))
          unreadable_field(walk, nfile6, line_no, line);
        lgoon = false;
        readable = false;
        name_fault = true;
        break;
      }
      if (!name_of_printable_characters(walk, nfile6, line_no, line)) {
        lgoon = false;
        readable = false;
        name_fault = true;
        break;
      }
      const std::string& name = v.text("NAME");
      const int geo = v.whole("GEOMETRY");
      const double xm = v.number("MOLAR MASS"), ep = v.number("WELL DEPTH"), sg = v.number("DIAMETER"),
                   d1 = v.number("DIPOLE"), d2 = v.number("POLARISABILITY"), d3 = v.number("ROTATION");
      for (int j = 0; j < ns; ++j) {
        if (!equsym(8, name, fixlen(nsymb[j], 8))) continue;
        // A later line replaces an earlier one: the listing says which line
        // the run uses, and which line it replaces.
        if (found[j]) {
          const int earlier = used[static_cast<std::size_t>(j)].first;
          if (nlinm[j] != geo || xmolg[j] != xm || eps[j] != ep || sig[j] != sg || di1[j] != d1 || di2[j] != d2 ||
              di3[j] != d3) {
            fortio::write(nfile6,
                          "(1H0,5X,'WARNING - Species ',A8,' has two lines of different data in ',A,"
                          "';',' the later one, line ',I0,', is used')",
                          {fixlen(nsymb[j], 8), walk.file, line_no});
          } else {
            fortio::write(nfile6,
                          "(1H0,5X,'WARNING - Species ',A8,' has two lines of the same data in ',A,"
                          "';',' the later one, line ',I0,', is used')",
                          {fixlen(nsymb[j], 8), walk.file, line_no});
          }
          fortio::write(nfile6, "(6X,'(it replaces line ',I0,'; write each species once)')", {earlier});
        }
        used[static_cast<std::size_t>(j)] = {line_no, line};
        used_values[static_cast<std::size_t>(j)] = v;
        nlinm[j] = geo;
        xmolg[j] = xm;
        eps[j] = ep;
        sig[j] = sg;
        di1[j] = d1;
        di2[j] = d2;
        di3[j] = d3;
        tlimi[j] = al[j] = bl[j] = zrinf[j] = 0.0;
        found[j] = true;
        break;
      }
    }
    // The line whose values a species takes (the later of two lines of one
    // species replaces the earlier one) must be read as written; the lines
    // of other species and the lines replaced are not used.
    for (int j = 0; j < ns && !other_layout && readable; ++j) {
      if (!found[j]) continue;
      const auto& [line_no, text] = used[static_cast<std::size_t>(j)];
      const std::string species = nsymb[j].substr(0, nsymb[j].find_last_not_of(' ') + 1);
      other_layout = in_other_layout(text);
      if (other_layout) {
        refuse_other_layout(walk, nfile6, text);
        lgoon = false;
      } else if (!numbers_in_their_fields(walk, nfile6, line_no, species, text) ||
                 !numbers_with_points(walk, nfile6, line_no, species, text) ||
                 !values_meant(walk, nfile6, line_no, species, text, used_values[static_cast<std::size_t>(j)])) {
        lgoon = false;
      }
    }
  }
  for (int j = 0; j < ns && !name_fault && !cut; ++j) {
    if (found[j]) continue;
    fortio::write(nfile6, "(1H1,5X,'ERROR - Species ',A8,' not found in ','species database')",
                  {fixlen(nsymb[j], 8)});
    // The database by its file, and what to write.
    if (database != nullptr)
      fortio::write(nfile6,
                  "(6X,'(no line of the transport database ',A,' names it in columns ',A,': add its line, ',A,')')",
                  {database->file, data::transport().columns("NAME"), data::kTransportFormat});
    lgoon = false;
  }
  if (test != 0) {
    fortio::write(nfile6, "(1H ,7X,'SPECIES PROPERTIES FROM DATA BASE')");
    for (int j = 0; j < ns; ++j) {
      fortio::write(nfile6,
                    "(1H ,1X,A8,': M  =',1PE9.2,' G/MOL,',2X,'SIG=',1PE9.2,' A   ,',2X,'EPS=',1PE9.2,' K')",
                    {fixlen(nsymb[j], 8), xmolg[j], sig[j], eps[j]});
      const char* geo = nlinm[j] == 1 ? "linear  " : nlinm[j] == 2 ? "non-lin." : "Atom    ";
      fortio::write(nfile6,
                    "(1H ,7X,'DI1=',1PE9.2,6X,',  ','DI2=',1PE9.2,5X,',  ','DI3=',1PE9.2,2X,',  ',A8)",
                    {di1[j], di2[j], di3[j], geo});
    }
  }
}

}  // namespace

void genspe(int ns, int nudb, int nfile6, const std::string* nsymb, const MolecularParameters& mp, bool& lgoon,
            int test, int /*newmol*/) {
  if (!fortio::is_open(nudb) && fortio::open(nudb, {}, fortio::OpenStatus::old) != fortio::IoStat::ok) {
    read_database(ns, nullptr, nudb, nfile6, nsymb, mp, lgoon, test);
    return;
  }
  // The database walked once into memory.
  const TextWalk walk = walk_text(nudb);
  read_database(ns, &walk, nudb, nfile6, nsymb, mp, lgoon, test);
}

void genspe(int ns, const TextWalk& walk, int nudb, int nfile6, const std::string* nsymb,
            const MolecularParameters& mp, bool& lgoon, int test, int /*newmol*/) {
  read_database(ns, &walk, nudb, nfile6, nsymb, mp, lgoon, test);
}

void gentra(const Run& run, double tlow, double thigh, const double* /*ppoi*/, int nfile6, int nfile3,
            const MolecularParameters& mp, TransportFits& fits, bool& lgoon) {
  const int ns = run.ns, test = run.test, tso = run.tso, newmol = run.newmol;
  const std::string* const nsymb = run.nsymb.data();
  const double* const xmol = run.xmol.data();
  const Thermo thermo = run.thermo();
  const double* eps = mp.eps;
  const double* sig = mp.sig;
  const double* di1 = mp.di1;
  const double* di2 = mp.di2;
  const double* di3 = mp.di3;
  const double* xlam = fits.xlam;
  const double* xlmo = fits.xlmo;
  const double* eta = fits.eta;
  const int nto = static_cast<int>(static_cast<float>(static_cast<int>(thigh + 101.0)) / 100.0f);
  const int ntu = static_cast<int>(static_cast<float>(static_cast<int>(tlow - 1.0)) / 100.0f);
  // The fits take the molar masses in g/mol.
  std::vector<double> xmolg(static_cast<std::size_t>(ns));
  for (int i = 0; i < ns; ++i) xmolg[i] = xmol[i] * 1000.0;
  lgoon = true;
  genlam(ns, ntu, nto, thermo, xmolg.data(), mp, nsymb, nfile6, fits, lgoon, test, tso, newmol);
  if (!lgoon) return;
  gendif(ns, mp, xmolg.data(), nsymb, ntu, nto, nfile6, fits.djk, lgoon, test, tso, newmol);
  if (!lgoon) return;

  diviva::Array3<const double> DJK(fits.djk, 4, ns, ns);
  for (int i = 1; i <= ns; ++i)
    diviva::fort3::write(nfile3, diviva::fort3::kConductivityFit, {i, std::span<const double>(xlam + 4 * (i - 1), 4)});
  for (int i = 1; i <= ns; ++i)
    diviva::fort3::write(nfile3, diviva::fort3::kConductivityFitMono, {i, std::span<const double>(xlmo + 4 * (i - 1), 4)});
  for (int i = 1; i <= ns; ++i)
    diviva::fort3::write(nfile3, diviva::fort3::kViscosityFit, {i, std::span<const double>(eta + 4 * (i - 1), 4)});
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= i; ++j)
      diviva::fort3::write(nfile3, diviva::fort3::kDiffusionFit, {i, j, std::span<const double>(DJK.at(1, i, j), 4)});
  const auto n = static_cast<std::size_t>(ns);
  diviva::fort3::write(nfile3, diviva::fort3::kWellDepths, {std::span<const double>(eps, n)});
  diviva::fort3::write(nfile3, diviva::fort3::kCollisionDiameters, {std::span<const double>(sig, n)});
  diviva::fort3::write(nfile3, diviva::fort3::kDipoleData1, {std::span<const double>(di1, n)});
  diviva::fort3::write(nfile3, diviva::fort3::kDipoleData2, {std::span<const double>(di2, n)});
  diviva::fort3::write(nfile3, diviva::fort3::kDipoleData3, {std::span<const double>(di3, n)});
  std::vector<double> c(14);
  for (int i = 1; i <= ns; ++i) {
    for (int k = 0; k < 7; ++k) {
      c[k] = thermo.hcpl[7 * (i - 1) + k] / xmol[i - 1];
      c[7 + k] = thermo.hcph[7 * (i - 1) + k] / xmol[i - 1];
    }
    diviva::fort3::write(nfile3,
                  diviva::fort3::kMassThermoFits,
                  {i, c, thermo.hinf[3 * (i - 1)], thermo.hinf[3 * (i - 1) + 1], thermo.hinf[3 * (i - 1) + 2]});
  }
}

void genspd(const Run& run, int nudb, int nfile3, int nfile6, const double* ppoi, double tlow, double thigh,
            bool& lgoon, int lrw, double* rw, int liw, int* iw, int llw, bool* lw) {
  const int ns = run.ns, test = run.test, newmol = run.newmol;
  const std::string* const nsymb = run.nsymb.data();
  lgoon = true;
  // Work layout for NS species, counted in 64 bits so that any species count
  // reaches the message.
  const long long n = ns;
  const long long need = 22 * n + 4 * n * n;
  if (need > lrw) {
    fortio::write(nfile6, "(' Needed real work array (',I8,') exceeds',' supplied array RW(',I8,')')",
                  {need, lrw});
    genspd_abend(nfile6);
  }
  if (n > liw || n > llw) {
    fortio::write(nfile6, "(' Needed integer work array (',I8,') exceeds',' supplied array IW(',I8,')')",
                  {n, std::min(liw, llw)});
    genspd_abend(nfile6);
  }
  const MolecularParameters mp{.nlinm = iw,
                                .xmolg = rw,
                                .sig = rw + ns,
                                .eps = rw + 2 * ns,
                                .di1 = rw + 3 * ns,
                                .di2 = rw + 4 * ns,
                                .di3 = rw + 5 * ns,
                                .tlimi = rw + 6 * ns,
                                .al = rw + 7 * ns,
                                .bl = rw + 8 * ns,
                                .zrinf = rw + 9 * ns,
                                .found = lw};
  TransportFits fits{.xlam = rw + 10 * ns, .xlmo = rw + 14 * ns, .eta = rw + 18 * ns, .djk = rw + 22 * ns};
  std::fill(rw, rw + need, 0.0);
  std::fill(iw, iw + ns, 0);

  genspe(ns, nudb, nfile6, nsymb, mp, lgoon, test, newmol);
  fortio::write(nfile6, "(2X)");
  if (!lgoon) genspd_abend(nfile6);
  gentra(run, tlow, thigh, ppoi, nfile6, nfile3, mp, fits, lgoon);
  fortio::write(nfile6, "(2X)");
  if (!lgoon) genspd_abend(nfile6);
}

}  // namespace qelpre
