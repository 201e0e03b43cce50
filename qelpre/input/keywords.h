#pragma once
// The words the configuration reader knows: block headings and the item
// keywords of every block, as the readers compare them (padded to the width
// they compare; a reader may compare only the first characters, see the
// reader).  The readers take their words from these tables, and the user's
// guide is checked against them, so a word added here is a word documented.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "diviva/problem/options.h"
#include "diviva/util/util.h"

namespace qelpre {

class LineKind;  // linekind.h

// The line kinds of the configuration that the block table below names
// (linekind.h describes each; the kind carries its name).
namespace kinds {
const LineKind& conditions();
const LineKind& item();
const LineKind& item_pair();
const LineKind& engine();
const LineKind& zone_number();
const LineKind& species_list();
const LineKind& reaction_terms();
const LineKind& options();
const LineKind& vector();
}  // namespace kinds

// The names of the options, eight characters each, in the order of the
// option vector (place k - 1 holds option k), as the listings spell them.
// The OPTIONS reader compares the first four characters of a name, without
// regard to case (option_named); the front end finds the options of its
// Options page here too.
inline constexpr std::array<std::string_view, diviva::opt::kCount> kOptionNames = {
    "VProfile", "TProfile", "ResFile ", "Wall    ", "Engine  ", "--------", "State   ", "REST    ",
    "ISens.  ", "GSens.  ", "LSens.  ", "STOMech ", "ILDM    ", "ManPar  ", "Tables  ", "Plots   ",
    "Mole    ", "TIgnit. ", "LogaPlot", "Extrap. ", "Transp. ", "NOx     ", "Fuel    ", "INMAN   ",
    "Theta   ", "LaLoop  ", "Mansens ", "TGILM   ", "JacUsed ", "LocJac--", "OrdILDM ", "Mulzon  ",
    "UpdVert-", "RevSim--", "Complx  ", "Center  ", "NoCheck ", "NoMech. ", "Output  ", "TSO     "};

// The option (from 1) that `name` names as the OPTIONS reader finds it:
// the first whose first four characters agree, without regard to case; 0
// for none.
inline int option_named(std::string_view name) {
  for (std::size_t k = 0; k < kOptionNames.size(); ++k)
    if (diviva::equsym(4, name, kOptionNames[k])) return static_cast<int>(k) + 1;
  return 0;
}

namespace keywords {

// A line kind of the block table (nullptr: none).
using KindOf = const LineKind& (*)();

// Headings of the blocks of the configuration (fort.2).  OPTIONS, COMMENT
// and the conditions, species, composition and list blocks are found by
// their first four characters; HEATTRANS by eight, MULTIZONE by six and
// ENGINESIMULATION by sixteen; the manifold vector blocks by four.
inline constexpr std::string_view kOptions = "OPTI";
inline constexpr std::string_view kComment = "COMM";
inline constexpr std::string_view kSpecies = "Species ";
inline constexpr std::string_view kConditions = "COND";
inline constexpr std::string_view kHeatTransfer = "HEATTRAN";
inline constexpr std::string_view kMultizone = "MULTIZON";
inline constexpr std::string_view kEngine = "ENGINESIMULATION";
inline constexpr std::string_view kTableRanges = "Tabu";
inline constexpr std::string_view kFuelStream = "FUEL";
inline constexpr std::string_view kMixingPoint = "MIXP";
inline constexpr std::string_view kAdditionalPoint = "CHAR";
inline constexpr std::string_view kEnd = "END";

// The marks of a comment line of an input text, in its first four columns:
// remcom leaves such a line out of every copy, and a reader that meets one
// passes over it (the mechanism reader lists a "****" line).
inline constexpr std::string_view kCommentStars = "****";
inline constexpr std::string_view kCommentDashes = "----";
// True when the first four columns of `line` are one of the two marks.
constexpr bool comment_line(std::string_view line) {
  return line.substr(0, 4) == kCommentStars || line.substr(0, 4) == kCommentDashes;
}

// The formats the readers take a line of the configuration with, each
// named once here: a whole line (a line kind then takes its fields from
// it); the first four columns, where the readers of the vector blocks and
// of the manifold limits look for their heading and END; the first of four
// and of eighteen words of four columns, where the composition and Tabu
// readers and the reader of the reaction vectors look for theirs; and the
// nine words of eight columns of the options heading and its COMMENT lines;
// and the first twenty columns, where block_opened_by finds any heading.
inline constexpr std::string_view kLine = "(A80)";
inline constexpr std::string_view kHeadingColumns = "(A20)";
inline constexpr std::string_view kFirstWord = "(A4)";
inline constexpr std::string_view kFirstOfFourWords = "(4A4)";
inline constexpr std::string_view kFirstOfEighteenWords = "(18A4)";
inline constexpr std::string_view kOptionsWords = "(9A8)";
// The last column of a line as kLine reads it (80): text after it is not
// read, and the messages that name the columns up to the end of a line take
// the column from here.
int last_column();

// Manifold vector blocks: each heading in its accepted spellings.
inline constexpr std::array<std::string_view, 2> kParametrization = {"Parametrization     ", "Parametrization     "};
inline constexpr std::array<std::string_view, 2> kLimits = {"Limiting values     ", "Limiting values     "};
inline constexpr std::array<std::string_view, 2> kUpdateLimits = {"Update Limits       ", "UpLimits            "};

// Reduced-mechanism lists.
inline constexpr std::array<std::string_view, 3> kQuasiSteady = {"QUAS", "quas", "Quas"};
inline constexpr std::array<std::string_view, 3> kZeroRate = {"ZERO", "zero", "Zero"};
inline constexpr std::array<std::string_view, 3> kPartialEquilibrium = {"PART", "part", "Part"};

// Control keys of a conditions block, matched on their first four
// characters; "@@@@" holds a place that no line can give.
inline constexpr std::array<std::string_view, 9> kConditionControls = {"TEND", "NT  ", "ATOL", "RTOL", "STEP",
                                                                         "TSTA", "@@@@", "ATOS", "RTOS"};
// Points and state items of a conditions block (four characters compared):
// volume, pressure and temperature points, initial enthalpy, and the prefix
// of an element fraction (option State), followed by the element symbol.
inline constexpr std::array<std::string_view, 5> kConditionItems = {"V   ", "P   ", "T   ", "H(T0", "ELE."};

// Wall block HEATTRANS (eight characters compared).
inline constexpr std::array<std::string_view, 4> kHeatTransferItems = {"S/V     ", "TSURR   ", "CHT1    ",
                                                                         "CHT2    "};

// Zone block MULTIZONE (eight characters compared).
inline constexpr std::array<std::string_view, 7> kZoneItems = {"REACTOR ", "V%      ", "M%      ", "T       ",
                                                                 "LAMBDA  ", "CHT     ", "MIXING  "};

// Range items of the Tabu block (four characters compared).
inline constexpr std::array<std::string_view, 5> kTableRangeItems = {"RHO ", "P   ", "H(T0", "CHI ", "XI  "};

// State items of the FUEL, MIXP and CHAR composition blocks (four
// characters compared); any other name is a species.
inline constexpr std::array<std::string_view, 5> kCompositionItems = {"P   ", "RHO ", "T   ", "H(T0", "PHI "};

// ---- The structure of the configuration ----------------------------------------
//
// Every block of fort.2 is described here once: its heading words, how many
// characters of a heading are compared (without regard to case), how often
// the block may stand in the file, the order it needs among its group, what
// a blank line inside it means, and its keys with how often each may be
// given.  The structure check of the whole file (outside.cpp), the key-once
// check of the readers (once.cpp) and the readers' search for their heading
// take the blocks from this table; a heading that is not in it is no block.

// How often a block may stand in the configuration.
enum class Often {
  once,          // at most once
  per_data_set,  // once per data set: the n-th block goes with the n-th CONDITIONS block
  any,           // any number (each block is one more stream or data set)
};

// How often a key may be given in its block.
enum class KeyOften {
  once,  // a second line of the key is refused with both lines
  many,  // every line counts (profile points, zones)
};

struct Key {
  std::string_view word;  // as compared (padded to `compare` characters)
  int compare = 4;        // characters compared, without regard to case
  KeyOften often = KeyOften::once;
  int engine_mode = 0;    // ENGINESIMULATION: the least engine mode (option Engine) that reads the key
  // The fields of its line that the key's reader reads: the value, and with
  // `second` the second number field of the line kind too (the time of a
  // point, the upper bound of a range); a line kind's field that the key
  // does not read is refused when written (linekind.h).
  bool second = false;
  // The line kind of the key's lines, when it is not the block's (the
  // REACTOR line of a zone).
  KindOf kind = nullptr;
};

// Whether the lines of a block are looked at after an earlier refused
// number line of another block (refused_config.h): the blocks that the run
// reads after the manifold blocks.
enum class Later {
  no,           // not looked at
  always,       // every run reads the block
  with_option,  // the run reads the block when its option (Block::read_by) is above 0
};

// What a run makes of a block whose option is not set, when the block
// stands in the configuration all the same: no reader looks at it.
enum class Unread {
  refused,  // refused (the message and the abnormal end): the block asks for what the run would not do
  named,    // named in the listing, and the run goes on without it
};

// The option whose reader reads a block.  A block of no option is read by
// every run; a block of an option that is not set is refused or named, as
// `unread` says, by every_block_is_read (outside.h), with `without`, what the
// run would lack, in the message.
struct ReadBy {
  diviva::opt::Number option = {};  // none (0): every run reads the block
  std::string_view option_name = {};  // the option as the messages name it
  Unread unread = Unread::refused;
  std::string_view without = {};
};

struct Block {
  std::string_view name;                      // the block in messages
  std::span<const std::string_view> headings;  // the words that open it
  int compare = 4;                            // characters of a heading compared, without regard to case
  Often often = Often::once;
  int group = 0, rank = 0;  // blocks of one group (not 0) stand in the order of rising rank
  bool items = false;       // key = value lines: a blank line inside the block means nothing and is refused
  std::span<const Key> keys = {};
  // The line kind its reader reads its lines with (nullptr: none of the
  // configuration's kinds; kinds::all() of linekind.h is made from these),
  // and the format of its reader's message about a line (two texts: where,
  // and the fault).
  KindOf kind = nullptr;
  std::string_view message = {};
  // Whether its lines are looked at after an earlier refused line (with
  // Later::with_option when the option of `read_by` is set).
  Later later = Later::no;
  // The option that makes the run read the block (none: every run).
  ReadBy read_by = {};
};

// The formats of the readers' messages about a line: a new page (the
// CONDITIONS block and the blocks read by read_item_line), the blocks that
// end the run at once, the manifold vector blocks.
inline constexpr std::string_view kMessagePage = "(1H1,5X,A,/,6X,A)";
inline constexpr std::string_view kMessageNow = "(6X,A,/,6X,A)";
inline constexpr std::string_view kMessageVector = "('0',5X,A,/,6X,A)";

namespace structure {

inline constexpr std::array<std::string_view, 1> kOptionsHeading = {"OPTIONS"};
inline constexpr std::array<std::string_view, 1> kSpeciesHeading = {kSpecies};
inline constexpr std::array<std::string_view, 1> kConditionsHeading = {"CONDITIONS"};
inline constexpr std::array<std::string_view, 1> kHeatHeading = {"HEATTRANS"};
inline constexpr std::array<std::string_view, 1> kZoneHeading = {"MULTIZONE"};
inline constexpr std::array<std::string_view, 1> kEngineHeading = {kEngine};
inline constexpr std::array<std::string_view, 1> kTableHeading = {kTableRanges};
inline constexpr std::array<std::string_view, 1> kFuelHeading = {kFuelStream};
inline constexpr std::array<std::string_view, 1> kMixingHeading = {kMixingPoint};
inline constexpr std::array<std::string_view, 1> kAdditionalHeading = {kAdditionalPoint};
inline constexpr std::array<std::string_view, 1> kParametrizationHeading = {kParametrization[0]};
inline constexpr std::array<std::string_view, 1> kLimitsHeading = {kLimits[0]};
inline constexpr std::array<std::string_view, 2> kUpdateLimitsHeadings = kUpdateLimits;
inline constexpr std::array<std::string_view, 1> kQuasiSteadyHeading = {kQuasiSteady[0]};
inline constexpr std::array<std::string_view, 1> kZeroRateHeading = {kZeroRate[0]};
inline constexpr std::array<std::string_view, 1> kPartialHeading = {kPartialEquilibrium[0]};
inline constexpr std::array<std::string_view, 1> kCollisionHeading = {"COLL"};

// The keys of a block made from its words (the readers' key tables above):
// each compared on `compare` characters, given as `often` says.
template <std::size_t N>
constexpr std::array<Key, N> keys_of(const std::array<std::string_view, N>& words, int compare,
                                     KeyOften often = KeyOften::once, bool second = false) {
  std::array<Key, N> out{};
  for (std::size_t k = 0; k < N; ++k) out[k] = Key{words[k], compare, often, 0, second};
  return out;
}

// The conditions block: the control keys (the place no line can give left
// out), the initial enthalpy, the points of V, P and T (a profile: many,
// each with its time) and the element fractions.
constexpr std::array<Key, 13> condition_keys() {
  std::array<Key, 13> out{};
  std::size_t n = 0;
  for (std::string_view w : kConditionControls)
    if (w != "@@@@") out[n++] = Key{w};
  out[n++] = Key{kConditionItems[3]};
  for (std::size_t k = 0; k < 3; ++k) out[n++] = Key{kConditionItems[k], 4, KeyOften::many, 0, true};
  out[n++] = Key{kConditionItems[4]};
  return out;
}
inline constexpr std::array<Key, 13> kConditionKeys = condition_keys();
inline constexpr std::array<Key, 4> kHeatKeys = keys_of(kHeatTransferItems, 8);
// The items of a zone are given once per zone; REACTOR begins the next zone
// and gives its number on a line of its own kind.
constexpr std::array<Key, 7> zone_keys() {
  std::array<Key, 7> out = keys_of(kZoneItems, 8, KeyOften::many);
  out[0].kind = &kinds::zone_number;
  return out;
}
inline constexpr std::array<Key, 7> kZoneKeys = zone_keys();
// The keys of the engine block ENGINESIMULATION, seventeen characters
// compared (its heading is kEngine, compared as the block table says), with
// the least engine mode that reads each: 1 the cylinder, 2 also the fresh
// charge from FUEL, LAMBDA and RON, 3 also the retained exhaust gas.
// FOUR-STROKE may stand on any number of lines (it is skipped).  The reader
// finds a key and its value by its word, not by its place here.
inline constexpr std::array<Key, 13> kEngineKeys = {{{"FOUR-STROKE      ", 17, KeyOften::many, 1},
                                                     {"DISPLACEMENT     ", 17, KeyOften::once, 1},
                                                     {"COMPRESSION-RATIO", 17, KeyOften::once, 1},
                                                     {"CONNECTING-ROD   ", 17, KeyOften::once, 1},
                                                     {"BORE             ", 17, KeyOften::once, 1},
                                                     {"STROKE           ", 17, KeyOften::once, 1},
                                                     {"ENGINE-SPEED     ", 17, KeyOften::once, 1},
                                                     {"COMPUTATION-START", 17, KeyOften::once, 1},
                                                     {"COMPUTATION-END  ", 17, KeyOften::once, 1},
                                                     {"LAMBDA           ", 17, KeyOften::once, 2},
                                                     {"FUEL             ", 17, KeyOften::once, 2},
                                                     {"RON              ", 17, KeyOften::once, 2},
                                                     {"EGR-RETAINMENT   ", 17, KeyOften::once, 3}}};
// A range of the table runs from its value to its second value.
inline constexpr std::array<Key, 5> kTableKeys = keys_of(kTableRangeItems, 4, KeyOften::once, true);
inline constexpr std::array<Key, 5> kCompositionKeys = keys_of(kCompositionItems, 4);

}  // namespace structure

// The readers behind the options: a zone or an engine block without its
// option asks for a model the run would not have; the blocks of the
// manifold set-up and the reduced mechanism without option State ask for a
// set-up the run would not make.  The front end writes none of these blocks,
// so such a block is the user's, and refused.  The front end writes the
// HEATTRANS block and keeps it when option Wall is switched off again: it is
// named, and the run goes on without wall heat transfer.
inline constexpr ReadBy kByWall = {diviva::opt::kWall, "Wall", Unread::named, "no heat crosses the wall"};
inline constexpr ReadBy kByMulzon = {diviva::opt::kMulzon, "Mulzon", Unread::refused, "the run would have one zone"};
inline constexpr ReadBy kByEngine = {diviva::opt::kEngine, "Engine", Unread::refused, "the run would have no engine"};
inline constexpr ReadBy kByState = {diviva::opt::kState, "State", Unread::refused,
                                    "the run would make no manifold set-up and keep the whole mechanism"};

// The blocks of the configuration, in no particular order.  The manifold
// vector blocks are searched for forward, each after the END line of the one
// before it: group 1 in the order of its ranks.
inline constexpr std::array<Block, 17> kBlocks = {{
    {"OPTIONS", structure::kOptionsHeading, 4, Often::once, 0, 0, false, {}, &kinds::options},
    {"SPECIES", structure::kSpeciesHeading, 4, Often::once, 0, 0, false, {}, &kinds::species_list},
    {"CONDITIONS", structure::kConditionsHeading, 4, Often::any, 0, 0, true, structure::kConditionKeys,
     &kinds::conditions, kMessagePage, Later::always},
    {"HEATTRANS", structure::kHeatHeading, 4, Often::per_data_set, 0, 0, true, structure::kHeatKeys, &kinds::item,
     kMessageNow, Later::with_option, kByWall},
    {"MULTIZONE", structure::kZoneHeading, 6, Often::per_data_set, 0, 0, true, structure::kZoneKeys, &kinds::item,
     kMessageNow, Later::no, kByMulzon},
    {"ENGINESIMULATION", structure::kEngineHeading, 16, Often::per_data_set, 0, 0, true, structure::kEngineKeys,
     &kinds::engine, kMessageNow, Later::with_option, kByEngine},
    {"Tabu", structure::kTableHeading, 4, Often::once, 0, 0, true, structure::kTableKeys, &kinds::item_pair,
     kMessagePage, Later::no, kByState},
    {"FUEL", structure::kFuelHeading, 4, Often::any, 0, 0, true, structure::kCompositionKeys, &kinds::item_pair,
     kMessagePage, Later::no, kByState},
    {"MIXP", structure::kMixingHeading, 4, Often::once, 0, 0, true, structure::kCompositionKeys, &kinds::item_pair,
     kMessagePage, Later::no, kByState},
    {"CHAR", structure::kAdditionalHeading, 4, Often::once, 0, 0, true, structure::kCompositionKeys, &kinds::item_pair,
     kMessagePage, Later::no, kByState},
    {"Parametrization", structure::kParametrizationHeading, 4, Often::once, 1, 1, false, {}, &kinds::vector,
     kMessageVector, Later::no, kByState},
    {"Limiting values", structure::kLimitsHeading, 4, Often::once, 1, 2, false, {}, &kinds::vector, kMessageVector,
     Later::no, kByState},
    {"Update Limits", structure::kUpdateLimitsHeadings, 4, Often::once, 1, 3, false, {}, &kinds::vector,
     kMessageVector, Later::no, kByState},
    {"QUAS", structure::kQuasiSteadyHeading, 4, Often::once, 0, 0, false, {}, &kinds::species_list, {}, Later::no,
     kByState},
    {"ZERO", structure::kZeroRateHeading, 4, Often::once, 0, 0, false, {}, &kinds::species_list, {}, Later::no,
     kByState},
    {"PART", structure::kPartialHeading, 4, Often::once, 0, 0, false, {}, &kinds::reaction_terms, {}, Later::no,
     kByState},
    {"COLL", structure::kCollisionHeading, 4, Often::once},
}};

// The block that `line` opens (its first characters are one of the block's
// headings), or nullptr.
const Block* block_opened_by(std::string_view line);
// The same among the blocks of `blocks`.
const Block* block_opened_by(std::string_view line, std::span<const Block> blocks);
// True when `line` opens the block that the heading word `heading` opens
// (for the readers that take their heading words as arguments).
bool opens(std::string_view line, std::string_view heading);
// True when `line` ends a block: END in its first columns, case ignored,
// compared as every reader compares it (three characters).
bool ends_block(std::string_view line);
// The block of that name in kBlocks (a name not in it is a fault of the
// program: it ends with a message on standard error).
const Block& block_named(std::string_view name);
// The key of `block` that `item` names, or nullptr.
const Key* key_of(const Block& block, std::string_view item);
// The keys of `block` as a message lists them, in the order of the table
// and without their padding: "S/V, TSURR, CHT1" with `last` (" and ")
// before the last one ("S/V, TSURR, CHT1 and CHT2").
std::string keys_listed(const Block& block, std::string_view last = ", ");

}  // namespace keywords
}  // namespace qelpre
