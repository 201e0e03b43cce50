#pragma once
// The preprocessor's own steps (the comment-free copies are in input/copy.h): the option block,
// the species and element steps, the thermodynamic data and its evaluation
// routines, the per-species thermodynamic records and the species flags.
// Two-dimensional arrays are column-major with the leading dimensions of the
// run's arrays (qelpre.h): HCPL(7, .), HCPH(7, .), HINF(3, .), SELE(4, .),
// NELE(4, .), NCOMPE(NSMAX, NEMAX), XE(NSMAX, NEMAX).

#include <array>
#include <string>
#include <vector>
#include <string_view>
#include <vector>

#include "qelpre/input/copy.h"
#include "qelpre/input/keywords.h"

namespace qelpre {

struct TextWalk;

// The NASA data of the species as the steps read them: the low- and
// high-temperature coefficient sets HCPL(7, .) and HCPH(7, .) (times RGAS)
// and the limits HINF(3, .) (lower limit - 20 K, switch temperature, upper
// limit), species i in column i.  A view: the arrays belong to the caller
// (the run's arrays, Run::thermo()).
struct Thermo {
  const double* hcpl = nullptr;
  const double* hcph = nullptr;
  const double* hinf = nullptr;
};


// The option-name table (kOptionNames) is part of the reading layer:
// qelpre/input/keywords.h.
// A value of option Wall that a run takes: 0 or a heat-transfer law that
// qelsim computes (the reserved code, which qelsim ends with NOT IMPLEMENTED
// YET, is none).
bool wall_law_runs(int code);

// Where an option is set: its line of the OPTIONS block (file and line
// number, the line as written) and the columns of its value ("columns
// 27-29"); line 0 for an option that no line sets.
struct OptionLine {
  std::string file;
  int line = 0;
  std::string written;
  std::string columns;
};

// The two lines of the listing that name where an option is set, and what
// its value does there (`says`, after "the value in columns 27-29 "):
//   OPTIONS block, line 11 of fort.2: "TIGN   99/LSEN    1/"
//   the value in columns 17-19 <says>
// Nothing for an option that no line sets.
void write_option_line(int nfile6, const OptionLine& at, const std::string& says);

// Option block: fills nopt(1..numopt), lists the options that are set and
// writes the two " OPTIONS :" records.  With `lines`, where each option is
// set (numopt entries, in option order), for the messages of later steps.
void genopt(int numopt, ConfigWalk& config, int nfile6, int nfile3, const std::string* ntopt, int* nopt, bool& lgoon,
            std::vector<OptionLine>* lines = nullptr);

// Where a species of the SPECIES block is written: the line of fort.2, the
// columns of its name field and the field as written.
struct SpeciesPlace {
  std::string file;
  int line = 0;
  int first = 0, last = 0;
  std::string written;
};

// The line of the listing that names where a species is written:
//   SPECIES block, line 15 of fort.2, columns 19-26: "AR"
void write_species_place(int nfile6, const SpeciesPlace& place);
// Where a run holds at most MOST species: the place of the first beyond
// them (when PLACES has it) and what to write, "… write at most MOST species
// " followed by FOR_WHAT.
void write_first_species_beyond(int nfile6, const std::vector<SpeciesPlace>& places, int most,
                                const std::string& for_what);

// Species block: names and flags; ierr 0 on success, 1 on failure.  With
// `places`, the place of every species in species order.
void gensym(std::string_view head, ConfigWalk& config, int nfile6, int& ns, int nsmax, std::string* nsymb, int* ifsp,
            int& ierr, std::vector<SpeciesPlace>* places = nullptr);

// Elements present in the species, composition, molar masses, element mass
// fractions.
// `records`, when given: per species, where its record of fort.9 begins
// ("fort.9, line 17"; genthe gives them), named with a symbol that is no
// element of the list.
// With `places` (gensym's), more elements than `nemax` name the SPECIES line
// of the species that brings the first beyond them, and with `records` the
// element slot of its record.
void elecom(int ns, const std::string* sele, const int* nele, int nemax, int& ne, std::string* syme, int* ncompe,
            double* xe, double* xmol, double* emol, int nfile6, bool& lgoon,
            const std::vector<std::string>* records = nullptr, const std::vector<SpeciesPlace>* places = nullptr);

// The species (from 0; -1: none) whose element symbols (`sele`, four a
// species) bring the elements of the list held by the species before it and
// by it beyond `most`, the slot (1 to 4) of that element and its symbol.
struct ElementBeyond {
  int species = -1;
  int slot = 0;
  std::string element;
};
ElementBeyond first_element_beyond(int ns, const std::string* sele, int most);

// Species and element records of the problem file.
void inimoi(int ns, const std::string* nsymb, const double* xmol, int ne, const std::string* syme,
            const double* emol, const double* xe, int nfile6, int nfile3);

// Thermodynamic data of the species from the copy of fort.9 as remcom
// hands it back (`walk`): every line is read from the walk with its kind
// (data::thermo_line_kinds).
// With `places` (gensym's), a species without data is named with its line
// of fort.2.  `records`, when given, receives per species where the record
// it takes begins ("fort.9, line 17"; empty for a species without one).
void genthe(int ns, const TextWalk& walk, int nfile6, const std::string* nsymb, int test, int* ncheck, double* hcpl,
            double* hcph, double* hinf, std::string* sele, int* nele, bool& lgoon,
            const SpeciesPlace* places = nullptr, std::vector<std::string>* records = nullptr);
// The same for a file of thermodynamic data of its own on unit `nuther`
// (no copy), read once (walk_text): its lines are its records.
void genthe(int ns, int nuther, int nfile6, const std::string* nsymb, int test, int* ncheck,
            double* hcpl, double* hcph, double* hinf, std::string* sele, int* nele, bool& lgoon,
            const SpeciesPlace* places = nullptr, std::vector<std::string>* records = nullptr);

// Molar heat capacity (J/(mol K)), enthalpy (J/mol) and entropy (J/(mol K))
// of species i (1-based) at temperature t.
void calcpi(int i, double t, const Thermo& thermo, double& cp, int nfile6);
void calhi(int i, double t, const Thermo& thermo, double& h, int nfile6);
void calsi(int i, double t, const Thermo& thermo, double& s, int nfile6);

// Temperature of a mixture (mole fractions x) with the specific enthalpy h
// (J/kg).  No convergence ends the run.
void gett(int ns, double h, const double* x, const Thermo& thermo, const double* xmol, double& t, int nfile6);

// Per-species thermodynamic records of the problem file.
void prispe(int nfile6, int nfile3, int test, int elemen, int ns, const std::string* nsymb, const double* xmol,
            const Thermo& thermo, int ne, const double* emol, const double* xe, bool& lgoon);

// Species-flag records of the problem file.
void wrflag(int nfile3, int ns, const int* ifsp);

}  // namespace qelpre
