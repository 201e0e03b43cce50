#pragma once
// Boundary of the region of realizable compositions and the start states of
// reaction trajectories spread along it.
//
// Matrices are column-major with the leading dimensions named in the
// comments; indices in comments count from 1.  Every inconsistent input
// writes its message (standard error unless noted) and ends the run with a
// non-zero status.

#include "qelsim/manifold/simman.h"

namespace qelsim {

// Vertices of {phi >= 0, EV(1..NE, 1..N) phi = B} among the first N species
// (NE must be 4, NS <= 80).  XV (NS x NVM): column v is vertex v, words
// N+1..NS zero; NV the vertex count.  Summary on unit 6, rejected pairs on
// fort.8, coincident pairs on fort.9.
void vert(const double* ev, int ldev, const double* b, int ne, int n, int ns, int& nv, double* xv, int nvm);

// Convex hull of N points of the plane, counter-clockwise from the leftmost
// (lowest among near-ties) point; NH vertices in IH (first not repeated).
void hull(const double* x, const double* y, int n, int& nh, int* ih);

// LT = 1 when point 2 should replace point 1 as the next hull vertex seen
// from point 0, else 0.
void xangle(double x0, double y0, double x1, double y1, double x2, double y2, double asmall, int& lt);

// Rotates IH(1..NV) so that it starts at the vertex of XV (NS x NVM) that
// coincides with the composition PM(1..NS).  Columns NVM-1, NVM are scratch.
void mixpt(const double* pm, double* xv, int ns, int nv, int* ih, int nvm);

// NT2 points PHIG (LDP x NT2) at equal arc length along the closed polygon
// IH(1..NV) (IH(NV) = IH(1)) through the columns of XV (LDXV x .), N words.
void gcurve(const double* xv, int ldxv, int n, int nv, const int* ih, int nt2, double* phig, int ldp);

// Orthonormalises the NV columns of V (ND x NV) in place, last column first.
void orthgs(double* v, int nd, int nv);
// A = A - (A.B) B.
void ortho2(double* a, const double* b, int n);
// V = V / |V|.
void unitv(double* v, int n);

// Start states W.PSIG (NHPW x NT1 x NT2) along the boundary of the
// realizable region for NT1 mixture fractions.  CMAT (NC x NHPW, ld NC).
// Work arrays of W: TABVAR(NE+2), EV(NE x NS), DC(NMM x NMM), XI(NE),
// PSIM(NHPW), XV(NS x NVM), X, Y, IH (NVM each), PHIG(NS x NT2), RW (at least
// NMM words); its other pieces, LEFTRW, LEFTIW, IW, and RPAR and IPAR are not
// used.
void mangen(int ndmg, int nt1, int nt2, int ns, int ne, int nmm, int nhpw, int nc, const double* cmat, int nvm,
            const SimmanWork& w, int msgfil, double* rpar, int* ipar);

// Mixture of the feed streams for the M mixture fractions F: MODE 2 from the
// element vectors echi, MODE 3 from the stream states chi (N words).
void chicom(int mode, int n, int m, const double* f, double* x);

// Y = A^T X with A (N x N).
void ctrans(const double* a, const double* x, int n, double* y);

}  // namespace qelsim
