#pragma once
// Conditions step: one data set of the problem file per conditions block of
// the configuration, with the wall and zone records its options ask for.

#include <initializer_list>
#include <string>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "qelpre/steps.h"

namespace qelpre {

struct Run;

// Reading position of the configuration copy as seen by the conditions step
// and the block readers it calls: the number of records read since the last
// config_rewind.  Every record the conditions step and its block readers
// read goes through config_read (single-record formats only), so that a
// search that would come back to a block already turned into a data set is
// recognised.
void config_rewind(int unit);
// Reads one record; an unreadable record ends the run (fatal), end of file
// comes back as IoStat::end.
diviva::fortio::IoStat config_read(int unit, std::string_view format,
                                   std::initializer_list<diviva::fortio::InArg> items = {});
int config_position();
// From the top of the configuration copy, the first line after record
// `after` whose first n characters are `key` (any case): true with the
// reading position right after it, false at the end of the file.
bool config_find(int unit, int n, std::string_view key, int after = 0);
// The record last read from the configuration copy, as written (without its
// trailing blanks); the reading position stays where it was.
std::string config_last_line(int unit);
// The message for a value that its quantity cannot take: the block, the
// line as written, the rule the value breaks and the value with its unit,
// e.g. ERROR - CONDITIONS block, line "P       =  -1.0": the pressure must be
// positive (read -1.000E+00 bar).
std::string refused_value(std::string_view block, const std::string& line, std::string_view rule, double value,
                          std::string_view unit);
// Half a unit of the last digit of a number as written in a numeric field
// (`field`, the columns of the field): the most by which the value meant
// can differ from the value read.  `implied` is the count of implied
// decimals of the edit descriptor (2 for E10.2, 6 for 1PE14.6) for a number
// without a decimal point; `scaled` (a 1P descriptor) divides a number
// without an exponent by 10.  0 for a field that holds no plain number.
double rounding_of_written(std::string_view field, int implied, bool scaled);

// Conditions step on the species, elements, options (nopt) and State flag
// (elemen) of the run.  Arrays: value(9), xu(ns), tu, p, psi, vu (npomax
// each), tim(3, npomax), xprint(ns), nprint(ns), elfr(ne).  lgoon is false
// after an error (message written).
//
// Every conditions block of the configuration makes a data set, in the
// order of the file.  The wall, zone and engine blocks go with the data sets
// by number: with as many blocks of a kind as conditions blocks the n-th
// block belongs to the n-th data set, wherever it stands; a single block of
// a kind serves every data set; any other count is refused before the first
// data set is written.
void hoicon(const Run& run, int nuinp, int nfile6, int nfile3, int& nelel, double* elfr, double* value, double* xu,
            double* tu, double* p, double* psi, double* vu, double* tim, double* xprint, std::string* nprint,
            int npomax, int nzomax, bool& lgoon);

// HEATTRANS block: temperature of the surroundings, surface-to-volume ratio
// and the two heat-transfer constants.  The block read is the first one
// after record `after` of the configuration copy (the conditions step
// passes the record before the heading of the data set's own block).
// Errors, among them a value the wall cannot have, end the run.
void walcon(int nfile6, int nuinp, double& tsurr, double& sv, double& cht1, double& cht2, int after = 0);

// Zone data of one conditions block: the defaults of every zone (one zone at
// least with option Wall), the MULTIZON block with option Mulzon, the zones'
// fresh charges and retained exhaust gas with the engine options.  Errors end
// the run.  Arrays: tz, vz, lamz, egrz (nzmax), alpha (nzmax + 1),
// xz(nzmax, ns), xegr(ns) (exhaust mass fractions).  The MULTIZON block read
// is the first one after record `after` of the configuration copy (the
// conditions step passes the record before the heading of the data set's
// own block).
void mulcon(int nuinp, int nfile6, const int* nopt, const std::string* names, int ns, int& nz, int nzmax,
            const double* xmw, double cht1, double cht2, const double* tu, const double* vu, const double* xu,
            double* tz, double* vz, double* xz, double* lamz, double* alpha, double* egrz, int negr, const double* xegr,
            double tegr, const Thermo& thermo, int after);

// Zone records of the problem file.
void mulout(int nz, int ns, const int* nopt, int nzmax, const double* tz, const double* vz, const double* xz,
            const double* lamz, const double* alpha, int nfile3);

// Zone listing (in place of the composition and profile lines).
void mulou2(int nz, int ns, const std::string* names, int nzmax, const double* xz, const double* p,
            const double* vu, const double* vz, const double* tz, int nfile6, const double* lamz,
            const double* alpha, const double* egrz, const int* nopt, int np, int nv, const double* tim);

}  // namespace qelpre
