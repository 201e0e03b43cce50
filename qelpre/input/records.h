#pragma once
// The units of the input files, and the end of the run: the units of the
// listing and of the comment-free copies, the messages of an end of file
// and of an unreadable record of a file of its own, and the single
// fatal-end routine that every step ends the run with (reading one record
// of the configuration from its walk, and its end or unreadable record:
// configlines.h).  The reading layer stands on this file; the steps of
// qelpre/ see it through qelpre.h.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "diviva/util/util.h"

namespace qelpre {

// Keyword comparison: the first n characters, case ignored.
using diviva::equsym;

// Blank-pads or cuts a text to n characters (CHARACTER*n assignment).
inline std::string fixlen(std::string_view s, std::size_t n) { return diviva::fortio::padded(s, n); }

// ---- Units --------------------------------------------------------------------
inline constexpr int NFILE6 = 6;   // listing
inline constexpr int NFILE3 = 3;   // problem file fort.3
inline constexpr int NUCONF = 10;  // comment-free copy of fort.2
inline constexpr int NUMECH = 11;  // comment-free copy of fort.4
inline constexpr int NUTHER = 12;  // comment-free copy of fort.9
inline constexpr int NUTRAN = 1;   // transport database fort.1

// ---- Fatal end ------------------------------------------------------------------
// Writes the three "Anormal End" lines to the listing and ends the program
// with a non-zero exit status.  Records already written to fort.3 stay.
[[noreturn]] void anormal_end();

// The report of a file that cannot be written (installed as the record
// layer's write-failure handler): names the file and the reason, then ends
// as anormal_end().
[[noreturn]] void write_failure(const diviva::fortio::WriteFailure& f);

// Writes one message record to the listing, then ends as anormal_end().
[[noreturn]] void fatal(std::string_view format, std::initializer_list<diviva::fortio::OutArg> items = {});

// The messages of an input file that ends before its reader is done and of
// a record that cannot be read (items: unit, file name; the unreadable one
// also the record layer's reason), for a configuration file of its own.
inline constexpr std::string_view kEndOfFileMessage =
    "(1H0,5X,'ERROR - Unexpected end of file on unit ',I3,' (',A,')')";
inline constexpr std::string_view kUnreadableMessage =
    "(1H0,5X,'ERROR - Unreadable input on unit ',I3,' (',A,'): ',A)";

}  // namespace qelpre
