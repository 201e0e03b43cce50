#pragma once
// Inputs of the engine and multi-zone tests: air and the two reference fuels
// (heat-capacity records made up for the tests, with the real element
// composition so that the molar masses are right), and runs of the built
// preprocessor with a given standard input.

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"

namespace qelpretest {

// The lines of several pieces of a configuration, one after the other.
inline std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Constant heat capacity cp/R = a1 over both ranges, enthalpy offset a6.
inline Thermo constant_cp(const std::string& name, const std::string& elements, const std::string& a1,
                          const std::string& a6) {
  const std::string z = " 0.00000000E+00";
  return {name, elements, "    300.000  5000.000 1000.00", a1 + z + z + z + z, a6 + z + a1 + z + z, z + z + a6 + z};
}
inline Thermo ic8h18() { return constant_cp("IC8H18", "C   8H  18", " 2.00000000E+01", "-3.00000000E+04"); }
inline Thermo nc7h16() { return constant_cp("NC7H16", "C   7H  16", " 1.80000000E+01", "-2.50000000E+04"); }

// Runs the built preprocessor with the text `input` on standard input.
inline ProgramRun run_qelpre_with_input(const std::string& input) {
  write_file("stdin.txt", input);
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  ProgramRun r;
  r.status = qelkin::testing::spawn_program(exe, "stdin.txt", "listing.txt", "stderr.txt");
  r.listing = read_file("listing.txt");
  return r;
}

// A configuration: options, species, extra blocks, one conditions block.
struct EngineInputs {
  std::string options = "TSO      /";
  std::string species = "O2      ,N2      ,IC8H18  ,NC7H16  ,H2O     ,";
  std::vector<std::string> blocks;  // lines after the conditions block (engine, zone, wall blocks)
  std::vector<std::string> conditions = {"TEND    =    1.0E-3 ", "NT      =       10. ", "T       =      400. ",
                                         "P       =        1. ", "V       =       1.0 "};
  std::string config() const {
    std::string t = "OPTIONS\n" + options + "\nEND\nSPECIES\n" + species + "\nEND\n";
    t += "CONDITIONS\n";
    for (const auto& l : conditions) t += l + "\n";
    t += "END\n";
    for (const auto& l : blocks) t += l + "\n";
    return t;
  }
  void write() const {
    write_file("fort.2", config());
    write_file("fort.4", empty_mechanism());
    write_file("fort.9", thermo_text({o2(), n2(), ic8h18(), nc7h16(), h2o()}));
  }
};

// Engine block lines: keyword in columns 1-17, value in columns 19-32.
inline std::string engine_line(const std::string& key, const std::string& value) {
  std::string k = key;
  k.resize(17, ' ');
  std::string v = value;
  if (v.size() < 14) v = std::string(14 - v.size(), ' ') + v;
  return k + " " + v;
}

inline std::vector<std::string> engine_block(int mode) {
  std::vector<std::string> b = {"ENGINESIMULATION",
                                engine_line("FOUR-STROKE", "1."),
                                engine_line("DISPLACEMENT", "4.5239E-04"),  // pi/4 BORE^2 STROKE
                                engine_line("COMPRESSION-RATIO", "1.0E+01"),
                                engine_line("CONNECTING-ROD", "1.4E-01"),
                                engine_line("BORE", "8.0E-02"),
                                engine_line("STROKE", "9.0E-02"),
                                engine_line("ENGINE-SPEED", "2.0E+03"),
                                engine_line("COMPUTATION-START", "-1.8E+02"),
                                engine_line("COMPUTATION-END", "6.0E+01")};
  if (mode >= 2) {
    b.push_back(engine_line("LAMBDA", "1.0E+00"));
    b.push_back(engine_line("FUEL", "1.0E+00"));
    b.push_back(engine_line("RON", "9.0E+01"));
  }
  if (mode >= 3) b.push_back(engine_line("EGR-RETAINMENT", "2.0E-01"));
  b.push_back("END");
  return b;
}

}  // namespace qelpretest
