// The preprocessor's main program: turns the configuration (fort.2), the mechanism (fort.4) and the
// thermodynamic data (fort.9), with option Transp. also the transport
// database (fort.1), into the problem file fort.3.  The listing
// goes to standard output; a failed run ends with the "Anormal End" banner
// and a non-zero exit status.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelpre/conditions.h"
#include "qelpre/genmec.h"
#include "qelpre/input/mechwalk.h"
#include "qelpre/input/keywords.h"
#include "qelpre/manifold.h"
#include "qelpre/input/outside.h"
#include "qelpre/qelpre.h"
#include "qelpre/input/refused_config.h"
#include "qelpre/sensmarks.h"
#include "qelpre/steps.h"
#include "qelpre/transport.h"

namespace fortio = diviva::fortio;
namespace qelpre {

namespace {

// The system's reason at the end of a record-layer message.
std::string reason_of(const std::string& message) {
  const auto c = message.rfind("': ");
  return c == std::string::npos ? message : message.substr(c + 3);
}

// Opens a file the run writes from its first line; one that cannot be
// opened ends the run with its name.
void open_output(int unit) {
  if (fortio::open(unit, {}, fortio::OpenStatus::replace) != fortio::IoStat::ok) {
    write_failure({unit, fortio::file_name(unit), reason_of(fortio::last_error())});
  }
}

}  // namespace

int program() {
  // A file that cannot be written ends the run with its name.
  fortio::on_write_failure(&write_failure);
  // Every number of the configuration, the mechanism and the transport
  // database must be finite (the thermodynamic fits are checked as such),
  // (and of the engine's exhaust and zone-fraction files fort.32, fort.33).
  for (int unit : {NUCONF, NUMECH, NUTRAN, 32, 33}) fortio::refuse_non_finite(unit);
  // Every input text may begin with the byte-order mark an editor writes
  // before a UTF-8 text: it is no part of the first line.
  for (int unit : {2, 4, 9, NUTRAN, 32, 33}) fortio::skip_byte_order_mark(unit);

  // The problem file is written from its first line by every run.
  open_output(NFILE3);

  // The three input texts must exist and be readable files.
  bool missing = false;
  for (int unit : {2, 4, 9}) {
    if (fortio::open(unit, {}, fortio::OpenStatus::old) != fortio::IoStat::ok) {
      // The entry itself, not what it points to: a link to itself or to a
      // missing file is there but cannot be read.
      std::error_code ec;
      const std::string name = fortio::file_name(unit);
      if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) {
        // A link that leads nowhere has its own reason.
        std::error_code target;
        (void)std::filesystem::status(name, target);
        fortio::write(NFILE6, "(1H0,5X,'ERROR - Input file ',A,' cannot be read: ',A)",
                      {name, target ? target.message() : reason_of(fortio::last_error())});
      } else {
        fortio::write(NFILE6, "(1H0,5X,'ERROR - Input file ',A,' not found')", {fortio::file_name(unit)});
      }
      missing = true;
    }
  }
  if (missing) anormal_end();

  // 1. Comment-free copies (emptied first, so that no stale copy is read).
  open_output(NUCONF);
  open_output(NUMECH);
  open_output(NUTHER);
  // Each input is read once here: every reader takes its copy as remcom
  // hands it back, and no copy's file is read.
  ConfigWalk config = ConfigWalk::of_copy(remcom(NFILE6, 2, NUCONF));
  const TextWalk mechanism_copy = remcom(NFILE6, 4, NUMECH);
  const TextWalk thermo_copy = remcom(NFILE6, 9, NUTHER);

  // 2. The arrays of the run.
  Run run;
  bool lgoon = true;
  run.newmol = 1;
  fortio::write(NFILE6, "(1H ,2X)");

  // The blocks of the configuration as described, and nothing between them.
  if (!structure_is_read(config, NFILE6)) anormal_end();

  // 3. Options.
  for (int k = 0; k < NUMOPT; ++k) run.ntopt[k] = std::string(kOptionNames[k]);
  genopt(NUMOPT, config, NFILE6, NFILE3, run.ntopt.data(), run.nopt.data(), lgoon, &run.option_lines);
  if (!lgoon) anormal_end();

  // 4. Run flags.
  run.derive_flags();

  // 5. Species.
  int ierr = 0;
  std::vector<SpeciesPlace> species_places;
  // At most as many species as qelsim runs; the first beyond them is named.
  gensym(keywords::kSpecies, config, NFILE6, run.ns, diviva::kMaxSpecies, run.nsymb.data(), run.ifsp.data(), ierr,
         &species_places);
  if (ierr >= 1) anormal_end();
  const int ns = run.ns;
  // The manifold points of the table generator hold the species.
  if (!manifold_points_fit(run, species_places, NFILE6)) anormal_end();
  // So do the rows of the table sensitivities.
  if (!table_sensitivity_rows_fit(run, species_places, NFILE6)) anormal_end();

  // 6. Thermodynamic data.
  std::vector<std::string> thermo_records;  // where the record of each species begins
  genthe(ns, thermo_copy, NFILE6, run.nsymb.data(), run.test, run.ncheck.data(), run.hcpl.data(), run.hcph.data(),
         run.hinf.data(), run.sele.data(), run.nele.data(), lgoon, species_places.data(), &thermo_records);
  if (!lgoon) anormal_end();

  // 7. Elements: no more than the engine's species store holds, which
  // refuses a problem file with more.
  elecom(ns, run.sele.data(), run.nele.data(), std::min(NEMAX, diviva::kMaxElements), run.ne, run.syme.data(), run.ncompe.data(), run.xe.data(),
         run.xmol.data(), run.emol.data(), NFILE6, lgoon, &thermo_records, &species_places);
  if (!lgoon) anormal_end();
  if (!trajectory_manifold_holds_the_elements(run, species_places, NFILE6)) anormal_end();

  // 8. Species and element records.
  inimoi(ns, run.nsymb.data(), run.xmol.data(), run.ne, run.syme.data(), run.emol.data(), run.xe.data(), NFILE6,
         NFILE3);

  // 9. Transport data: fits from 0 K to 2500 K; the step ends the run itself
  // on failure.
  if (opt::value(run.nopt.data(), opt::kTransp) >= 1) {
    std::vector<double> trw(LTRRW);
    std::vector<int> triw(LTRIW);
    auto trlw = std::make_unique<bool[]>(LTRLW);
    double ppoi = 0.0;
    genspd(run, NUTRAN, NFILE3, NFILE6, &ppoi, 0.0, 2500.0, lgoon, LTRRW, trw.data(), LTRIW, triw.data(), LTRLW,
           trlw.get());
    if (!lgoon) anormal_end();
  }

  // 10. Per-species thermodynamic records.
  prispe(NFILE6, NFILE3, run.test, run.elemen, ns, run.nsymb.data(), run.xmol.data(), run.thermo(), run.ne,
         run.emol.data(), run.xe.data(), lgoon);

  // 11. Mechanism.  Its three steps read the copy of the mechanism text
  // one after the other.
  MechanismWalk mechanism_text(mechanism_copy);
  // At most as many reactions as qelsim runs, generated reverses included;
  // the line of the first beyond them is named.
  Mechanism mech(diviva::kMaxRateReactions, NRIMAX, NSMAX + NTBMAX);
  genmec(0, ns, ns, run.nsymb.data(), mechanism_text, NFILE6, NFILE3, run.thermo(), mech, lgoon, run.test, run.nomech, run.tso,
         run.revsim, species_places.data());
  const int nr = mech.nr;
  fortio::write(NFILE6, "(1H ,2X)");
  if (!lgoon) anormal_end();
  // Every reaction keeps the atoms of every element.
  if (!elebal(ns, nr, run.ne, run.nsymb.data(), run.syme.data(), run.ncompe.data(), NSMAX, mech.ireac.data(),
              mech.g.data(), mech.h.data(), mech.irever.data(), NFILE6, &mech.where))
    anormal_end();
  // The sensitivities asked for have reactions or species to be computed
  // with respect to.
  if (!sensitivities_have_parameters(run, nr, mech.isens.data(), NFILE6)) anormal_end();
  // The table sensitivities hold their parameters.
  if (!table_sensitivities_fit(run, nr, mech.isens.data(), mech.where, NFILE6)) anormal_end();

  // 12. Third-body efficiencies.
  config_rewind(config);
  std::vector<double> eff(static_cast<std::size_t>(kThirdBodySymbols) * std::max(ns, 1));
  gencef(mech, ns, run.nsymb.data(), mechanism_text, config, NFILE6, NFILE3, eff.data(), lgoon, run.test, run.tso);
  fortio::write(NFILE6, "(1H ,2X)");
  if (!lgoon) anormal_end();

  // 13. Manifold, table and reduced-mechanism set-up.
  config_rewind(config);
  MixingPoint mixing;  // the MIXP block's elements, which every ILDM data set's mixture must hold
  if (run.elemen == 1) {
    const auto lds = static_cast<std::size_t>(std::max(ns, 1));
    const auto lde = static_cast<std::size_t>(std::max(run.ne, 1));
    std::vector<double> cv(lds * NCVMAX), cvp(2 * NCVMAX), xli(lds * NMANCP), xlip(2 * NMANCP);
    Parametrization parametrization;
    manpar(run, NCVMAX, config, NFILE3, NFILE6, cv.data(), cvp.data(), NMANCP, xli.data(), xlip.data(), lgoon,
           &parametrization);
    if (!lgoon) anormal_end();
    std::vector<double> tch(NTABCP), hch(NTABCP), pch(NTABCP), rch(NTABCP), phich(NTABCP);
    std::vector<double> sch(lds * NTABCP), xch(lds * NTABCP), sech(lde * NTABCP), xech(lde * NTABCP);
    const MixtureStates states{.ncap = NTABCP,
                               .t = tch.data(),
                               .h = hch.data(),
                               .p = pch.data(),
                               .r = rch.data(),
                               .phi = phich.data(),
                               .sp = sch.data(),
                               .x = xch.data(),
                               .esp = sech.data(),
                               .ex = xech.data()};
    tabpar(run, states, config, NFILE3, NFILE6, lgoon, run.ieq, &parametrization, &mixing);
    if (!lgoon) anormal_end();
    // Each of the three lists may hold NS entries.
    std::vector<int> kvec(LRVEC), ilist(3 * NSMAX);
    int npe = 0, nqs = 0;
    redmec(ns, run.nsymb.data(), mech, config, NFILE3, NFILE6, kvec.data(), LRVEC / std::max(ns, 1), lgoon, npe, nqs,
           ilist.data(), 3 * NSMAX);
    if (!lgoon) anormal_end();
  }

  // 14.-16. Complex reactions.
  ComplexReactions cre(NCRMAX);
  gencre(ns, nr, run.nsymb.data(), mechanism_text, NFILE6, NFILE3, 0, cre, lgoon);
  if (!check_complex_option(NFILE6, opt::value(run.nopt.data(), opt::kComplx), cre.nbrut)) {
    // Where: the option line, or the COMP block of the mechanism.
    if (cre.nbrut == 0) {
      fortio::write(NFILE6,
                    "(6X,A,' holds no COMP block of complex reactions, which option Complx reads: write one ',"
                    "'after the COLL block (COMP, the number of reactions, the reactions), or leave out the ',"
                    "'option')",
                    {mechanism_text.file()});
      name_option_line(run, opt::kComplx, NFILE6, "asks for the complex reactions");
    } else {
      const auto& comp = mechanism_text.complex_block();
      const SourceLine at = mechanism_text.source(comp ? comp->heading : 0);
      fortio::write(NFILE6,
                    "(6X,A,', line ',I0,': the COMP block of ',I0,' complex reactions, which only option Complx ',"
                    "'reads: set option Complx 1 (or -1, without this check), or remove the block')",
                    {mechanism_text.file(), at.line, cre.nbrut});
    }
    anormal_end();
  }
  fortio::write(NFILE6, "(1H ,2X)");
  if (!lgoon) anormal_end();

  // 17. Species flags.
  wrflag(NFILE3, ns, run.ifsp.data());

  // 18. Conditions: one data set per conditions block.
  config_rewind(config);
  std::vector<double> value(9), xu(std::max(ns, 1)), tu(NPOMAX), p(NPOMAX), psi(NPOMAX), vu(NPOMAX);
  std::vector<double> tim(3 * NPOMAX), xprint(std::max(ns, 1)), elfr(NEMAX);
  std::vector<std::string> nprint(std::max(ns, 1));
  ConditionsData data{.value = value.data(),
                      .xu = xu.data(),
                      .tu = tu.data(),
                      .p = p.data(),
                      .psi = psi.data(),
                      .vu = vu.data(),
                      .tim = tim.data(),
                      .npomax = NPOMAX,
                      .elfr = elfr.data(),
                      .mixing = &mixing};
  hoicon(run, config, NFILE6, NFILE3, data, xprint.data(), nprint.data(), NZOMAX, lgoon);

  // 19.-20. Closing line of the listing, then the success end or the
  // abnormal end of a failed conditions step.
  fortio::write(NFILE6, "(1H ,2X)");
  if (run.tso == 1) {
    fortio::write(NFILE6, "(1H0,79('*'))");
  } else {
    fortio::write(NFILE6, "(1H0,132('*'))");
  }
  if (!lgoon) anormal_end();
  fortio::stop(0);
}

}  // namespace qelpre
