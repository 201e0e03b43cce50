#pragma once
// The words the configuration reader knows: block headings and the item
// keywords of every block, as the readers compare them (padded to the width
// they compare; a reader may compare only the first characters, see the
// reader).  The readers take their words from these tables, and the user's
// guide is checked against them, so a word added here is a word documented.

#include <array>
#include <string_view>

namespace qelpre::keywords {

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

// Engine block ENGINESIMULATION (seventeen characters compared); the table
// of the reader holds these in its first fourteen places.
inline constexpr std::array<std::string_view, 14> kEngineItems = {
    "ENGINESIMULATION ", "FOUR-STROKE      ", "DISPLACEMENT     ", "COMPRESSION-RATIO", "CONNECTING-ROD   ",
    "BORE             ", "STROKE           ", "ENGINE-SPEED     ", "COMPUTATION-START", "COMPUTATION-END  ",
    "LAMBDA           ", "FUEL             ", "RON              ", "EGR-RETAINMENT   "};

// Range items of the Tabu block (four characters compared).
inline constexpr std::array<std::string_view, 5> kTableRangeItems = {"RHO ", "P   ", "H(T0", "CHI ", "XI  "};

// State items of the FUEL, MIXP and CHAR composition blocks (four
// characters compared); any other name is a species.
inline constexpr std::array<std::string_view, 5> kCompositionItems = {"P   ", "RHO ", "T   ", "H(T0", "PHI "};

}  // namespace qelpre::keywords
