#pragma once
// Mechanism view: the mechanism store of one problem arranged once, after
// reading, for repeated rate evaluations, with the quantities that depend on
// the temperature only (rate coefficients, fall-off limits, equilibrium
// constants) kept for the temperatures met recently.
//
// A difference Jacobian varies the concentrations at a fixed temperature in
// most of its columns; those evaluations then cost only the concentration
// products.  The rate coefficients are formed in logarithmic form
// (k = A exp(B ln T - E/(R T)), one exponential per coefficient, all of a
// temperature in one vector loop), the reverse coefficients of pairs once
// per temperature, and the production rates from the net rates of pairs:
// the rates agree with mechja (IJAC = 0) to rounding, not bit for bit.

// The view arranges the store's values for the rates, and reads the store's
// arrays in place where it takes them as they stand (the VT and special
// forms, mechja for the Jacobian): it holds for the store it was built from,
// which must stay as it is; build it again whenever the store is read again.

#include <cstdint>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "diviva/physchem/rate_detail.h"
#include "diviva/util/lru_index.h"

namespace diviva {

class MechanismView {
 public:
  MechanismView() = default;
  // A view whose equilibrium constants blend the two coefficient sets over
  // +- HALF_WIDTH around each switch temperature (see switch_blend).
  explicit MechanismView(double half_width) : switch_blend_(half_width) {}
  // Arranges the mechanism MECH (as mechja reads it).
  void build(const MechanismArrays& mech);
  void clear();
  bool built() const { return built_; }
  int species() const { return ns_; }
  int reactions() const { return nr_; }
  int third_bodies() const { return nm_; }
  int triples() const { return ng_; }
  // Entries of the concentration vector the rates read: NS + NM + 1.
  int extended_size() const { return ns_ + nm_ + 1; }
  // True when the view was built from a store with these counts.
  bool matches(int ns, int nr, int nm, int ng) const {
    return built_ && ns == ns_ && nr == nr_ && nm == nm_ && ng == triples();
  }

  // How a reaction's coefficient is formed.
  enum class Form : std::uint8_t { arrhenius, vt, special, falloff };

  struct Reaction {
    Form form = Form::arrhenius;
    int pw = -1, ex = -1;        // T^B and exp(-E/RT): entries of the distinct values
    int pw_inf = -1, ex_inf = -1;  // fall-off: the same for the high-pressure limit
    bool paired = false;  // the next reaction is its reverse, from Kc
    bool from_kc = false;  // the reverse of the reaction before (its coefficient comes from Kc)
    int slot[3] = {};     // 0-based positions in the extended concentration vector
    int third = -1;       // fall-off: 0-based position of the third body
    int iord = 0;         // fall-off: reactant slots that are not the dummy
    int code = 0;         // type code as read
    int term = -1;        // Arrhenius: its log-form term; fall-off: k0, and kinf at term + 1
  };
  // Species of a forward/reverse pair for Kc: reactant species enter with
  // the sign -1, product species with +1, in the order of revrea.
  struct PairSpecies {
    int first = 0;  // first entry in pair_species_
    int count = 0;
    int dn = 0;
  };

  const std::vector<Reaction>& reaction_list() const { return rx_; }
  // Distinct temperature exponents and activation energies of the Arrhenius
  // and fall-off terms (each power and exponential is formed once per T).
  int distinct_exponents() const { return static_cast<int>(exps_.size()); }
  int distinct_energies() const { return static_cast<int>(energies_.size()); }

  // Temperature-only quantities at one temperature.
  struct AtTemperature {
    double t = 0.0;
    std::vector<double> k;          // coefficients (fall-off: unused)
    std::vector<detail::FalloffLimits> lim;  // fall-off limits
    std::vector<int> floored;       // forward reactions of pairs whose Kc came out zero
    // Per fall-off reaction (in the order of falloff_rx_): kinf, k0/kinf
    // (times the [M] scale of third-order limits), log10 Fcent and the Troe
    // coefficients n and c.
    std::vector<double> fo_k0, fo_kinf, fo_ratio, fo_lfc, fo_n, fo_c;
    std::vector<double> fo_kcinv;   // 1/Kc where the fall-off reaction has a reverse
  };

  // The Troe correction in the form the rates use: the coefficient
  // kinf * PCOR of a fall-off reaction with low-pressure coefficient k0,
  // Pr = ratio [M] and broadening centre 10^lfc (n, c the Troe coefficients
  // of lfc).  One logarithm and one exponential.
  static double troe_coefficient(double k0, double kinf, double ratio, double lfc, double n, double c, double cm);

  // Half width (K) of the interval around each species' switch temperature
  // in which the equilibrium constants blend its two coefficient sets
  // (switch_blend_weight), fixed when the view is made; 0, the default,
  // switches at the switch temperature.  Models whose enthalpies are
  // blended so keep a view of their own made with the same blend: a
  // constant that jumps at the switch makes the rates jump there, and a
  // difference Jacobian taken across it then has nothing to do with the
  // equations.
  double switch_blend() const { return switch_blend_; }

  // Rates R(NR) and production rates W(NS) at the concentrations C (room for
  // NS+NM+1; the extension is written as mechja writes it), total CTOT and
  // T, with the multipliers FCOR(j) on reactions ICOR(j), j = 1..NCOR; R
  // may be null when the caller does not want the rates.
  // IUNIT receives the messages mechja writes.
  void rates(double ctot, double* c, double t, double* w, int ncor, const int* icor, const double* fcor, double* r,
             int iunit);
  // The same rates with their derivatives into DERIV, from mechja (IJAC = 1)
  // on the store the view was built from.
  void jacobian(double ctot, double* c, double t, double* w, int ncor, const int* icor, const double* fcor, double* r,
                const RateDerivatives& deriv, int iunit);

 private:
  AtTemperature& at(double t, int iunit);
  void fill(AtTemperature& q, double t, int iunit);
  void build_terms();
  void build_dependencies();
  // The rates where only species J changed from the base evaluation.
  void rates_from_base(int j, const AtTemperature& q, const double* c, double* w, double* r, int iunit);
  // Troe coefficients of every fall-off reaction at the concentrations C
  // (one vector loop) into the coefficients kcur_ of the fall-off reactions
  // and their reverses; ends the program when one has no third body.
  void falloff_all(const AtTemperature& q, const double* c, int iunit);

  bool built_ = false;
  int ns_ = 0, nr_ = 0, nm_ = 0, ng_ = 0;
  std::vector<Reaction> rx_;
  // The store's arrays (from element 1 as mechja takes them): coefficients
  // of the reactions, reactant slots, triples, type codes with the sentinel
  // behind the last reaction, EFF(NM, NS), HCOEF(7, 2NS) and TLIM(3, NS).
  MechanismArrays store_;
  // While the view is built: the triples 0-based (species, reaction,
  // coefficient).
  std::vector<double> eff_base_;  // per third body: 1 or 0
  std::vector<int> eff_first_, eff_species_;  // species whose efficiency is not the base
  std::vector<double> eff_coef_;  // their efficiency minus the base
  std::vector<int> triples_;
  // Runs of the terms of one species: (species-1, first, end) in the terms;
  // a run's sum is kept in a register and stored once.
  std::vector<int> runs_;
  // Reactant slots by position.
  std::vector<int> slot0_, slot1_, slot2_;
  // Per term of the production rates: the entry of rr_ (a reaction, 0-based,
  // or NR + p for the net rate of pair p) and the coefficient as a double.
  // A forward and reverse reaction of a pair with opposite coefficients for
  // a species make one term.
  std::vector<int> term_rx_;
  std::vector<double> term_nu_;
  std::vector<int> net_fwd_;     // forward reaction of each pair (net rate NR + p)
  std::vector<double> rr_;       // rates, then the net rates of the pairs
  // Log-form Arrhenius terms: sign and ln|A|, B, E.
  // The first NR terms are those of the reactions (neutral where a reaction
  // has no Arrhenius coefficient), then k0 and kinf per fall-off reaction.
  std::vector<double> term_sign_, term_lna_, term_b_, term_e_, term_x_, term_k_;
  std::vector<int> signed_terms_;  // terms whose A is not positive
  // Pairs for Kc: forward reaction, mole change; scratch for the arguments.
  std::vector<int> kc_fwd_;
  std::vector<double> kc_dn_, kc_arg_, kc_x_, kc_val_;
  std::vector<int> falloff_rx_;  // fall-off reactions in reaction order
  std::vector<int> falloff_of_;  // per reaction: its entry in falloff_rx_, or -1
  // Per fall-off reaction (structure of arrays, in the order of falloff_rx_):
  // its third body's position (0 where it has none, see fo_no_third_), the
  // [M] scale of Pr (1e6 for third-order limits, else 1) and the broadening
  // parameters (its k0 and kinf are the terms NR + 2f and NR + 2f + 1);
  // fo_cm_ takes the third bodies' concentrations and kfo_ the
  // coefficients of falloff_all.
  // The loops over them run over fo_lanes_ entries, a multiple of eight:
  // the entries behind the reactions are neutral (limits 1, Fcent 1, [M]
  // 1) and their results are not read, so that no element is left to a
  // scalar loop after the last full vector.
  std::vector<int> fo_third_;
  std::vector<double> fo_scale_, fo_f4_, fo_f5_, fo_f6_, fo_f7_, fo_f8_, fo_cm_, kfo_;
  int fo_lanes_ = 0;
  bool fo_no_third_ = false;
  // Per species: whether a fall-off coefficient depends on it.
  std::vector<char> dep_falloff_;
  // Reactions of the VT and special forms.
  std::vector<int> other_rx_;
  // Pairs for Kc: reactant and product species (0-based; NS for an empty
  // slot or a third body, whose entry of the free enthalpies is zero), the
  // fall-off entry of a fall-off pair (else -1); the free enthalpies
  // T s - h of the species at the temperature being filled (NS + 1).
  std::vector<int> kc_reac_, kc_prod_, kc_fo_;
  // Pairs whose forward reaction is not a fall-off reaction (the entry in
  // kc_fwd_) and those that are (the entry and the fall-off entry).
  std::vector<int> kc_plain_, kc_falloff_p_, kc_falloff_f_;
  std::vector<double> kc_g_;
  std::vector<PairSpecies> pair_;  // per forward reaction of a pair
  std::vector<int> pair_species_;  // signed 1-based species numbers
  bool any_pair_ = false;
  std::vector<double> exps_, energies_;  // distinct B (and F2), distinct E (and F3)
  // Free enthalpies: Tmid per species and the polynomials' rows, low set
  // then high set (12 rows of NS values each).
  std::vector<double> ge_tmid_, ge_coef_;

  // Difference-Jacobian columns change one concentration at a time: the
  // last evaluation made in full (without multipliers) is kept as the base,
  // and a call that differs from it in one species only forms again the
  // rates that species enters (its reactions, the third-body and fall-off
  // reactions whose third body it is part of) and adds their changes to the
  // base's production rates.
  std::vector<int> dep_first_, dep_rx_;        // per species: reactions that depend on it
  std::vector<int> stoich_first_, stoich_s_;   // per reaction: species and coefficients
  std::vector<double> stoich_nu_;
  std::vector<double> dr_;      // rate changes of a column
  // Coefficients of the last evaluation: those of its temperature, with the
  // Troe coefficients (and their reverses) at its concentrations.
  std::vector<double> kcur_;
  std::vector<double> base_c_, base_rr_, base_w_;
  std::uint64_t base_t_ = 0;
  bool base_valid_ = false;
  double switch_blend_ = 0.0;

  // The temperatures met recently: a few in a run of one reactor, one per
  // zone (up to 128) where zones take turns.
  std::vector<AtTemperature> cache_;
  LruIndex temperatures_{8, 128};
};

}  // namespace diviva
