#pragma once
// Every line of an input text as its readers take it: the block it stands
// in, what it is there, and the kind of line its reader reads it with.
//
// The description is made by the same decisions the readers take before
// they read a line: for the configuration the walk and the block table
// (config_place of outside.h, kinds::reading of linekind.h), for the
// mechanism text the places of its records that the order check of the
// text finds (mechanism_order of mechorder.h), the decisions of mechio.h
// that the mechanism, COLL and COMP steps take (continuation lines, the
// two-line form, STIC, the TROE line of the COLL block) and the names of
// the kinds they read the lines with (mechkinds.h), for the data files
// the kind of every record that their readers read it with
// (data::thermo_line_kinds, data::transport_line_kinds of input/datacols.h,
// exhaust_records and fraction_records of engine_records.h).  A test
// helper prints it for
// the checks that change input lines (tests/qelpre/mutations), so that
// those checks change a line as the kind that reads it allows.

#include <string>
#include <vector>

namespace qelpre {

class ConfigWalk;  // walk.h
struct TextWalk;   // walk.h

// One line of the text the user wrote (comment lines that the comment-free
// copy drops included).
struct LineOf {
  int line = 0;       // from 1
  std::string block;  // the block it stands in ("CONDITIONS", "MECHANISM", "COLL"); "-" outside every block
  // What the line is: "heading", "end", "item" (a line of the block that a
  // line kind reads), "mark" (a line of the block that no line kind reads:
  // STIC, MAXI, TROE), "comment" (dropped by
  // the copy, or a COMMENT line), "title" (the lines before the mechanism
  // heading, copied to the listing), "blank", "stray" (text that no reader
  // takes: the run refuses it).
  std::string role;
  std::string kind;  // the name of the line kind that reads it (kinds::all(), the mechanism's kinds); "-" for none
};

// The configuration as its walk holds it (a comment-free copy that remcom
// made, walk.h): every line of the text it was made from.  The copy does not
// tell how many comment lines followed its last record: `text_lines`, the
// lines of that text, when given, describes those as well.
std::vector<LineOf> config_lines(const ConfigWalk& config, int text_lines = 0);

// The mechanism text as remcom copied it without its comment lines (the
// copy it hands back): every line of the text it was made from (`text_lines` as above).  The
// kinds are the names of the kinds of mech::all_kinds() that the readers
// read each line with: "reaction" (also the second line of the two-line
// form), "sticking" (the reaction after STIC), "two_line_first" (the
// species of the two-line form), "vt", "fall_off_1", "fall_off_2",
// "special", "third_bodies", "efficiencies", "complex_count", "complex_1"
// and "complex_2".
std::vector<LineOf> mechanism_lines(const TextWalk& copy, int text_lines = 0);

// The data files, each outside every block ("-").  A line that a kind
// reads is an "item" with the name of its kind; the others are "comment"
// (dropped by the copy), "blank", "heading" and "end" (the header and the
// end record of fort.32) or "stray" (a line after fort.32's end record or
// after the shares of fort.33).
//
// The thermodynamic data as remcom copied fort.9 without its comment lines
// (`text_lines` as above): the kinds "thermo_first",
// "thermo_five" and "thermo_four"; a blank line is read by none.
std::vector<LineOf> thermo_lines(const TextWalk& copy, int text_lines = 0);
// The transport data on `unit`, read as it stands: every line "transport".
std::vector<LineOf> transport_lines(int unit, int text_lines = 0);
// The exhaust file on `unit`, read as it stands: the header, the records of
// a label and its value ("exhaust"), blank lines, the end record and what
// follows it.
std::vector<LineOf> exhaust_lines(int unit, int text_lines = 0);
// The zone-fraction file on `unit`, read as it stands: the zone count
// ("zone_count"), the shares it announces ("zone_share"), the lines after
// them.
std::vector<LineOf> fraction_lines(int unit, int text_lines = 0);

}  // namespace qelpre
