#pragma once
// The OPTIONS block read as the preprocessor reads it: the test writes the
// block to fort.10, and genopt takes it from there with every option name,
// the listing on unit 16 and the option records on unit 3.

#include <array>
#include <string>
#include <vector>

#include "diviva/problem/options.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre_support.h"

namespace qelpretest {

// What genopt made of the block: the option vector and its verdict.
struct OptionsRead {
  std::array<int, diviva::opt::kCount> nopt{};
  bool ok = false;
};

// Reads the OPTIONS block of fort.10 through genopt. `ok_before` is the
// verdict before the call, so that a test sees genopt set it whichever way
// it stood.
inline OptionsRead read_options(bool ok_before) {
  std::vector<std::string> names(qelpre::kOptionNames.begin(), qelpre::kOptionNames.end());
  OptionsRead r;
  r.ok = ok_before;
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  qelpre::genopt(diviva::opt::kCount, config, kList, 3, names.data(), r.nopt.data(), r.ok);
  return r;
}

}  // namespace qelpretest
