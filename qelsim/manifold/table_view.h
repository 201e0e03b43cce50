#pragma once
// A view of an ILDM table held elsewhere: its cell lattice and its vertex
// property rows, in the storage of whoever holds the table (the generator's
// in-memory table, a table read from its file, a relaxation grid).
//
// Arrays are column-major; indices in comments count from 1.

#include "qelsim/manifold/newgen.h"

namespace qelsim {

// The cell lattice and property rows of a table.  Routines that fill a table
// write NVERT and NCELL back into the view.
struct TableView {
  int ndim = 0;             // table dimension
  int n2dim = 0;            // corners of a cell, 2**NDIM
  int nvert = 0;            // vertices
  int ncell = 0;            // cells
  int nprop = 0;            // words of a property row (leading dimension of PROP)
  double* prop = nullptr;   // PROP (NPROP x vertices): the property rows
  int* icord = nullptr;     // ICORD (NDIM x vertices): lattice coordinates of the vertices
  int* iret = nullptr;      // IRET (vertices): vertex codes
  int* iy = nullptr;        // IY (NDIM x cells): lattice coordinates of the cell origins
  int* ivert = nullptr;     // IVERT (N2DIM x cells): corner vertices of the cells
};

// The view of the generator's table G.
inline TableView view_of(GeneratorTable& g) {
  return {.ndim = g.ndim,
          .n2dim = g.n2dim,
          .nvert = g.nvert,
          .ncell = g.ncell,
          .nprop = g.nprop,
          .prop = g.prop.data(),
          .icord = g.icord.data(),
          .iret = g.iret.data(),
          .iy = g.iy.data(),
          .ivert = g.ivert.data()};
}

}  // namespace qelsim
