#pragma once
// Where an entry (row, column) of the left-hand matrix lies in the structured
// storage of the iteration matrix, and whether it fits there at all.

namespace diviva::limex_detail {

// True when full position (ir, ic) of an N×N matrix lies inside the storage
// structure of descriptor imat (dense: anywhere; band: within the band;
// block tridiagonal: within the three block diagonals).
inline bool entry_fits(const int* imat, int n, int ir, int ic) {
  if (ir < 1 || ir > n || ic < 1 || ic > n) return false;
  switch (imat[0]) {
    case 0:
      return true;
    case 1: {
      const int ml = imat[2], mu = imat[3];
      return ir - ic <= ml && ic - ir <= mu;
    }
    case 2: {
      const int nd0 = imat[2];
      const int rb = (ir - 1) / nd0 + 1, cb = (ic - 1) / nd0 + 1;
      return cb - rb >= -1 && cb - rb <= 1;
    }
    default:
      return false;
  }
}

}  // namespace diviva::limex_detail
