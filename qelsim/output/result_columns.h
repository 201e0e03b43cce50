#pragma once
// The columns of the result table fort.29 that come before the species, one
// list per block layout.  Every writer of the table (the block written while
// a single-zone data set runs, its end-of-trajectory output, the multi-zone
// averages), the trajectory plot file fort.28 with the same columns, and the
// ignition-delay evaluation that reads a row back take the columns from here.
//
// To add a column: a new entry before the count of its layout, its title in
// the title list, and its value where the rows are formed (result_lead for a
// single-zone row, average_row in mulout.cpp for the averages).

#include <array>
#include <string>

namespace qelsim {

// ---- Single-zone block ('>DATA'): then the NEQ state components -----------------

enum ResultColumn : int {
  kColumnIndependent = 0,  // time (s); in the detonation model the distance behind the shock (m)
  kColumnTemperature,      // temperature (K)
  kColumnThird,            // total concentration (mol/m^3), or with mass fractions the specific enthalpy (J/kg)
  kColumnPressure,         // pressure (bar)
  kResultLeadColumns       // the number of these columns
};

// Values of those columns at one output point, in column order.
using ResultLead = std::array<double, kResultLeadColumns>;
inline ResultLead result_lead(double independent, double temperature, double third, double pressure) {
  ResultLead v{};
  v[kColumnIndependent] = independent;
  v[kColumnTemperature] = temperature;
  v[kColumnThird] = third;
  v[kColumnPressure] = pressure;
  return v;
}

// Their titles (8 characters each): the independent variable's, then "  T(K)  ",
// the third column's title THIRD (of the species quantity) and " P(BAR) ".
std::array<std::string, kResultLeadColumns> result_lead_titles(const std::string& third);

// ---- Zone averages of the multi-zone model ('%>DATA', and its fort.28) -----------

enum AverageColumn : int {
  kAverageTime = 0,       // time (s)
  kAverageTemperature,    // mass-weighted temperature (K)
  kAverageConcentration,  // total concentration (mol/m^3)
  kAveragePressure,       // pressure of zone 1 (bar)
  kAverageVolume,         // sum of the zone volumes (m^3)
  kAverageEnthalpy,       // mass-weighted specific enthalpy (J/kg)
  kAverageLeadColumns     // the number of these columns
};

inline const std::array<std::string, kAverageLeadColumns> kAverageLeadTitles = {"  t(s)  ", "  T(K)  ", "   c    ",
                                                                                " P(BAR) ", " V(m^3) ", "h(J/kg) "};

}  // namespace qelsim
