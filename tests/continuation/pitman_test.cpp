// Manifold triangulation: a spherical cap bounded by a plane, the hexagon
// around the start point, the table routines and the result-file layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "diviva/continuation/continuation.h"
#include "diviva/fortio/fortio.h"
#include "support/folders.h"
#include "support/workdir.h"

namespace {

using qelkin::testing::InWorkDir;
using qelkin::testing::read_file;

// Units for the log and the node data. pitman names its log file pitlog, while nodequ called on
// its own writes to the unnamed fort.31.
constexpr int kLog = 31;
constexpr int kDat = 32;

// Unit sphere in three unknowns (one equation).
void sphere_f(int, const double* x, double* f, double*, int*, int& ierr) {
  f[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] - 1;
  ierr = 0;
}
void sphere_j(int nvar, const double* x, double* dfx, double*, int*, int& ierr) {
  // The Jacobian has a single row here, stored by columns with NVAR rows, so the entries go to
  // dfx[0], dfx[3] and dfx[6].
  for (int j = 0; j < nvar; ++j) dfx[j * nvar] = 2 * x[j];
  ierr = 0;
}
// Domain z > zcut (zcut in UPAR1(1)).
void cap_bnd(int, int, int, double* bnorm, double* xhyp, double* upar1, int*, int& ierr) {
  // The plane is given by its normal and one point on it. The normal points to the side that
  // belongs to the domain, here upwards.
  bnorm[0] = 0;
  bnorm[1] = 0;
  bnorm[2] = 1;
  xhyp[0] = 0;
  xhyp[1] = 0;
  xhyp[2] = upar1[0];
  ierr = 0;
}

// Owns all arrays of one pitman run. A test changes members after construction and then calls
// run(), which hands over their values as they are at that moment.
struct Tri {
  int nvar = 3, maxnod, maxsim;
  int table_nvar = 0;  // NVAR the tables are laid out for (0: nvar)
  std::vector<int> nod, sim, iwork;
  // The default start has a squared length of 0.0025 + 1.0404 = 1.0429, so it has to be brought
  // onto the sphere before the triangulation begins.
  std::vector<double> xnod, rwork, x{0.05, 0.0, 1.02};
  // The first word is the number of bounding planes and the second a node count to stop at, with 0
  // setting none. The last two return the numbers of nodes and simplices.
  int ipar[10] = {1, 0, 0, kLog, kDat, 0, 0, 0, 0, 0};
  // The fourth word goes in as 0.3 and is overwritten with the grid length derived from it.
  double rpar[5] = {0, 1e-10, 1e-10, 0.3, 0};
  double upar1[1] = {0.6};
  int upar2[1] = {0};
  int ierr = -1;
  // The node table has 8 columns: up to six simplices around the node, its type in column 7 and
  // their number in column 8. The real work array gets 2 * 9 + 8 * 3 = 42 words, exactly the least
  // that pitman accepts for three variables.
  Tri(int mn, int ms)
      : maxnod(mn), maxsim(ms), nod(8 * mn), sim(3 * ms), iwork(2 * 3), xnod(3 * mn), rwork(2 * 9 + 8 * 3) {}
  // The tables are stored by columns and counted from one, so node(2, 8) with maxnod = 300 is
  // nod[2101].
  int& node(int i, int c) { return nod[(i - 1) + (c - 1) * maxnod]; }
  int& simp(int s, int c) { return sim[(s - 1) + (c - 1) * maxsim]; }
  double& coord(int i, int k) { return xnod[(i - 1) + (k - 1) * maxnod]; }
  void run() {
    diviva::fortio::flush(6);
    ::testing::internal::CaptureStdout();  // trace records of the point routine
    const diviva::PitmanProblem problem{
        .fct = sphere_f, .jac = sphere_j, .bnd = cap_bnd, .nvar = nvar, .upar1 = upar1, .upar2 = upar2};
    // Normally the tables take the NVAR of the problem. A nonzero table_nvar makes the two differ
    // on purpose.
    const diviva::Triangulation tables{.nvar = table_nvar != 0 ? table_nvar : nvar,
                                       .maxnod = maxnod,
                                       .nodtab = nod.data(),
                                       .maxsim = maxsim,
                                       .simtab = sim.data(),
                                       .xnod = xnod.data()};
    diviva::pitman(problem, x.data(), ipar, rpar, tables, static_cast<int>(iwork.size()), iwork.data(),
                   static_cast<int>(rwork.size()), rwork.data(), ierr);
    diviva::fortio::flush(6);
    ::testing::internal::GetCapturedStdout();
  }
};

using PitmanTest = InWorkDir;

// Structural checks every triangulation must pass.
void check_tables(Tri& t) {
  const int nodpt = t.ipar[8], nsim = t.ipar[9];
  for (int i = 1; i <= nodpt; ++i) {
    const int m = t.node(i, 8);
    // These range checks stop the helper before a bad number is used as an index. They leave just
    // this function, and the calling test goes on with its next line.
    ASSERT_GE(m, 0);
    ASSERT_LE(m, 6);
    for (int f = 1; f <= m; ++f) {
      const int s = t.node(i, f);
      ASSERT_GE(s, 1);
      ASSERT_LE(s, nsim);
      EXPECT_TRUE(t.simp(s, 1) == i || t.simp(s, 2) == i || t.simp(s, 3) == i) << "node " << i << " simplex " << s;
    }
    double r2 = 0;
    for (int k = 1; k <= 3; ++k) r2 += t.coord(i, k) * t.coord(i, k);
    EXPECT_NEAR(r2, 1.0, 1e-8) << "node " << i;
    // Type 2 marks a node on the boundary, which may not lie above the cutting plane. All others
    // have to be strictly inside the domain.
    if (t.node(i, 7) == 2)
      EXPECT_LE(t.coord(i, 3), t.upar1[0] + 1e-12);
    else
      EXPECT_GT(t.coord(i, 3), t.upar1[0]);
  }
  // Every directed edge appears at most once: neighbours are oriented alike.
  std::map<std::pair<int, int>, int> edges;
  for (int s = 1; s <= nsim; ++s) {
    for (int c = 1; c <= 3; ++c) {
      // c % 3 + 1 closes the circle of corners: 1 to 2, 2 to 3, 3 to 1. The simplices (1, 2, 3)
      // and (1, 3, 4) share an edge, but one passes it as 3->1 and the other as 1->3, so both
      // count once. A flipped simplex would count an edge twice.
      const int a = t.simp(s, c), b = t.simp(s, c % 3 + 1);
      ASSERT_GE(a, 1);
      ASSERT_LE(a, nodpt);
      EXPECT_EQ(++edges[std::make_pair(a, b)], 1) << "edge " << a << "->" << b;
      // The simplex is in the fan of each corner.
      bool in_fan = false;
      // Both tables describe the same relation, so it is checked in both directions. Above, every
      // simplex listed at a node must contain it, and here every corner must list the simplex.
      for (int f = 1; f <= t.node(a, 8); ++f) in_fan = in_fan || t.node(a, f) == s;
      EXPECT_TRUE(in_fan) << "simplex " << s << " node " << a;
    }
  }
}

TEST_F(PitmanTest, SphericalCapIsCovered) {
  Tri t(300, 600);
  t.run();
  EXPECT_EQ(t.ierr, 0);
  const int nodpt = t.ipar[8], nsim = t.ipar[9];
  EXPECT_GT(nodpt, 20);
  EXPECT_GT(nsim, 20);
  check_tables(t);
  // Interior nodes lie inside the cap; every node the scan took up is closed.
  int boundary = 0;
  for (int i = 1; i <= nodpt; ++i) {
    // Type -1 marks a node whose surroundings are still open. None may be left when the run ends
    // normally.
    EXPECT_NE(t.node(i, 7), -1) << i;
    if (t.node(i, 7) == 2) ++boundary;
  }
  EXPECT_GT(boundary, 5);
  // The edge length is about the grid length.
  const double hgrid = 0.3 / std::sqrt(3.0);
  EXPECT_NEAR(t.rpar[3], hgrid, 1e-12);
  for (int s = 1; s <= nsim; ++s)
    for (int c = 1; c <= 3; ++c) {
      const int a = t.simp(s, c), b = t.simp(s, c % 3 + 1);
      double d2 = 0;
      for (int k = 1; k <= 3; ++k) d2 += std::pow(t.coord(a, k) - t.coord(b, k), 2);
      EXPECT_LT(std::sqrt(d2), 2.5 * hgrid);
      EXPECT_GT(std::sqrt(d2), 0.2 * hgrid);
    }
  // The log unit stays open after pitman returns, so it is closed before the file is read.
  diviva::fortio::close(kLog);
  const std::string log = read_file("pitlog");
  EXPECT_NE(log.find(" PITMAN: Start point: "), std::string::npos);
  EXPECT_NE(log.find(" PITMAN completed the desired triangulation"), std::string::npos) << log;
  const std::string dat = read_file("pitdat");
  char head[32];
  // Two fields of width 10 and the line end make the 21 characters compared next.
  std::snprintf(head, sizeof head, "%10d%10d\n", nodpt, nsim);
  EXPECT_EQ(dat.substr(0, 21), head);
  const std::string tec = read_file("pittec");
  char zone[64];
  std::snprintf(zone, sizeof zone, "ZONE N=%4d, E=%4d, ET= TRIANGLE, F=FEPOINT\n", nodpt, nsim);
  EXPECT_NE(tec.find(zone), std::string::npos);
}

TEST_F(PitmanTest, LargeCapClosesGapsByMergingNodes) {
  Tri t(700, 1400);
  // The domain now reaches below the equator, where the circles of latitude shrink again and parts
  // of the front run into each other. The area is 1.5 / 0.4 = 3.75 times that of the first cap,
  // hence the larger tables.
  t.upar1[0] = -0.5;
  t.run();
  EXPECT_EQ(t.ierr, 0);
  check_tables(t);
  for (int i = 1; i <= t.ipar[8]; ++i) EXPECT_NE(t.node(i, 7), -1) << i;
  diviva::fortio::close(kLog);
  const std::string log = read_file("pitlog");
  // Without this line in the log the test would prove nothing about merging, even if the tables
  // were in order.
  EXPECT_NE(log.find(" identify edges"), std::string::npos);
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST_F(PitmanTest, HexagonAroundStartPoint) {
  Tri t(50, 50);
  t.ipar[0] = 0;  // no hyperplanes
  // Seven nodes are the start point and its six neighbours, which form six simplices around it.
  t.ipar[1] = 7;  // stop at seven nodes
  t.x = {0.0, 0.0, 1.0};
  t.run();
  EXPECT_EQ(t.ierr, 0);
  ASSERT_EQ(t.ipar[8], 7);
  ASSERT_EQ(t.ipar[9], 6);
  check_tables(t);
  EXPECT_EQ(t.simp(1, 1), 1);
  EXPECT_EQ(t.simp(1, 2), 2);
  EXPECT_EQ(t.simp(1, 3), 3);
  EXPECT_EQ(t.node(1, 8), 6);
  // Each outer node belongs to two neighbouring simplices of the hexagon, while the centre belongs
  // to all six.
  for (int i = 2; i <= 7; ++i) EXPECT_EQ(t.node(i, 8), 2) << i;
  // The last simplex joins node 7 and node 2.
  std::vector<int> last{t.simp(6, 1), t.simp(6, 2), t.simp(6, 3)};
  EXPECT_NE(std::find(last.begin(), last.end(), 7), last.end());
  EXPECT_NE(std::find(last.begin(), last.end(), 2), last.end());
  // The centre is surrounded completely and has changed from open to interior, type 0.
  EXPECT_EQ(t.node(1, 7), 0);
}

TEST_F(PitmanTest, NodeTableFull) {
  // Without a plane the whole sphere would have to be covered, and at this grid length the cap
  // alone already takes more than 20 nodes. The run must stop before the table overflows and
  // return what it has.
  Tri t(20, 100);
  t.ipar[0] = 0;
  t.run();
  EXPECT_EQ(t.ierr, 6);
  EXPECT_LE(t.ipar[8], 19);
  diviva::fortio::close(kLog);
  EXPECT_NE(read_file("pitlog").find(" PITMAN terminates: Node table full"), std::string::npos);
}

TEST_F(PitmanTest, InputChecks) {
  struct Case {
    int nvar, maxnod, maxsim, code;
    const char* text;
  };
  // Each case breaks a single limit by one, so that the code and the text can be tied to that
  // check.
  const Case cases[] = {{2, 10, 10, 1, " I/O-ERROR=    1 nvar .ge. 3 required"},
                        {3, 6, 10, 2, " I/O-ERROR=    2 maxnod .ge. 7 required"},
                        {3, 10, 5, 3, " I/O-ERROR=    3 maxsim .ge. 6 required"}};
  for (const Case& c : cases) {
    Tri t(c.maxnod, c.maxsim);
    t.nvar = c.nvar;
    t.run();
    EXPECT_EQ(t.ierr, c.code);
    diviva::fortio::close(kLog);
    const std::string log = read_file("pitlog");
    EXPECT_NE(log.find(c.text), std::string::npos) << log;
    // The closing summary is printed even after a refusal and must show zeros, not counts left
    // over from elsewhere.
    EXPECT_NE(log.find(" PITMAN computed      0 nodes and      0 simplices"), std::string::npos);
    // A refused run may not leave a data file that could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists("pitdat"));
  }
  {
    Tri t(10, 10);
    t.table_nvar = 4;  // tables laid out for another NVAR than the problem's
    t.run();
    EXPECT_EQ(t.ierr, 1);
    diviva::fortio::close(kLog);
    EXPECT_NE(read_file("pitlog").find(" I/O-ERROR=    1 tables for nvar =     3 required"), std::string::npos);
  }
  Tri t(10, 10);
  // One word less than the 42 needed for three variables.
  t.rwork.resize(41);
  t.run();
  EXPECT_EQ(t.ierr, 4);
  diviva::fortio::close(kLog);
  EXPECT_NE(read_file("pitlog").find(" I/O-ERROR=    4 lrw .ge.    42 required"), std::string::npos);
  // Start point outside the domain.
  Tri o(10, 10);
  // The plane at z = 1.5 lies above the whole sphere, so the start point can't be inside the
  // domain.
  o.upar1[0] = 1.5;
  o.run();
  EXPECT_EQ(o.ierr, 12);
}

TEST(TriTables, GeometryRoutines) {
  double r = 0, a = 0;
  diviva::angle(-1, 0, r, a);
  EXPECT_EQ(r, 1);
  EXPECT_DOUBLE_EQ(a, M_PI);
  // Angles are counted from 0 up to 2 pi, unlike those of atan2, which would give -pi/4 here.
  diviva::angle(1, -1, r, a);
  EXPECT_DOUBLE_EQ(a, 7 * M_PI / 4);
  EXPECT_DOUBLE_EQ(r, std::sqrt(2.0));
  diviva::angle(0, 0, r, a);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(a, 0);
  diviva::angle(0, -2, r, a);
  EXPECT_DOUBLE_EQ(a, 3 * M_PI / 2);
  EXPECT_EQ(diviva::deps(), std::ldexp(1.0, -52));
  const double x[2] = {3, -4}, zero[2] = {0, 0}, big[3] = {1e20, -2e20, 2e20};
  // The last argument chooses between the distance of two vectors (2) and the length of the first
  // one (1). For the length the second vector isn't used, so the calls below pass a null pointer.
  EXPECT_EQ(diviva::ddist2(2, x, 1, zero, 1, 2), 5);
  EXPECT_EQ(diviva::ddist2(2, x, 1, x, 1, 2), 0);
  EXPECT_DOUBLE_EQ(diviva::ddist2(3, big, 1, nullptr, 0, 1), 3e20);
  // A stride or a length of zero gives 0 and isn't treated as an error.
  EXPECT_EQ(diviva::ddist2(2, x, 0, nullptr, 0, 1), 0);
  EXPECT_EQ(diviva::ddist2(0, x, 1, nullptr, 0, 1), 0);
  const double tiny[2] = {3e-200, 4e-200};
  // The squares, around 1e-399, are too small for a double and would become zero. The right answer
  // needs scaling before squaring.
  EXPECT_DOUBLE_EQ(diviva::ddist2(2, tiny, 1, nullptr, 0, 1), 5e-200);
  EXPECT_DOUBLE_EQ(diviva::ddist2(2, x, -1, nullptr, 0, 1), 5);
}

// Small hand-made tables.
struct Tables {
  // Tables in the same layout as those of Tri, but filled by hand. A copy has its own vectors, so
  // a test can keep one and compare it after a call.
  int maxnod = 12, maxsim = 12, nvar = 3;
  std::vector<int> nod = std::vector<int>(8 * 12, 0), sim = std::vector<int>(3 * 12, 0);
  std::vector<double> xn = std::vector<double>(3 * 12, 0.0);
  int& node(int i, int c) { return nod[(i - 1) + (c - 1) * maxnod]; }
  int& simp(int s, int c) { return sim[(s - 1) + (c - 1) * maxsim]; }
  // The result points into this object's vectors, so it has to be requested from the very object
  // that is to be changed.
  diviva::Triangulation tables() {
    return {.nvar = nvar, .maxnod = maxnod, .nodtab = nod.data(), .maxsim = maxsim, .simtab = sim.data(), .xnod = xn.data()};
  }
  void set_simplex(int s, int a, int b, int c) {
    simp(s, 1) = a;
    simp(s, 2) = b;
    simp(s, 3) = c;
  }
  void set_fan(int i, std::vector<int> f, int type) {
    // A fan may have six entries at most, because the seventh column holds the type. Entries left
    // from a longer fan aren't cleared, and the count in column 8 tells how many are valid.
    for (std::size_t k = 0; k < f.size(); ++k) node(i, static_cast<int>(k) + 1) = f[k];
    node(i, 8) = static_cast<int>(f.size());
    node(i, 7) = type;
  }
};

TEST(TriTables, SiortAndAgapOfOneSimplex) {
  Tables t;
  t.set_simplex(1, 1, 2, 3);
  int nop = 0, ierr = 0;
  // The result is 1 if the simplex passes from the first node to the second in its own order of
  // corners, and 2 otherwise. A node that isn't a corner gives error 32.
  diviva::siort(t.maxsim, t.sim.data(), 1, 1, 2, nop, ierr);
  EXPECT_EQ(nop, 1);
  diviva::siort(t.maxsim, t.sim.data(), 1, 2, 1, nop, ierr);
  EXPECT_EQ(nop, 2);
  diviva::siort(t.maxsim, t.sim.data(), 1, 2, 2, nop, ierr);
  EXPECT_EQ(nop, 2);
  EXPECT_EQ(ierr, 0);
  diviva::siort(t.maxsim, t.sim.data(), 1, 1, 5, nop, ierr);
  EXPECT_EQ(ierr, 32);
  // Simplex in the plane z = 0 with a 60 degree angle at node 1.
  auto put = [&](int i, double a, double b) {
    // The coordinates are stored by columns too, so the second one lies maxnod places further on.
    // The third stays zero.
    t.xn[(i - 1)] = a;
    t.xn[(i - 1) + t.maxnod] = b;
  };
  put(1, 0, 0);
  put(2, 1, 0);
  put(3, 0.5, std::sqrt(3.0) / 2);
  t.set_fan(1, {1}, -1);
  t.set_fan(2, {1}, -1);
  t.set_fan(3, {1}, -1);
  // Two unit vectors along x and y, one after the other, span the plane in which the angles at
  // node 1 are measured.
  const double basis[6] = {1, 0, 0, 0, 1, 0};
  double avdir[3];
  int nsibeg = 0, nedbeg = 0, nsiend = 0, nedend = 0, kor = 0;
  double gap = 0, angend = 0;
  diviva::agap(t.tables(), 1, basis, avdir, nsibeg, nedbeg, nsiend, nedend, gap, angend, kor, 6, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nedbeg, 2);
  EXPECT_EQ(nedend, 3);
  EXPECT_EQ(nsibeg, 1);
  EXPECT_EQ(nsiend, 1);
  // The only simplex fills 60 of the 360 degrees, so 300 remain free. The gap lies between its two
  // edges, which is why the same simplex is reported at both ends.
  EXPECT_NEAR(gap, 2 * M_PI - M_PI / 3, 1e-12);
  EXPECT_NEAR(angend, M_PI / 3, 1e-12);
}

class NodequTest : public InWorkDir {
 protected:
  // Node 1 with fan (1, 2) between outer nodes 2 and 3; node 2 and node 3
  // carry further simplices so that their fans have the sizes asked for.
  Tables make(int size2, int size3, int type2 = -1) {
    Tables t;
    // The two simplices at node 1 share the edge to node 4, and their outer edges lead to nodes 2
    // and 3, the pair to be merged.
    t.set_simplex(1, 1, 4, 2);  // np=1, the edge 1->2 in simplex 1 ... boundary at node 2
    t.set_simplex(2, 1, 3, 4);  // boundary edge 1-3 in simplex 2
    int s = 3;
    std::vector<int> f2{1}, f3{2};
    for (int k = 1; k < size2; ++k, ++s) {
      // For a fan of three, node 2 gets (2, 5, 6) and (2, 6, 7), and node 3 gets (3, 8, 9) and (3,
      // 9, 10) below. Node numbers therefore stay within the ten rows used.
      t.set_simplex(s, 2, 4 + k, 5 + k);
      f2.push_back(s);
    }
    for (int k = 1; k < size3; ++k, ++s) {
      t.set_simplex(s, 3, 7 + k, 8 + k);
      f3.push_back(s);
    }
    t.set_fan(1, {1, 2}, -1);
    t.set_fan(2, f2, type2);
    t.set_fan(3, f3, -1);
    // The remaining fans are gathered from the simplices themselves, so the two tables agree. s is
    // one past the last simplex at this point.
    for (int i = 4; i <= 10; ++i) {
      std::vector<int> f;
      for (int k = 1; k < s; ++k)
        if (t.simp(k, 1) == i || t.simp(k, 2) == i || t.simp(k, 3) == i) f.push_back(k);
      t.set_fan(i, f, -1);
    }
    // Numbered coordinates show later which row moved where.
    for (int i = 1; i <= 10; ++i) t.xn[i - 1] = i;  // x coordinate = number
    return t;
  }
  std::string log() {
    diviva::fortio::close(kLog);
    return read_file("fort.31");
  }
};

TEST_F(NodequTest, MergesThreeAndThreeAndRenumbers) {
  // Three and three make exactly six simplices, the most that a fan can hold, so this merge is
  // just possible.
  Tables t = make(3, 3);
  int nodpt = 10, kept = 0, ierr = -1;
  const double xnew[3] = {7.5, 0, 0};
  diviva::nodequ(t.tables(), xnew, nodpt, 1, 2, 1, 2, 3, kept, kLog, ierr);
  EXPECT_EQ(ierr, 0) << log();
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(nodpt, 9);
  EXPECT_EQ(t.node(2, 8), 6);
  // The merged node takes the position passed in, neither that of old node 2 nor that of old node
  // 3.
  EXPECT_EQ(t.xn[1], 7.5);
  // Node 3 is gone: old nodes 4..10 are now 3..9 in every simplex.
  for (int s = 1; s <= 6; ++s)
    for (int c = 1; c <= 3; ++c) EXPECT_LE(t.simp(s, c), 9);
  EXPECT_EQ(t.simp(2, 2), 2);  // corner 3 became the kept node 2
  EXPECT_EQ(t.simp(2, 3), 3);  // old node 4
  EXPECT_EQ(t.xn[2], 4.0);     // coordinates moved up one row
}

TEST_F(NodequTest, RefusalsLeaveTablesUnchanged) {
  {
    // Four and three make seven simplices, one more than a fan can hold.
    Tables t = make(4, 3);
    const Tables before = t;
    int nodpt = 10, kept = 0, ierr = 0;
    const double xnew[3] = {0, 0, 0};
    diviva::nodequ(t.tables(), xnew, nodpt, 1, 2, 1, 2, 3, kept, kLog, ierr);
    EXPECT_EQ(ierr, 36);
    // The whole tables are compared, so a refusal that comes after some entries were already
    // changed would be noticed.
    EXPECT_EQ(t.nod, before.nod);
    EXPECT_EQ(t.sim, before.sim);
  }
  {
    // Type 0 declares node 2 interior. The fans are small enough here, so just the type can be the
    // reason for the refusal.
    Tables t = make(2, 2, 0);
    const Tables before = t;
    int nodpt = 10, kept = 0, ierr = 0;
    const double xnew[3] = {0, 0, 0};
    diviva::nodequ(t.tables(), xnew, nodpt, 1, 2, 1, 2, 3, kept, kLog, ierr);
    EXPECT_EQ(ierr, 35);
    EXPECT_EQ(t.nod, before.nod);
    EXPECT_EQ(t.xn, before.xn);
    EXPECT_EQ(nodpt, 10);
  }
  // The unit stays open between the two calls, and one reading finds both messages.
  const std::string l = log();
  EXPECT_NE(l.find(" NODEQN-ERROR=    36 Identified node has too many simplices"), std::string::npos) << l;
  EXPECT_NE(l.find(" NODEQN-ERROR=    35 Identification of interior nodes not allowed"), std::string::npos) << l;
}

class DatoutTest : public InWorkDir {
 protected:
  void write_case(int nvar) {
    const int maxnod = 3, maxsim = 1;
    std::vector<int> nod(3 * 8, 0), sim{1, 2, 3};
    std::vector<double> xn(3 * 7);
    // One node each of the interior, open and boundary type, so all three values appear in the
    // output.
    const int types[3] = {0, -1, 2};
    for (int i = 1; i <= 3; ++i) {
      nod[(i - 1)] = 1;
      nod[(i - 1) + 6 * maxnod] = types[i - 1];
      nod[(i - 1) + 7 * maxnod] = 1;
      // Fractions with powers of two are exact in binary, so the printed digits don't depend on
      // rounding in the test. For node 1 they run from 11/8 * 2^-8 to 17/8 * 2^16, and the signs
      // alternate, which exercises the number format over a wide range.
      for (int k = 1; k <= nvar; ++k)
        xn[(i - 1) + (k - 1) * maxnod] = ((i + k) % 2 == 0 ? 1.0 : -1.0) * (i * 10 + k) / 8.0 * std::ldexp(1.0, 4 * (k - 3));
    }
    diviva::datout(nvar, maxnod, nod.data(), maxsim, sim.data(), xn.data(), 3, 1, kDat);
  }
  static std::string golden(const std::string& name) {
    // The tests run in a directory of their own, so the stored results are found through the path
    // of the test sources.
    return read_file(std::filesystem::path(qelkin::testing::test_dir()) / "golden" / name);
  }
};

TEST_F(DatoutTest, TwoVariablesOneRecordPerNode) {
  write_case(2);
  EXPECT_EQ(read_file("pitdat"), golden("pitdat_n2.txt"));
  EXPECT_EQ(read_file("pittec"), golden("pittec_n2.txt"));
}

TEST_F(DatoutTest, DataUnitOfTheTecplotFile) {
  write_case(2);
  const std::string tec = read_file("pittec");
  // The files of the first run are removed, since otherwise they could be read as the result of
  // the second one.
  std::filesystem::remove("pitdat");
  std::filesystem::remove("pittec");
  // pitdat on unit 43 as well: both files complete.
  const int maxnod = 3, maxsim = 1;
  std::vector<int> nod(3 * 8, 0), sim{1, 2, 3};
  std::vector<double> xn(3 * 2, 0.0);
  diviva::datout(2, maxnod, nod.data(), maxsim, sim.data(), xn.data(), 3, 1, 43);
  EXPECT_EQ(read_file("pitdat").substr(0, 21), "         3         1\n");
  // The coordinates are all zero this time, so just the beginning of the file can be compared with
  // the earlier one.
  EXPECT_EQ(read_file("pittec").substr(0, 44), tec.substr(0, 44));
}

TEST_F(DatoutTest, SevenVariablesNamesOnTwoRecords) {
  write_case(7);
  EXPECT_EQ(read_file("pitdat"), golden("pitdat_n7.txt"));
  EXPECT_EQ(read_file("pittec"), golden("pittec_n7.txt"));
}

}  // namespace
