#pragma once
// Records of the output files that carry a count (rows, points, vertices):
// the count stands in the field the record has always had while it fits,
// so that the files of ordinary runs keep their layout byte for byte, and
// in a wider field beyond, so that a run of any length writes its counts
// (never a field of asterisks).

namespace qelsim {

struct CountedRecord {
  const char* narrow;  // the record with its usual field
  const char* wide;    // the record for a count beyond it
  int narrow_max;      // the largest count of the usual field
  const char* format(long long count) const { return count >= 0 && count <= narrow_max ? narrow : wide; }
};

// The heading of a point table (fort.28, fort.48, fort.49, the tables of
// the manifold stages): "ZONE I=" and the number of points in four digits,
// or in as many as it has.
inline constexpr CountedRecord kZoneLine{"('ZONE I=',I4,', J=1, F=POINT')", "('ZONE I=',I0,', J=1, F=POINT')", 9999};

// The heading of a block of fort.29 (">DATA", its rows in five digits, the
// header A28), and of the table of a zone run ("%>DATA").  The wide form
// has a field of ten digits, which holds any count: the heading is written
// before its rows and again in place as they come, so its width is fixed
// once the count outgrows five digits.
inline constexpr CountedRecord kDataHeading{"('>DATA',I5,A28)", "('>DATA',I10,A28)", 99999};
inline constexpr CountedRecord kZoneDataHeading{"('%>DATA',I5,A28)", "('%>DATA',I10,A28)", 99999};
// The heading of the crank-angle table of an engine run (fort.39), written
// with its rows at the end of the data set.
inline constexpr CountedRecord kEngineDataHeading{"('%DATA',I5,A28)", "('%DATA',I10,A28)", 99999};

// The heading of a table of cells (the ILDM tables and their sensitivities):
// "ZONE N=" the vertices and "E=" the cells, five digits each (six beyond
// three dimensions), or as many as the larger count has.
inline constexpr CountedRecord kQuadrilateralZone{"('ZONE N=',I5,', E=',I5,', ET= QUADRILATERAL, F=FEPOINT')",
                                                  "('ZONE N=',I0,', E=',I0,', ET= QUADRILATERAL, F=FEPOINT')", 99999};
inline constexpr CountedRecord kBrickZone{"('ZONE N=',I5,', E=',I5,', ET= BRICK, F=FEPOINT')",
                                          "('ZONE N=',I0,', E=',I0,', ET= BRICK, F=FEPOINT')", 99999};
inline constexpr CountedRecord kCellZone{"('ZONE N=',I6,', E=',I6)", "('ZONE N=',I0,', E=',I0)", 999999};
// The heading of the cells of a table of NDIM controlled variables, for its
// counts of vertices and cells.
inline const char* cell_zone_format(int ndim, long long nvert, long long ncell) {
  const CountedRecord& r = ndim <= 2 ? kQuadrilateralZone : ndim == 3 ? kBrickZone : kCellZone;
  return r.format(nvert > ncell ? nvert : ncell);
}

}  // namespace qelsim
