#pragma once
// The records of the problem file fort.3, each named once.
// qelpre writes every record with the format below, and qelsim reads it with
// the same format through fortio::read_as_written, which passes over the
// texts the writer put into the record and refuses a record where other text
// stands.  A change of the layout is therefore one change here, and the
// writer and the reader cannot drift apart (tests/problem writes and reads
// back every record kind).
//
// The file, in order:
//   header     options, species and elements, thermodynamic fits, mechanism,
//              (option State) manifold set-up, global reactions, species flags;
//   data sets  one after the other, each: profile points, composition, time
//              and tolerance control, wall data (option Wall), zones (option
//              Mulzon or Wall), engine (option Engine).

#include <string_view>

namespace diviva::fort3 {

// ---- Header ----------------------------------------------------------------

// The option vector, 20 words to a record.
inline constexpr std::string_view kOptions = "(1(' OPTIONS :',2X,20I3))";
// Counts of species and elements.
inline constexpr std::string_view kSpeciesCount = "(I5,' SPECIES ')";
inline constexpr std::string_view kElementCount = "(I5,'  Elements')";
// Species names and molar masses (kg/mol); element symbols and molar
// masses; the composition (atoms of every element, species by species).
inline constexpr std::string_view kSpeciesNames = "(' NSYMB',6X,5(A8,2X))";
inline constexpr std::string_view kSpeciesMasses = "(' XMOL',7X,5(1PE20.13,1X))";
inline constexpr std::string_view kElementSymbols = "(' SYME ',6X,5(A2,6X,2X))";
inline constexpr std::string_view kElementMasses = "(' EMOL',7X,5(1PE20.13,1X))";
inline constexpr std::string_view kComposition = "(' XE  ',7X,5(1PE20.13,1X))";

// Transport data (option Transp.): per species the fits of the conductivity
// (two) and of the viscosity, per pair of species the diffusion fit, then
// the Lennard-Jones and dipole data of all species, and the thermodynamic
// fits per unit mass with the species number in place of the name.
inline constexpr std::string_view kConductivityFit = "(' XLAM(',I4,')',1X,5(1PE11.4,1X))";
inline constexpr std::string_view kConductivityFitMono = "(' XLMO(',I4,')',1X,5(1PE11.4,1X))";
inline constexpr std::string_view kViscosityFit = "(' ETA (',I4,')',1X,5(1PE11.4,1X))";
inline constexpr std::string_view kDiffusionFit = "(' D(',2I4,')',5(1PE11.4,1X))";
inline constexpr std::string_view kWellDepths = "(' EPS/K',6X,5(1PE11.4,1X))";
inline constexpr std::string_view kCollisionDiameters = "(' SIGMA  ',4X,5(1PE11.4,1X))";
inline constexpr std::string_view kDipoleData1 = "(' DI1    ',4X,5(1PE11.4,1X))";
inline constexpr std::string_view kDipoleData2 = "(' DI2    ',4X,5(1PE11.4,1X))";
inline constexpr std::string_view kDipoleData3 = "(' DI3    ',4X,5(1PE11.4,1X))";
inline constexpr std::string_view kMassThermoFits =
    "(' HL,HH(',I4,')',5(1PE11.4,1X),/,5(1PE11.4,1X),/,4(1PE11.4,1X),1PE10.3,1X,1PE10.3,1X,1PE10.3)";

// Thermodynamic fits of one species, three records: the seven low and the
// seven high coefficients, then the lower limit, the upper limit and the
// switch temperature.
inline constexpr std::string_view kThermoFits =
    "(' HL,HH(',A8,')',5(1PE11.4,1X),/,5(1PE11.4,1X),/,4(1PE11.4,1X),2X,3(1X,1PE9.2))";

// Mechanism: counts, two records per reaction (slots, A, b, E, type code and
// three extra values; then fall-off data), the pointer triples, the pair
// flags, the inert species and the third-body efficiencies.
inline constexpr std::string_view kReactionCount = "(I5,' ELEMENTARY REACTIONS')";
inline constexpr std::string_view kThirdBodyCount = "(I5,' THIRD BODIES ')";
inline constexpr std::string_view kReaction = "(6(1X,I5),3X,3(1PE11.4,1X),/,1X,I5,33X,3(1PE11.3,1X))";
inline constexpr std::string_view kFallOff = "(25X,3(1PE11.4,1X),/,25X,3(1PE9.2,1X),1X,1PE9.2,1X,1PE9.2)";
inline constexpr std::string_view kPointerCount = "(I5,' REACTION POINTERS   ')";
inline constexpr std::string_view kPointers = "(4(2X,3I5))";
inline constexpr std::string_view kPairFlags = "(' IREVER',5X,30I2)";
inline constexpr std::string_view kInertSpecies = "(I5,' INERT SPECIES :   ',5(A8,1X))";
inline constexpr std::string_view kEfficiencies = "(' EFF.',A4,3X,5(1PE11.4,1X))";

// Manifold set-up (option State): the element composition, the controlling
// vectors, the domain limits and the update limits (each a count, the
// vectors and their pairs of values); the table set-up (a marker, the
// coordinates, their ranges, the streams, the mixing and the additional
// point); the lists of the reduced mechanism.  Vectors, ranges and states
// are records of values, five to a record.
inline constexpr std::string_view kManifoldCompositionHeading = "('ELEMENT COMPOSITION OF THE SPECIES')";
inline constexpr std::string_view kManifoldValues = "(5(1PE16.9))";
inline constexpr std::string_view kControllingVectorCount = "(I3,' controlling vectors')";
inline constexpr std::string_view kDomainLimitCount = "(I3,' domain limits      ')";
inline constexpr std::string_view kUpdateLimitCount = "(I3,1X,A20)";  // the count and the block's heading
inline constexpr std::string_view kTableMarker = "(20I3)";
inline constexpr std::string_view kTableCoordinates = "(I3,' MIX ',I3,' H   ',I3,' P   ')";
inline constexpr std::string_view kMixingPoint = "(I3,' Mixing points      ',1PE10.3)";
inline constexpr std::string_view kAdditionalPoint = "(I3,' Additional points  ',1PE10.3)";
inline constexpr std::string_view kPartialEquilibriumCount = "(I3,' R. IN P.E. :')";
inline constexpr std::string_view kQuasiSteadyCount = "(I3,' QSS. SPEC. :')";
inline constexpr std::string_view kZeroSpeciesCount = "(I3,' ZERO SPEC. :')";
inline constexpr std::string_view kReducedList = "(15(I3))";

// Global (complex) reactions: the count, then four records per reaction.
inline constexpr std::string_view kComplexCount = "(I5,' COMPLEX REACTIONS')";
inline constexpr std::string_view kComplexStoichiometry = "(' STOBR',6X,8(F6.3,1X))";
inline constexpr std::string_view kComplexSpecies = "(' NUMS ',6X,8(2X,I2,3X))";
inline constexpr std::string_view kComplexOrders = "(' ORD  ',6X,8(F6.3,1X))";
inline constexpr std::string_view kComplexRate = "(' ABR,TBR,EBR',5(1PE11.4,1X))";

// The species flags (species of the output and of the sensitivities).
inline constexpr std::string_view kSpeciesFlags = "(' SPEC. Flags',3x,20I3)";

// ---- Data sets -------------------------------------------------------------
// Records that carry values the engine computes with hold them twice: in
// the short fields of the listing form, and in full (1PE24.16) from the T
// column on, so that the engine computes with the values given.

inline constexpr std::string_view kPointCounts = "(1X,I4,1X,I4,1X,I4,' (NPRESS,NVOL,NTEMP)')";
inline constexpr std::string_view kPressurePoint =
    "(1X,'P(PA)   :  ',1PE9.3,3X,'AT TIME = ',1PE9.3,T45,2(1X,1PE24.16))";
inline constexpr std::string_view kVolumePoint =
    "(1X,'V(REL.) :  ',1PE9.3,3X,'AT TIME = ',1PE9.3,T45,2(1X,1PE24.16))";
inline constexpr std::string_view kTemperaturePoint =
    "(1X,'T(K)    :  ',1PE9.3,3X,'AT TIME = ',1PE9.3,T45,2(1X,1PE24.16))";
inline constexpr std::string_view kMoleFractions = "(' XU  ',7X,5(1PE20.13,1X))";
inline constexpr std::string_view kTimes = "(' TB,TE,NT   ',3(1PE11.4,1X),T73,3(1X,1PE24.16))";
inline constexpr std::string_view kTolerances = "(' AT,RT,ST',3X,5(1PE11.4,1X),T73,5(1X,1PE24.16))";
inline constexpr std::string_view kWall = "(' TS,SV,CH',3X,4(1PE11.4,1X),T73,4(1X,1PE24.16))";

// Zones: a heading, per zone its number, temperature and mole fractions,
// then the volume shares; with a wall the heat-transfer coefficients.
inline constexpr std::string_view kZonesHeading = "(1X,'MULTIZONE')";
inline constexpr std::string_view kZoneNumber = "(1X,'REACTOR',I2,':')";
inline constexpr std::string_view kZoneTemperature = "(1X,'T(K)     : ',1PE11.4)";
inline constexpr std::string_view kZoneMoleFractions = "(1X,'XU  ',7X,5(1PE11.4,1X))";
inline constexpr std::string_view kZoneVolumeShares = "(1X,'V(%)',7X,5(1PE11.4,1X))";
inline constexpr std::string_view kZoneHeatTransfer = "(1X,'ALPHA',6X,5(1PE11.4,1X))";

// Engine: a heading and three records of data.
inline constexpr std::string_view kEngineHeading = "(1X,'ENGINE')";
inline constexpr std::string_view kEngineTiming = "(1X,'NFUEL,SPEED,CABEG,CAEND',8X,I3,1X,3(1PE11.4,1X))";
inline constexpr std::string_view kEngineGeometry = "(1X,'DISP,COMRAT,ROD,BORE',3X,4(1PE11.4,1X))";
inline constexpr std::string_view kEngineStroke = "(1X,'STROKE,LAMBDA,RON',6X,4(1PE11.4,1X))";

}  // namespace diviva::fort3
