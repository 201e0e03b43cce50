#pragma once
// Pair codes of the " IREVER" records of the problem file: one per reaction,
// negative when the reaction is flagged for sensitivity analysis.
// Written by qelpre (genmec); read by qelpre's reduced mechanism and by qelsim
// (the sensitivity list decodes them, the reverse-rate check of a data set
// tells the reverses the preprocessor fitted from those of the mechanism).

namespace diviva::pair_code {

enum Code : int {
  kSingle = 1,           // a reaction without a partner
  kForward = 2,          // a reversible reaction of the mechanism ...
  kReverse = 3,          // ... followed by the reverse the preprocessor made for it
  kWrittenForward = 4,   // a one-way reaction of the mechanism ...
  kWrittenReverse = 5,   // ... followed by its reverse, also written in the mechanism
};

// The code without its sensitivity sign, written pairs taken as pairs:
// 1 single, 2 forward, 3 reverse of a pair.
inline int pair_role(int code) {
  const int c = code < 0 ? -code : code;
  return c >= kWrittenForward ? c - (kWrittenForward - kForward) : c;
}

}  // namespace diviva::pair_code
