// The engine's main program: banner, problem header, limit checks, one pass
// of the data-set loop per data set of fort.3, and the final banner.

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/util/count_field.h"
#include "diviva/util/util.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/files.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/sensset.h"
#include "qelsim/manifold_stages.h"
#include "diviva/ildm/ildm.h"
#include "diviva/physchem/kc_floor.h"
#include "qelsim/revfit.h"
#include "qelsim/timeloop/timeloop.h"
#include "diviva/physchem/physchem.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

// Work arrays of the engine, sized to the problem once the header is read.
struct EngineWork {
  std::vector<double> s, sp, senmax, senmin, f, smax, smin;
  std::vector<double> swork = std::vector<double>(mxlsw, 0.0);
  std::vector<int> iswork = std::vector<int>(mxlisw, 0);
  diviva::ZeroedArray<double> rwork;
  std::vector<int> iwork;
  std::vector<std::string> nsymb = std::vector<std::string>(mxnsym, std::string(8, ' '));
  std::array<int, opt::kCount> nopt{};
  std::array<double, Btime::kCintWords> cint{};
  // Manifold stages: initial, final and scratch state in manifold variables,
  // the net stoichiometric matrix and the work space of the stages.
  std::vector<double> smf0 = std::vector<double>(mxhpw, 0.0);
  std::vector<double> smf = std::vector<double>(mxhpw, 0.0);
  std::vector<double> smfp = std::vector<double>(mxhpw, 0.0);
  std::vector<int> koef;
  std::vector<double> mrwork;
  std::vector<int> miwork;

  void size_manifold_work(int nhpw) {
    const auto n = static_cast<std::size_t>(std::max(nhpw, 1));
    const std::size_t lrw = 100 * n * n + 100000, liw = 100 * n + 10000;
    if (mrwork.size() < lrw) mrwork.assign(lrw, 0.0);
    if (miwork.size() < liw) miwork.assign(liw, 0);
  }

  void size_to(int neq, int nspec, int npar, int nspe) {
    const auto needa = static_cast<std::size_t>(neq) * static_cast<std::size_t>(npar + 1);
    const std::size_t nst = std::max<std::size_t>(needa, static_cast<std::size_t>(nspec) + 5);
    s.assign(nst, 0.0);
    sp.assign(nst, 0.0);
    const std::size_t nsen = std::max<std::size_t>(1, static_cast<std::size_t>(nspe + 1) * static_cast<std::size_t>(npar));
    senmax.assign(nsen, 0.0);
    senmin.assign(nsen, 0.0);
    f.assign(nst, 0.0);
    smax.assign(nst, 0.0);
    smin.assign(nst, 0.0);
    long long lrw = 0, liw = 0;
    integrator_work_sizes(neq, npar, lrw, liw);
    rwork.assign_zeros(static_cast<std::size_t>(std::min<long long>(lrw, mxlrw)));
    iwork.assign(static_cast<std::size_t>(std::min<long long>(liw, mxliw)), 0);
  }

  // Data set NCA at TIME as a time loop takes it: views on these arrays, so
  // taken after their last resize.
  TimeLoopCall time_loop_call(int nca, int nspec, int tso, double time) {
    return {.nca = nca,
            .nspec = nspec,
            .nsymb = nsymb.data() + 2,
            .time = time,
            .s = s.data(),
            .sp = sp.data(),
            .f = f.data(),
            .rpar = bparm.rpar.data(),
            .ipar = bparm.ipar.data(),
            .smin = smin.data(),
            .smax = smax.data(),
            .tso = tso,
            .cint = cint.data(),
            .iint = binfo.iint,
            .senmax = senmax.data(),
            .senmin = senmin.data(),
            .rwork = &rwork,
            .iwork = &iwork,
            .swork = swork,
            .iswork = iswork};
  }
};

void separator(int tso, int unit = iun6) {
  if (tso != 0) {
    fio::write(unit, "(1X,79('*'))");
  } else {
    fio::write(unit, "(1X,132('*'))");
  }
}

// State of the data set in the manifold variables of equation system IEQ:
// the concentrations S(1..NSPEC) and the temperature (prescribed profile or
// the last state component).
void manifold_state(int nspec, int neq, double time, const double* s, double* smf) {
  double ste = 0.0;
  if (boptl.itemp != 0) {
    double tpr = 0.0;
    horvar(6, 3, time, ste, tpr);
  } else {
    ste = s[neq - 1];
  }
  std::vector<double> c(s, s + nspec);
  double ctot = 0.0, rho = 0.0, h = 0.0, p = 0.0;
  int ierr = 0;
  diviva::trassp(-equation_type(), nspec + 2, smf, nspec, ste, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, ierr, 0,
                 nullptr, 1, nullptr, nullptr);
}

void rewind_trajectory_file() {
  if (fio::is_open(iun21)) fio::rewind(iun21);
}

// The manifold stage after a data set with option ILDM: state names and
// state of the stage, the stage the options select, then the "<" record and
// two separators appended to the named fort.8.  A data set whose integration
// failed (COMPLETE false) ends at the state where it failed, not at the
// final state the stage builds on: the stage is left out.
void manifold_stage(EngineWork& w, int nca, int nspec, int neq, double time, int tso, bool complete) {
  // Net stoichiometric matrix of the mechanism, once, for the first data
  // set with a manifold stage (NS x NR integers: 134 KB for GRI-Mech, not
  // worth forming in the runs that have none).
  if (w.koef.empty()) {
    const int nr = diviva::bnreac.nr;
    w.koef.assign(static_cast<std::size_t>(std::max(nspec, 1)) * static_cast<std::size_t>(std::max(nr, 1)), 0);
    const int* ir = diviva::bireac.ireac;
    spakoe(nspec, nr, ir + diviva::bireac.ipedu - 1, ir + diviva::bireac.ipprd - 1, w.koef.data());
  }
  int* ipar = bparm.ipar.data();
  const int ieq = ipar[kIeq];
  const int nhpw = ipar[kNhpw];
  const int nc = ipar[kNc];
  w.nsymb[0] = (ieq == kPressure || ieq == kVolume) ? " H(J/KG)" : " T(K)   ";
  w.nsymb[1] = (ieq == kPressure || ieq == kPressureTemp) ? "  P(Pa) " : "rho kg,m";
  manifold_state(nspec, neq, time, w.s.data(), w.smf.data());
  int ne = ipar[kNe];
  int ndim = nc - 2 + bchis.mixfra + bchis.ivh + bchis.ivp - ne;
  ipar[kNdim] = ndim;
  w.size_manifold_work(nhpw);
  ManifoldCall call;
  call.nca = nca;
  call.nc = nc;
  call.nhpw = nhpw;
  call.smf = w.smf.data();
  call.smfp = w.smfp.data();
  call.nsymb = w.nsymb.data();
  call.rpar = bparm.rpar.data();
  call.ipar = ipar;
  call.lrw = static_cast<int>(w.mrwork.size());
  call.rwork = w.mrwork.data();
  call.liw = static_cast<int>(w.miwork.size());
  call.iwork = w.miwork.data();
  const ManifoldStage stage = complete ? selected_manifold_stage(w.nopt.data()) : ManifoldStage::none;
  if (!complete && selected_manifold_stage(w.nopt.data()) != ManifoldStage::none) {
    fio::write(iun6, "(' ',5X,'ERROR - MANIFOLD STAGE LEFT OUT: THE DATA SET',A,' FAILED')", {diviva::count_field(nca, 4)});
  }
  switch (stage) {
    case ManifoldStage::table_generator:
    case ManifoldStage::trajectory_analysis:
    case ManifoldStage::start_table_writeout:
    case ManifoldStage::relaxation:
    case ManifoldStage::hierarchy_analysis:
      // The generator's table has no coordinates for ivh and ivp.
      call.ndim = nc - 2 + bchis.mixfra - ipar[kNe];
      call.smf0 = w.smf0.data();
      run_generator_stage(call);
      rewind_trajectory_file();
      break;
    case ManifoldStage::trajectory_manifold:
      call.ndim = ndim;
      run_trajectory_manifold(call);
      break;
    case ManifoldStage::table_sensitivities:
      ne = ipar[kNe];
      call.ndim = ndim;
      call.nzev = ne + 2;
      run_table_sensitivities(call);
      fio::write(fio::star, "*", {"****MANSEN SUCCESSFULLY FINISHED****"});
      rewind_trajectory_file();
      break;
    case ManifoldStage::none:
      rewind_trajectory_file();
      break;
  }
  if (fio::is_open(iun8)) fio::close(iun8);
  if (fio::open(iun8, "fort.8", fio::OpenStatus::unknown, fio::Position::append) != fio::IoStat::ok) {
    fio::write(iun6, "(' ',5X,'ERROR - FILE ',A,' CANNOT BE OPENED ON UNIT',I3)", {"fort.8", iun8});
    abnormal_end();
  }
  fio::write(iun8, "('<')");
  separator(tso, iun8);
  separator(tso, iun8);
}

// The exhaust file fort.32 of an earlier cycle, which this run's
// preprocessor has already mixed into the charge, is removed when an engine
// data set starts: only a cycle computed to its end writes it again, so the
// next preprocessor run cannot take an old cycle's exhaust for this one's.
void remove_exhaust_file() {
  namespace fs = std::filesystem;
  if (fio::is_open(32)) fio::close(32);
  std::error_code ec;
  fs::remove("fort.32", ec);
  std::error_code gone;
  if (fs::exists(fs::symlink_status("fort.32", gone))) {
    fio::write(iun6, "(' ',5X,'ERROR - THE EXHAUST FILE fort.32 OF AN EARLIER CYCLE CANNOT BE REMOVED: ',A)",
               {ec ? ec.message() : std::string("it is still there")});
    abnormal_end();
  }
}

// The single-zone models: the time loop with its state blocks fort.18.
bool integrate_single_zone(EngineWork& w, int nca, int nspec, int tso, int neq, int nd2, double& time) {
  const int isto = 1;
  open_unit(0, iun18, "fort.18");
  fio::rewind(iun18);
  TimeLoopCall call = w.time_loop_call(nca, nspec, tso, time);
  const bool ok = traje(call, isto, neq, nd2);
  time = call.time;
  close_unit(iun18);
  return ok;
}

// Multi-zone, wall heat transfer and engine: zone states, then the
// integration (no state blocks).  The zone count is checked against the
// capacity before any zone state is written.
bool integrate_zones(EngineWork& w, int nca, int nspec, int tso, int multiz, int ne, double& time) {
  const std::size_t nzst = static_cast<std::size_t>(nspec + 5) * static_cast<std::size_t>(std::min(multiz, mnzone));
  for (auto* v : {&w.s, &w.sp, &w.f, &w.smin, &w.smax}) {
    if (v->size() < nzst) v->resize(nzst, 0.0);
  }
  int neqr = 0;
  hormuc(ne, nspec, w.nsymb.data() + 2, neqr, multiz, iun6, w.nopt.data(), time, w.s.data(), w.cint.data());
  TimeLoopCall call = w.time_loop_call(nca, nspec, tso, time);
  const bool ok = mulzon(call, neqr, multiz, bout.kinte);
  time = call.time;
  return ok;
}

}  // namespace

int qelsim_main() {
  static EngineWork w;
  bool goon = true;
  fio::on_write_failure(&report_write_failure);
  // A reverse rate that needed the floored equilibrium constant makes the
  // results untrustworthy: the error message ends the run.
  diviva::set_kc_floor_handler(&abnormal_end);
  // The eigen-space tools of the manifold stages end a run as the engine does.
  diviva::set_ildm_fatal_end(&abnormal_end);
  diviva::nouflo();
  // The continuation's saved step limit starts anew with every run.
  egvcon_program_starts();
  double tdummy = 0.0;
  diviva::timer(0, tdummy);

  fio::write(iun6,
             "(1X,/,1X,79('*'),/,1X,4('*'),5X,'   PROGRAM QELKIN  (VERSION OF 07/08/1994)                   ',5X,"
             "4('*'),/,1X,79('*'))");

  // Problem header.
  int nspec = 0, tso = 0, multiz = 0;
  int* ipar = bparm.ipar.data();
  {
    int ierr = 0;
    open_unit_checked(1, iun3, "fort.3", ierr);
    if (ierr != 0) {
      fio::write(iun6, "(' ',5X,'ERROR - PROBLEM FILE fort.3 CANNOT BE OPENED',/,6X,A)", {fio::last_error()});
      abnormal_end();
    }
    ProblemHeader header{.nsymb = w.nsymb.data() + 2, .ipar = ipar, .nopt = w.nopt.data()};
    horin1(header);
    nspec = header.nspec;
    name_kc_floor_species(nspec, w.nsymb.data() + 2);
    tso = header.tso;
    goon = header.goon;
    multiz = header.multiz;
  }
  const int neq = ipar[kNeq];
  const int nspc = ipar[kNspec];
  const int npar = ipar[kNpar];
  const int nd2 = ipar[kNd2];
  bsens.word(2) = npar;
  const long long needa = static_cast<long long>(neq) * (npar + 1);
  check_array_limits(npar, needa);
  refuse_unsupported_options(w.nopt.data());
  if (!fitted_pairs_agree_in_sign(iun6)) abnormal_end();
  w.size_to(neq, nspc, npar, bout.nspe);

  int nca = 0;
  run_summary = RunSummary{};
  run_summary.tso = tso;
  int& nfailed = run_summary.nfailed;
  bool finish = false;
  for (;;) {
    ++nca;
    run_summary.data_set = nca;
    bicres.istore = 0;
    double time = 0.0;
    open_unit(0, iun8, "fort.8");
    fio::rewind(iun8);
    horin2(ipar[kNe], nspec, w.nsymb.data() + 2, iun3, iun6, w.nopt.data(), goon, finish, time, neq, w.s.data(),
           w.cint.data(), multiz);
    if (finish) break;
    // Initial state in the manifold variables.
    if (multiz <= 0) manifold_state(nspec, neq, time, w.s.data(), w.smf0.data());

    if (tso != 0) {
      fio::write(iun6,
                 "('0',/,1X,79('*'),/,' ****',20X,'CALCULATION FOR DATA SET NO.',A,19X,'****',/,' ',79('*'),/)",
                 {diviva::count_field(nca, 4)});
    } else {
      fio::write(iun6,
                 "('1',132('*'),/,' ****',46X,'CALCULATION FOR DATA SET NO.',A,46X,'****',/,' ',132('*'),/)",
                 {diviva::count_field(nca, 4)});
    }
    warn_fitted_reverses(iun6, nspec, w.nsymb.data() + 2, binit.t0);
    if (spopt1.iengin > 0) remove_exhaust_file();
    const bool ok = multiz <= 0 ? integrate_single_zone(w, nca, nspec, tso, neq, nd2, time)
                                : integrate_zones(w, nca, nspec, tso, multiz, ipar[kNe], time);
    if (!ok) ++nfailed;
    if (opt::value(w.nopt.data(), opt::kIldm) != 0) manifold_stage(w, nca, nspec, neq, time, tso, ok);
  }

  // A problem file that ends after its header (the preprocessor stopped in
  // its conditions step) has nothing to compute: that is no success.
  if (nca == 1) {
    fio::write(iun6, "(' ',5X,'ERROR - PROBLEM FILE fort.3 HOLDS NO DATA SET AFTER ITS HEADER')");
    abnormal_end();
  }
  fio::write(iun6, "*", {" "});
  successful_end();
  return 0;
}

}  // namespace qelsim
