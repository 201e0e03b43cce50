#pragma once
// Every unit number of the engine, named once.  A unit connected to a named
// file says so; the others are connected to fort.N (N the unit number) when
// they are first written.

namespace qelsim {

inline constexpr int iun3 = 3;        // problem file fort.3
inline constexpr int iun6 = 6;        // listing
inline constexpr int iun8 = 8;        // point store fort.8
inline constexpr int iun9 = 9;        // coincident vertices of the cell lattice fort.9
inline constexpr int iun10 = 10;      // rates file fort.10
inline constexpr int iun18 = 18;      // state blocks fort.18
inline constexpr int iun21 = 21;      // trajectory file fort.21
inline constexpr int iun28 = 28;      // trajectory plot file fort.28
inline constexpr int iun29 = 29;      // result table fort.29
inline constexpr int iun32 = 32;      // engine exhaust file fort.32
inline constexpr int iun33 = 33;      // hierarchy analysis of a table fort.33
inline constexpr int iun37 = 37;      // wall heat-transfer report fort.37
inline constexpr int iun38 = 38;      // engine crank-angle file fort.38
inline constexpr int iun39 = 39;      // engine result table fort.39
inline constexpr int iun47 = 47;      // trajectory-generated manifold, plot file fort.47
inline constexpr int iun48 = 48;      // zone-wise results, point by point fort.48
inline constexpr int iun49 = 49;      // zone-wise results, zone by zone fort.49
inline constexpr int iun55 = 55;      // table sensitivities fort.55
inline constexpr int iun57 = 57;      // trajectory-generated manifold, grid fort.57
inline constexpr int iun60 = 60;      // exothermic centre, Extcenter.dat
inline constexpr int iun61 = 61;      // exothermic centre, Extinit.dat
inline constexpr int iun85 = 85;      // ILDM table, Tecplot view fort.85
inline constexpr int iun86 = 86;      // table after the pre-processing, Tecplot view fort.86
inline constexpr int iun93 = 93;      // start table fort.93
inline constexpr int iun94 = 94;      // ILDM table file fort.94
inline constexpr int iun96 = 96;      // table after the pre-processing fort.96
inline constexpr int iun211 = 211;    // gradient profiles fort.211
inline constexpr int iun777 = 777;    // ignition delays fort.777
inline constexpr int iun1001 = 1001;  // relaxed table, Tecplot view fort.1001
inline constexpr int iun1002 = 1002;  // relaxed table fort.1002
inline constexpr int iun9029 = 9029;  // second connection to fort.29, for reading it back

}  // namespace qelsim
