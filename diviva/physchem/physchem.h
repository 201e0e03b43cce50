#pragma once
// Chemistry core: the species and mechanism stores filled from the problem
// file, NASA-polynomial thermodynamics, rate-coefficient forms, reaction
// rates with their derivatives, and the state transformation between the
// engine's state vectors and concentrations.
//
// Conventions: every array argument points at its first element (element 1
// of the one-based description); scalars that a routine only reads are
// passed by value, outputs by reference.  Species-name arrays hold
// 8-character strings.  Units are SI with moles; the gas constant is
// 8.3143 J/(mol K).

#include <string>
#include <string_view>

namespace diviva {

// ---- Limits of the fixed stores ----------------------------------------
// The species, element and reaction limits are what a run can hold: qelpre
// refuses a configuration beyond them at its line, and qelsim a problem file
// beyond them; both take them from here.

inline constexpr int kMaxSpecies = 799;        // species the engine admits
inline constexpr int kMaxElements = 8;         // elements in the species store
inline constexpr int kMaxManifoldStates = 100;  // state components of a manifold point (species + 2)
inline constexpr int kMaxManifoldControls = 10;  // controlled quantities of a manifold point
inline constexpr int kMaxTrajectoryStates = 15;  // state words of a row of the trajectory manifold (species + 2)
inline constexpr int kTrajectoryElements = 4;     // elements of the trajectory manifold's region (exactly)
inline constexpr int kLireac = 157825;         // integer mechanism store
inline constexpr int kLrreac = 155461;         // real mechanism store
inline constexpr int kLrspec = 10293;          // transport-fit store
inline constexpr int kLsspv = 16000;           // species property vector
inline constexpr int kNtab = 20;               // columns of the rate-table region
inline constexpr int kMaxRateReactions = 5599; // reactions the engine's rate work holds
inline constexpr int kMaxThirdBodies = 999;    // third-body names behind the species names
inline constexpr double kGasConstant = 8.3143; // J/(mol K)

// ---- Global data blocks --------------------------------------------------

// Mechanism counts.
// Written by qelsim/chemlink.cpp (inpmec), NR also by the manifold PREPRO, NR, NM, NG
// by the flow analysis; read by the rate, sensitivity, reactor and manifold routines.
struct Bnreac {
  int nr = 0;      // elementary reactions (a separately written reverse counts)
  int nm = 0;      // third bodies
  int ng = 0;      // stoichiometric triples
  int ntab = 0;    // columns of the rate-table region (the caller sets 20)
  int ninert = 0;  // inert species, as read
};
extern Bnreac bnreac;

// Integer mechanism store: reactant slots (ipedu), product slots (ipprd),
// type codes with sentinel (iptyp), triples species/reaction/coefficient
// (ipsto), per-reaction pair flags as read (iprev).  Positions are 1-based.
// Written by qelsim/chemlink.cpp (inpmec); read by chemlink's mechanism view
// (which serves the reactor and masres), sensset, senslist and qelsim_main.
struct Bireac {
  int ireac[kLireac] = {};
  int lireac = kLireac;
  int iprev = 1, iptyp = 1, ipedu = 1, ipprd = 1, ipsto = 1;
};
extern Bireac bireac;

// Real mechanism store: A, B, E, X1..X3 per reaction, efficiencies
// EFF(NM, NS) and the rate table whose first eight columns are the
// fall-off columns F1..F8.  Positions are 1-based.
// Written by qelsim/chemlink.cpp (inpmec); read by chemlink's mechanism view
// (which serves the reactor and masres).
struct Brreac {
  double rreac[kLrreac] = {};
  int lrreac = kLrreac;
  int ipa = 1, ipb = 1, ipe = 1, ipx1 = 1, ipx2 = 1, ipx3 = 1;
  int ipf1 = 1, ipf2 = 1, ipf3 = 1, ipf4 = 1, ipf5 = 1, ipf6 = 1, ipf7 = 1, ipf8 = 1;
  int ipeff = 1, iptab = 1;
};
extern Brreac brreac;

// Species store: molar masses (kg/mol), reciprocal molar masses, element
// molar masses and the composition XE stored with leading dimension NS.
// Written by qelsim/chemlink.cpp (inpspe); read by trapro and copied into
// the species property vector.
struct Bxmol {
  double xmol[kMaxSpecies] = {};
  double xmoli[kMaxSpecies] = {};
  double emol[kMaxElements] = {};
  double xe[kMaxSpecies * kMaxElements] = {};
};
extern Bxmol bxmol;

// Transport-fit store with its capacity and nine region pointers.
// Written by qelsim/chemlink.cpp (inpspe); read by trapro.
struct Brspec {
  double rspec[kLrspec] = {};
  int lrspec = kLrspec;
  int ipsp1 = 1, ipsp2 = 1, ipsp3 = 1, ipsp4 = 1, ipsp5 = 1, ipsp6 = 1, ipsp7 = 1, ipsp8 = 1, ipsp9 = 1;
};
extern Brspec brspec;

// NASA polynomial data: HLHH(7, 2*NS) (low sets in columns 1..NS, high sets
// in NS+1..2NS, coefficients times 8.3143) and HINF(3, NS) = Tlow, Tmid, Thigh.
// Written by qelsim/chemlink.cpp (store_thermo, from horin1); read by the
// mechanism view (for the reactor and masres) and chemlink's species
// thermochemistry, and copied into the species property vector.
struct Bhcp {
  double hlhh[7 * 2 * kMaxSpecies] = {};
  double hinf[3 * kMaxSpecies] = {};
};
extern Bhcp bhcp;

// Species property vector handed to trassp as RWORK: XMOL(NS), HCOEF(7,2NS),
// TLIM(3,NS), then HI(NS) and CPI(NS) written by every conversion.
// Filled by qelsim/chemlink.cpp (fill_property_vector); HI and CPI written by
// every trassp call (chemlink, masres, prepro, simman, trapro, inertm, endtra).
struct Bsspv {
  double sspv[kLsspv] = {};
};
extern Bsspv bsspv;

// ---- Species store reader --------------------------------------------------

// Reads the species section (names, molar masses, element symbols and
// masses, composition and, when IERR <= 0 on entry, the transport part).
// IERR on return: 0 success, 1 transport store too small, 5 unreadable
// record (message written).
// XMOL, EMOL and XE go to BXMOL, the transport fits and their nine start
// pointers to BRSPEC, whose capacity LRSPEC the caller sets.
void inpspe(int ns, int ne, int nfile3, int nfile6, int iprint, int& ierr, std::string* symb, std::string* esymb,
            Bxmol& bx, Brspec& bs);

// ---- Mechanism store reader --------------------------------------------------

// Reads the mechanism section and the third-body efficiencies.  SYMB needs
// room for NS+NM+1 names (third-body names and a blank dummy are appended).
// IERR: 0 success, 1 real store too small, 2 integer store too small,
// 3 invalid mechanism data (slot, triple, type code, unpaired reverse),
// 3 also for more than kMaxThirdBodies third bodies,
// 4 more reactions than the rate work holds (kMaxRateReactions),
// 5 unreadable record.  A message is written for every failure.
// IERR of inpmec.
enum InpmecResult : int {
  kInpmecOk = 0,
  kInpmecRealStoreTooSmall = 1,
  kInpmecIntegerStoreTooSmall = 2,
  kInpmecInvalidCounts = 3,
  kInpmecTooManyReactions = 4,  // more than the rate routines hold
  kInpmecUnreadable = 5
};
// The counts go to BNREAC, the integer store and its five start pointers to
// BIREAC, the real store and its sixteen start pointers to BRREAC.  The
// capacities LIREAC and LRREAC and the rate-table width NTAB are taken from
// the blocks as the caller set them.
//
// Every record is held against the others: the values a reaction's type
// code gives no meaning (the extra values of an Arrhenius reaction, the
// fall-off data of all but a fall-off reaction) are 0, the pointer triples
// are those of the reactions' slots, the inert count is that of the
// species in no reaction, and each efficiency record carries the name of
// its third body (diviva/problem/third_bodies.h); with `elements` each
// reaction keeps its atoms (diviva/physchem/balance.h).  A record that
// does not is refused (IERR 3 or 5) with its line and columns.
struct ElementComposition {
  int ne = 0;
  const double* xmol = nullptr;       // species molar masses
  const double* emol = nullptr;       // element molar masses
  const double* xe = nullptr;         // mass shares XE(NS, NE)
  const std::string* esymb = nullptr; // element symbols
};
void inpmec(int ns, std::string* symb, int nfile3, int nfil10, int nfile6, int iprint, int& ierr, Bnreac& bn,
            Bireac& bi, Brreac& br, const ElementComposition* elements = nullptr);

// Set-up after reading, on the stores that inpmec filled: empty reactant and
// product slots become NS+NM+1, NSNM receives NS+NM; listing when IPRINT >= 1.
void setmec(int ns, int& nsnm, const Bnreac& bn, Bireac& bi, const Brreac& br, const std::string* symb, int nfile6,
            int iprint, int& ierr);

// Listing lines of reaction I; NSTOE holds its 3 reactant and 3 product slots.
void primec(const std::string* symb, const int* nstoe, int iunit, int i, double a, double b, double e, double x1,
            double x2, double x3, int itype, int tso);

// ---- Thermodynamic properties ----------------------------------------------------

// cp_i, h_i of all species at T, CPMIX = sum cp_i W(i), NOUT = species out of range.
void calhcp(int ns, const double* w, double t, const double* hcoef, const double* tlim, double* cp, double& cpmix,
            double* h, int& nout);
// Enthalpy and entropy of species I (1-based) at T.
//
// Weight of the upper coefficient set at T where two sets switching at TMID
// are blended over TMID +- HALF_WIDTH (0 below, 1 above), with DS its
// derivative in T: a quintic step, so that the blend and its first two
// derivatives are continuous.
inline double switch_blend_weight(double t, double tmid, double half_width, double& ds) {
  const double tau = (t - (tmid - half_width)) / (2.0 * half_width);
  if (tau <= 0.0 || tau >= 1.0) {
    ds = 0.0;
    return tau <= 0.0 ? 0.0 : 1.0;
  }
  ds = 30.0 * tau * tau * (1.0 - tau) * (1.0 - tau) / (2.0 * half_width);
  return tau * tau * tau * (10.0 + tau * (-15.0 + 6.0 * tau));
}
void calhsi(int ns, int i, double t, const double* hcoef, const double* tlim, double& h, double& s, int nfile6);
// Mean molar mass from mass fractions.
void calxmo(int ns, const double* w, const double* xmol, double& xmolm);
// Total concentration, concentrations and mole fractions from mass fractions.
void calxci(int ns, const double* w, double rho, const double* xmol, double xmolm, double& ctot, double* c,
            double* x);

// ---- Rate-coefficient forms --------------------------------------------------------

// Troe fall-off; the coefficient is KINF*PCOR (PCOR includes 1/CM).
void falloff(int ijac, double a, double b, double e, double f1, double f2, double f3, double f4, double f5,
             double f6, double f7, double f8, double cm, double t, double& kinf, double& pcor, int iord,
             double& dkinft, double& dkinfm, double& dpcort, double& dpcorm);
// VT form (type code 1).
void vtreac(int itype, double a, double b, double e, double x1, double x2, double x3, double t, double& k);
// Special form X1*A*T^B*exp(-E/(R T)) (type code 4).
void hnyreac(int itype, double a, double b, double e, double x1, double x2, double x3, double t, double& k);
// Equilibrium constant in concentration units and its T derivative; ISLOT
// holds the forward reaction's 3 reactant slots and its reverse's 3.
void revrea(int ns, int nr, int i, int iunit, const double* hcoef, const double* tlim, const int* islot, double t,
            double& kc, double& dkcdt);

// ---- Reaction rates ------------------------------------------------------------------

// The mechanism of one problem as the rate routines read it: the counts
// and the store's arrays, each pointing at its element 1.  It refers to the
// caller's storage and copies nothing.
struct MechanismArrays {
  int ns = 0;                 // species
  int nr = 0;                 // reactions
  int nm = 0;                 // third bodies
  int ng = 0;                 // stoichiometric triples
  const int* iedu = nullptr;  // reactant slots, 3 per reaction
  const int* isto = nullptr;  // triples (species, reaction, coefficient)
  const double* a = nullptr;  // Arrhenius A, B, E per reaction
  const double* b = nullptr;
  const double* e = nullptr;
  const double* x1 = nullptr;  // extra coefficients of the VT and special forms
  const double* x2 = nullptr;
  const double* x3 = nullptr;
  const int* itype = nullptr;   // type codes, with the sentinel behind the last reaction
  const double* eff = nullptr;  // third-body efficiencies EFF(NM, NS)
  const double* f1 = nullptr;   // fall-off columns F1..F8 per reaction
  const double* f2 = nullptr;
  const double* f3 = nullptr;
  const double* f4 = nullptr;
  const double* f5 = nullptr;
  const double* f6 = nullptr;
  const double* f7 = nullptr;
  const double* f8 = nullptr;
  const double* hcoef = nullptr;  // NASA polynomials HCOEF(7, 2NS)
  const double* tlim = nullptr;   // their temperature limits TLIM(3, NS)
};

// The mechanism arrays of the stores that inpmec filled, with the
// polynomials of the thermodynamic block, for NS species.
MechanismArrays mechanism_arrays(int ns, const Bnreac& bn, const Bireac& bi, const Brreac& br, const Bhcp& bh);

// Where the derivatives of the rates go: DRDC(LDR, NS) and DRDT(NR) of the
// rates R, DWDC(LDW, NS) and DWDT(NS) of the production rates W.
struct RateDerivatives {
  int ldw = 1;
  int ldr = 1;
  double* drdc = nullptr;
  double* drdt = nullptr;
  double* dwdc = nullptr;
  double* dwdt = nullptr;
};

// Rates R(NR), production rates W(NS) of the mechanism MECH at the
// concentrations C, total CTOT and T, with the multipliers FCOR(j) on
// reactions ICOR(j), j = 1..NCOR; with IJAC > 0 also their derivatives
// into DERIV (not read with IJAC = 0).  C needs room for NS+NM+1 entries.
// More than NRMAX reactions end the program (IERR = 1).
void mechja(int ijac, const MechanismArrays& mech, double ctot, double* c, double t, double* w, int ncor,
            const int* icor, const double* fcor, int nrmax, double* r, int iunit, int& ierr,
            const RateDerivatives& deriv);

// Rates without derivatives (mechja with IJAC = 0).
void calmec(const MechanismArrays& mech, double ctot, double* c, double t, double* w, int ncor, const int* icor,
            const double* fcor, int nrmax, double* r, int iunit, int& ierr);

// ---- State transformation --------------------------------------------------------------

// Modes 1..8 convert S(NS+2) into T, CTOT, C, RHO, H, P; modes -1..-6 convert
// back.  IERR: 0, 1 (out of range / no temperature found), 9 (invalid mode,
// -7/-8, or IJAC != 0 with NCOL < NS+2 or LDJ < NS: nothing converted).  With IJAC != 0: DCDS(LDJ,NCOL) = d(mole fractions)/dS,
// DTDS and DPDS (at least max(NCOL, NS+2) entries).
void trassp(int mode, int ncol, double* s, int ns, double& t, double& ctot, double* c, double& rho, double& h,
            double& p, double* rwork, int& ierr, int ijac, double* dcds, int ldj, double* dtds, double* dpds);
// IERR of trassp.
enum TrasspResult : int { kTrasspOk = 0, kTrasspOutOfRange = 1, kTrasspInvalid = 9 };

// trassp without derivatives, backward modes -1..-4 only.
void orassp(int mode, int ncol, double* s, int ns, double& t, double& ctot, double* c, double& rho, double& h,
            double& p, double* rwork, int& ierr);

// The parts of the species property vector (RWORK of trassp) of NS
// species: XMOL(NS), HCOEF(7,2NS), TLIM(3,NS) read, HI(NS), CPI(NS) written.
struct SpeciesProperties {
  const double* xmol = nullptr;
  const double* hcoef = nullptr;
  const double* tlim = nullptr;
  double* hi = nullptr;
  double* cpi = nullptr;
};
SpeciesProperties species_properties(int ns, double* rwork);

// The conversion proper (PHI = composition part S(3..)); the species
// enthalpies and heat capacities at T go to PROP.HI and PROP.CPI.
void xcihpw(int mode, int ns, double& t, double& ctot, double* c, double& rho, double& h, double& p, double* phi,
            const SpeciesProperties& prop, double& cp, int& ierr);

// Temperature for the molar enthalpy HMOL of a mixture with mole fractions X.
void calt(int ns, double hmol, const double* x, const double* hcoef, const double* tlim, double* hi, double* cpi,
          double& cp, double& t, int nfile6, int& ierr);

// ---- Transport properties ----------------------------------------------------------------

// Each fit is exp(a1 + L (a2 + L (a3 + L a4))) with L = ln(max(T, Tmin)):
// species viscosity (region ipsp5, Tmin 10 K), species conductivity (ipsp6,
// Tmin 100 K), binary diffusion times pressure (ipsp9, pair (i,j) at
// +4(i-1)+4N(j-1), Tmin 10 K).  Matrices are column-major with leading
// dimension N.

// INFO of difma: the transport model.
enum DifmaModel : int {
  kDifmaSoretLight = 0,       // thermal diffusion for species up to 0.015 kg/mol
  kDifmaSoretAll = 1,         // thermal diffusion for all species
  kDifmaNoSoret = 2,          // no thermal diffusion
  kDifmaCommonDiffusion = 3,  // one common diffusion coefficient sum X_k D_k
  kDifmaUnitLewis = 4         // unit Lewis number
};

// The state of a mixture of N species at one point as the transport
// routines read it: pressure, temperature, density, mass fractions W(N),
// mole fractions X(N), mean molar mass, cp per mass and the species
// enthalpies per mass HI(N).
struct MixtureState {
  double p = 0.0;
  double t = 0.0;
  double rho = 0.0;
  const double* w = nullptr;
  const double* x = nullptr;
  double xmolm = 0.0;
  double cp = 0.0;
  const double* hi = nullptr;
};

// Transport data of a mixture as difma returns them: XLAM conductivity,
// VISC viscosity, DDF(N,N) with species mass flux
// j_i = sum_k DDF(i,k) grad W_k + DT(i) grad T, DP(N), DQ(N), and the heat
// flux sum_k DQ(k) grad W_k + QT grad T (+ QP grad P).  The arrays are the
// caller's.
struct TransportCoefficients {
  double xlam = 0.0;
  double visc = 0.0;
  double* ddf = nullptr;
  double* dt = nullptr;
  double* dp = nullptr;
  double* dq = nullptr;
  double qt = 0.0;
  double qp = 0.0;
};

// Transport data of the mixture STATE into OUT from the fits of the
// transport store FITS.  INFO selects the model (a DifmaModel).  DP = 0,
// DQ = DDF^T HI, QT = HI.DT - XLAM, QP = 0.  RW needs LRW >= 3N words.  A
// short work array or an unknown INFO writes its message and "Error in
// DIFMA" and ends the program (non-zero status).
void difma(int info, int n, const MixtureState& state, TransportCoefficients& out, int lrw, double* rw, int& ierr,
           const double* xmol, const Brspec& fits);

// Mixture viscosity 1/2 (sum X_i eta_i + 1 / sum X_i/eta_i); ETAFIT(4,N).  W is not read.
void calvis(int n, const double* w, const double* x, double t, const double* etafit, double& visc, int& ierr);

// Mixture conductivity by the same rule from XLAMFIT(4,N); only N, X, T,
// XLAMFIT are read (the other inputs may be null).
void callam(int n, const double* w, const double* x, double t, const double* xmol, const double* sigma,
            const double* eps, const double* xlamfit, const double* xlmofit, const double* di, double* work,
            double& xlam, int& ierr);

// Binary coefficients DBIN(N,N) = fit/P and mixture-averaged coefficients
// DMIX(N) = (1 - W_i) / sum_{j!=i} X_j/D_ji (1 / sum_{j!=i} 1/D_ji when
// W_i >= 0.9999 or no partner is present; D_ii for a single species).
void caldif(int n, const double* w, const double* x, double t, double p, const double* dfit, double* dmix,
            double* dbin, int& ierr);

// Thermal-diffusion ratios CHI(N) for species with molar mass up to XTDF
// (zero for heavier ones); EPS(N) = epsilon/k in K.  XMOLM is not read.
void calthd(int n, double t, double xmolm, const double* eps, const double* xmol, const double* w,
            const double* x, double xtdf, double* chi, int& ierr);

// Variant of calthd: DTH(i) = theta_i F V(i) XMOL(i) / 2 (theta unhalved),
// times (1 - W_i)/(1 - X_i) unless X_i is 1.  The fourth argument is not read.
void caldth(int n, double t, double f, double unused, const double* v, const double* eps, const double* xmol,
            const double* w, const double* x, double xtdf, double* dth, int& ierr);

// Fluxes in NDIM directions: FLUX(N,NDIM) = D GRADY + DT GRADT^T,
// QFLUX(NDIM) = GRADY^T DQ + QT GRADT.  S, DP and QP are not read.
void tradif(int ndim, int n, const double* s, const double* d, const double* dt, const double* dp,
            const double* dq, double qt, double qp, const double* grady, const double* gradt, double* flux,
            double* qflux, int& ierr);

// ---- Surface mechanism ----------------------------------------------------------------------

// The surface-mechanism store: the integer store IS(LIS) and the real
// store RS(LRS) with their capacities (set by the caller), the counts read
// and the 1-based start positions of the regions: PEDU/PPRD six
// reactant/product slots per reaction, PI1..PI3 integer columns, PSTO
// triples (species, reaction, coefficient), PFLG one flag per reaction,
// PR1..PR6 real columns.
struct SurfaceStore {
  int lis = 0;
  int* is = nullptr;
  int lrs = 0;
  double* rs = nullptr;
  int nrs = 0;    // reactions
  int ngs = 0;    // stoichiometric triples
  int nlast = 0;  // the final count of the section
  int pedu = 0, pprd = 0, pi1 = 0, pi2 = 0, pi3 = 0, psto = 0, pflg = 0;
  int pr1 = 0, pr2 = 0, pr3 = 0, pr4 = 0, pr5 = 0, pr6 = 0;
};

// Reads a surface-mechanism section from unit NFILE3 into STORE (counts,
// positions and both stores).  IERR: 0, 1 real store too small, 2 integer
// store too small, 5 unreadable record (message written).
void gensme(int nfile3, int nfile6, int iprint, int& ierr, SurfaceStore& store);

// A surface mechanism as the rate routine reads it: NRS reactions with
// A, B, E, coverage exponents MU and coverage energies EPS, ISLOT(6,NRS)
// reactant slots, the sticking species ISTICK, the coverage flags ICOV and
// coverage species KCOV per reaction, and NGS triples ISTO(3,NGS).
struct SurfaceMechanism {
  int nrs = 0;
  const double* a = nullptr;
  const double* b = nullptr;
  const double* e = nullptr;
  const double* mu = nullptr;
  const double* eps = nullptr;
  int ngs = 0;
  const int* isto = nullptr;
  const int* islot = nullptr;
  const int* istick = nullptr;
  const int* icov = nullptr;
  const int* kcov = nullptr;
};

// Where calsme puts its results: the combined concentration vector
// CS(NSG+NSS), its production rates WS, the reaction rates RATE(NRS), the
// gas fluxes FLUX(NSG) and the coverage rates DTHETA(NSS).
struct SurfaceRates {
  double* ws = nullptr;
  double* cs = nullptr;
  double* rate = nullptr;
  double* flux = nullptr;
  double* dtheta = nullptr;
};

// Surface rate coefficients, reaction rates and production rates of the
// mechanism MECH for gas concentrations CG(NSG) and coverages THETA(NSS) at
// T with site density GAMMA, into OUT: CS = (CG, THETA GAMMA), WS its
// production rates, FLUX = WS XMOL, DTHETA(j) = WS(NSG+j)/GAMMA.  IPRINT < 0
// writes the rates to unit 10.  Slots, triples, sticking and coverage
// indices and multiplier reaction numbers outside their ranges count as
// empty; with GAMMA = 0 the coverages and DTHETA are 0.
void calsme(const SurfaceMechanism& mech, int nsg, const double* xmol, int nss, double t, double gamma,
            const double* theta, const double* cg, int ncor, const int* icor, const double* fcor, int iprint,
            const SurfaceRates& out);

// ---- Liquid-property set ----------------------------------------------------------------------

// PROPS(24,NS) holds one column of correlation data per species (kind code,
// density, critical data, vapour-pressure, heat-capacity, conductivity and
// heat-of-vaporisation coefficients).  Gas constant 8.31433 J/(mol K).

// Liquid density of species I (kg/m^3) at T, vapour pressure PV and pressure P.  NS is not read.
double dspepa(int i, int ns, const double* xmol, double t, double pv, double p, const double* props);
// Species densities RHOI(NS) and the mixture density RHO = 1 / sum W_i/RHOI_i.
void deltho(int ns, const double* xmol, double t, const double* w, const double* pvap, double p, const double* props,
            double* rhoi, double& rho);
// Liquid viscosities VISL(NS).
void calvispa(int ns, const double* xmol, const double* rhoi, double t, const double* props, double* visl);
// Heats of vaporisation per mass, with negative sign.
void hivapa(int ns, const double* xmol, double t, const double* props, double* hvap);
// Mixture thermal conductivity of the liquid.
void theconpa(int ns, const double* xmol, const double* w, const double* rhoi, double t, double p,
              const double* props, double& xlaml);
// Liquid heat capacities (per mass for kinds below 10, molar for 10 and above).
void cpipa(int ns, const double* xmol, double t, const double* props, double* cpl);
// Vapour pressures PVAP(NS) and the mole-fraction-weighted mixture value PMIX.
void wpvp(int ns, const double* w, const double* xmol, double t, const double* props, double* pvap, double& pmix);
// Mixture diffusion coefficients DMIX(NS) of the liquid (a species without
// partners present gets 1 / sum_j 1/D(j,i), a lone species 0).
void xdipa(int ns, const double* xmol, const double* w, const double* rhoi, double t, const double* pvap, double p,
           const double* props, double* dmix);

// ---- Routines the library calls by name ------------------------------------------------

// Analytic iteration matrix of the trajectory code: not available; writes
// a message and ends the program with a non-zero status.
void jac(double x, const double* y, const double* yprime, double* pd, double cj, double* rpar, int* ipar);
// Sparse dG/dy' hook of DASSL's sensitivity mode 2: stores nothing.
void udfdyp(int neq, int neqt, double x, const double* y, const double* yprime, double* emat, int* iswork, int nnz,
            double* rpar, int* ipar);

}  // namespace diviva
