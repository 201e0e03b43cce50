// qelpre_kinds: the line kinds of the input files as qelpre describes them,
// for the checks that change input lines (tests/qelpre/mutations).
//
// qelpre_kinds lines FILE PATH: every line of the text PATH read as input
// file FILE (fort.2, fort.4, fort.9, fort.1, fort.32, fort.33) as qelpre
// takes it, after the same comment-free copy the program makes first
// (fort.2, fort.4, fort.9; fort.1, fort.32 and fort.33 are read as they
// stand), so that the lines are those of PATH; one line per line of PATH,
// four fields separated by tabs,
//   <line from 1> <block, "-" outside every block> <role> <kind, "-" for none>
// (linemap.h says the roles).  A file whose lines qelpre does not describe
// ends with exit status 3 and a message on standard error; each file is
// one printer in the table `kPrinters`.
//
// qelpre_kinds (no arguments): one line per kind and one per field,
//   kind <name> file <file> card <first card column, 0: none> remark <first column where a remark may begin, 81:
//     none> blocks <block|block...> format <format>
//   field <name> <role> <first> <last> <edit>
// the columns from 1, inclusive, and one line per block of the
// configuration's block table (keywords::kBlocks),
//   block items <1: key = value lines, 0: not> often <once|per_data_set|any> group <0: none, else the ordered
//     group> kind <the line kind of its lines, "-" for none> name <name>  The kinds of the configuration fort.2
// (linekind.h) first, then those of the mechanism fort.4 (mechkinds.h), of
// the data files fort.9 and fort.1 (datacols.h) and of the engine model's
// files fort.32 and fort.33 (fields.h), each from the layout its reader
// checks the line with.  A role with blanks is printed with "_" for them;
// the fields of a layout that are no number are printed with the role TEXT
// (names, marks and element slots that the line's own checks look at),
// SIGN (a sign column) or MARK (a one-column mark that holds no number).
// The remark column of a kind of fort.2, fort.32 or fort.33 is the first
// column where remark_of (fields.h) lets a "!" begin on its layout; of a
// kind of fort.4, fort.9 or fort.1 its layout's remark_from.

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/linemap.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace {

std::string underscored(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

void print_kind(std::string_view name, std::string_view file, int card, int remark, std::string_view blocks,
                std::string_view format) {
  std::printf("kind %.*s file %.*s card %d remark %d blocks %.*s format %.*s\n", static_cast<int>(name.size()),
              name.data(), static_cast<int>(file.size()), file.data(), card, remark, static_cast<int>(blocks.size()),
              blocks.data(), static_cast<int>(format.size()), format.data());
}

void print_field(std::string_view name, std::string_view role, int first, int last, std::string_view edit) {
  std::printf("field %.*s %s %d %d %.*s\n", static_cast<int>(name.size()), name.data(), underscored(role).c_str(),
              first, last, static_cast<int>(edit.size()), edit.data());
}

// The first column where a remark may begin on a line read with `layout`
// (the remark rule as the readers of the configuration and of the engine
// model's files apply it: a "!" there begins one), 81 when none.
int first_remark_column(const qelpre::LineLayout& layout) {
  for (int c = 1; c <= 80; ++c)
    if (qelpre::remark_of(std::string(static_cast<std::size_t>(c - 1), ' ') + "!", layout) == c) return c;
  return 81;
}

// A layout of fixed columns (mech::LineLayout): the fields of its format
// that it places (up to its card columns or column 80), each with the role
// its stretch gives it.
void print_layout(std::string_view name, std::string_view file, std::string_view blocks,
                  const qelpre::mech::LineLayout& layout, int remark) {
  using K = qelpre::mech::Stretch;
  int card = 0;
  for (const K& s : layout.stretches)
    if (s.kind == K::kCard) card = s.first;
  print_kind(name, file, card, remark, blocks, layout.format);
  for (const diviva::fortio::FieldPlace& p : diviva::fortio::field_places(layout.format)) {
    for (const K& s : layout.stretches) {
      if (p.first < s.first || p.last > s.last) continue;
      if (s.kind == K::kNumber)
        print_field(name, s.name, s.first, s.last, s.edit);
      else if (s.kind == K::kText)
        print_field(name, "TEXT", p.first, p.last, p.edit);
      else if (s.kind == K::kSign)
        print_field(name, "SIGN", p.first, p.last, p.edit);
      else if (s.kind == K::kUnread)
        print_field(name, "MARK", p.first, p.last, p.edit);
      break;
    }
  }
}

// The lines that the mechanism and data-file checks read (mech::as_read:
// a remark from the layout's remark_from on) ...
void print_layout(std::string_view name, std::string_view file, std::string_view blocks,
                  const qelpre::mech::LineLayout& layout) {
  print_layout(name, file, blocks, layout, layout.remark_from);
}

// ... and those that the checks of the configuration's kind read (remark_of).
void print_layout(std::string_view name, std::string_view file, std::string_view blocks,
                  const qelpre::LineLayout& layout) {
  print_layout(name, file, blocks, *layout.columns, first_remark_column(layout));
}

// ---- The lines of a file ------------------------------------------------------

// Listing unit of the copy step (its notes on foreign bytes go there).
constexpr int kListing = 16;

// The comment-free copy of the text on unit `source` onto `copy`, as the
// program makes it first.
qelpre::TextWalk copied(int source, int copy) {
  diviva::fortio::skip_byte_order_mark(source);
  diviva::fortio::open(source, {}, diviva::fortio::OpenStatus::old);
  diviva::fortio::open(copy, {}, diviva::fortio::OpenStatus::replace);
  diviva::fortio::open(kListing, {}, diviva::fortio::OpenStatus::replace);
  return qelpre::remcom(kListing, source, copy);
}

std::vector<qelpre::LineOf> config_file(int text_lines) {
  return qelpre::config_lines(qelpre::ConfigWalk::of_copy(copied(2, qelpre::NUCONF)), text_lines);
}

std::vector<qelpre::LineOf> mechanism_file(int text_lines) {
  return qelpre::mechanism_lines(copied(4, qelpre::NUMECH), text_lines);
}

std::vector<qelpre::LineOf> thermo_file(int text_lines) {
  return qelpre::thermo_lines(copied(9, qelpre::NUTHER), text_lines);
}

// A text the program reads as it stands, on `unit`.
void opened(int unit) {
  diviva::fortio::skip_byte_order_mark(unit);
  diviva::fortio::open(unit, {}, diviva::fortio::OpenStatus::old);
}

std::vector<qelpre::LineOf> transport_file(int text_lines) {
  opened(qelpre::NUTRAN);
  return qelpre::transport_lines(qelpre::NUTRAN, text_lines);
}

std::vector<qelpre::LineOf> exhaust_file(int text_lines) {
  opened(32);
  return qelpre::exhaust_lines(32, text_lines);
}

std::vector<qelpre::LineOf> fraction_file(int text_lines) {
  opened(33);
  return qelpre::fraction_lines(33, text_lines);
}

// One printer per input file: the unit the program reads it on, and the
// description of its lines.
struct Printer {
  std::string_view file;
  int unit;
  std::vector<qelpre::LineOf> (*lines)(int text_lines);
};
constexpr Printer kPrinters[] = {
    {"fort.2", 2, &config_file},           {"fort.4", 4, &mechanism_file},
    {"fort.9", 9, &thermo_file},           {"fort.1", qelpre::NUTRAN, &transport_file},
    {"fort.32", 32, &exhaust_file},        {"fort.33", 33, &fraction_file},
};

// The lines of `text` as the tests count them (a line feed ends a line; a
// last line without one counts).
int lines_in(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  if (!text.empty() && text.back() != '\n') ++n;
  return n;
}

int print_lines(std::string_view file, const char* path) {
  const Printer* printer = nullptr;
  for (const Printer& p : kPrinters)
    if (p.file == file) printer = &p;
  if (printer == nullptr) {
    std::fprintf(stderr, "qelpre_kinds: qelpre describes no lines of %.*s\n", static_cast<int>(file.size()),
                 file.data());
    return 3;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qelpre_kinds: %s cannot be read\n", path);
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program reads its files in the folder it runs in: the text is
  // copied into a folder of its own under the name the program reads.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec) / ("qelpre_kinds." + std::to_string(::getpid()));
  fs::create_directories(folder, ec);
  const fs::path back = fs::current_path(ec);
  {
    std::ofstream out(folder / ("fort." + std::to_string(printer->unit)), std::ios::binary);
    out << text;
  }
  fs::current_path(folder, ec);
  const std::vector<qelpre::LineOf> lines = printer->lines(lines_in(text));
  fs::current_path(back, ec);
  for (const qelpre::LineOf& l : lines)
    std::printf("%d\t%s\t%s\t%s\n", l.line, l.block.c_str(), l.role.c_str(), l.kind.c_str());
  std::fflush(stdout);
  fs::remove_all(folder, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "lines") == 0) return print_lines(argv[2], argv[3]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: qelpre_kinds [lines FILE PATH]\n");
    return 2;
  }
  namespace mech = qelpre::mech;
  namespace data = qelpre::data;
  for (const qelpre::keywords::Block& b : qelpre::keywords::kBlocks) {
    namespace kw = qelpre::keywords;
    const char* often = b.often == kw::Often::once ? "once" : b.often == kw::Often::per_data_set ? "per_data_set" : "any";
    const std::string_view kind = b.kind == nullptr ? std::string_view("-") : b.kind().name();
    std::printf("block items %d often %s group %d kind %.*s name %.*s\n", b.items ? 1 : 0, often, b.group,
                static_cast<int>(kind.size()), kind.data(), static_cast<int>(b.name.size()), b.name.data());
  }
  for (const qelpre::kinds::NamedKind& k : qelpre::kinds::all()) {
    const qelpre::LineKind& kind = k.kind();
    print_kind(k.name, "fort.2", kind.card(), first_remark_column(kind.layout(std::vector<qelpre::FieldUse>(static_cast<std::size_t>(kind.number_fields()), qelpre::FieldUse::value))), qelpre::kinds::blocks_of(k.name), kind.format());
    for (std::size_t f = 0; f < kind.places().size() && f < kind.roles().size(); ++f) {
      const auto& p = kind.places()[f];
      print_field(k.name, kind.roles()[f], p.first, p.last, p.edit);
    }
  }
  // The mechanism: every kind its readers read a line with (the reaction
  // line, also the second line of the two-line form, the reaction after
  // STIC, the first line of the two-line form, the continuation lines, the
  // COLL and COMP blocks), from the table of its kinds.
  for (const qelpre::LineKind* k : mech::all_kinds()) print_layout(k->name(), "fort.4", k->section(), k->columns());
  // The data files.
  print_layout("thermo_first", "fort.9", "-", data::kThermoFirstLine);
  print_layout("thermo_five", "fort.9", "-", data::kThermoFiveCoefficientsLine);
  print_layout("thermo_four", "fort.9", "-", data::kThermoFourCoefficientsLine);
  print_layout("transport", "fort.1", "-", data::kTransportLine);
  // The engine model's files.
  print_layout("exhaust", "fort.32", "-", qelpre::exhaust_record());
  print_layout("zone_count", "fort.33", "-", qelpre::zone_count_record());
  print_layout("zone_share", "fort.33", "-", qelpre::zone_share_record());
  return 0;
}
