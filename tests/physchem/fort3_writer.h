#pragma once
// Builds problem-file sections line by line, column by column, following
// the record layouts the preprocessor writes (labels of fixed width,
// 1PE fields, five values per record with continuation lines from column 1).

#include <cstdio>
#include <string>
#include <vector>

namespace physchem_test {

inline std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
inline std::string fmti(const char* f, int v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
inline std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

struct Fort3 {
  std::string text;
  void line(const std::string& s) { text += s + "\n"; }

  // A list of reals after a 12-column label, `per` values per record.
  void reals(const std::string& label12, const std::vector<double>& v, const char* f, const std::string& sep,
             int per = 5) {
    std::string l = label12;
    int k = 0;
    for (double x : v) {
      if (k == per) {
        line(l);
        l.clear();
        k = 0;
      }
      l += fmt(f, x) + sep;
      ++k;
    }
    line(l);
  }
  void names(const std::string& label12, const std::vector<std::string>& v, int width) {
    std::string l = label12;
    int k = 0;
    for (const auto& s : v) {
      if (k == 5) {
        line(l);
        l.clear();
        k = 0;
      }
      l += pad(s, width) + std::string(10 - width, ' ');
      ++k;
    }
    line(l);
  }
  void count(int n, const std::string& label) { line(fmti("%5d", n) + label); }

  // Two records of the reaction and two of its fall-off values.
  void reaction(const std::vector<int>& slots6, double a, double b, double e, int code, double x1, double x2,
                double x3, const std::vector<double>& f8) {
    std::string l;
    for (int s : slots6) l += " " + fmti("%5d", s);
    l += "   " + fmt("%11.4E", a) + " " + fmt("%11.4E", b) + " " + fmt("%11.4E", e) + " ";
    line(l);
    line(" " + fmti("%5d", code) + std::string(33, ' ') + fmt("%11.3E", x1) + " " + fmt("%11.3E", x2) + " " +
         fmt("%11.3E", x3) + " ");
    line(std::string(25, ' ') + fmt("%11.4E", f8[0]) + " " + fmt("%11.4E", f8[1]) + " " + fmt("%11.4E", f8[2]) +
         " ");
    line(std::string(25, ' ') + fmt("%9.2E", f8[3]) + " " + fmt("%9.2E", f8[4]) + " " + fmt("%9.2E", f8[5]) + " " +
         " " + fmt("%9.2E", f8[6]) + " " + fmt("%9.2E", f8[7]));
  }
  // Triples, four per record, at least one record.
  void triples(const std::vector<int>& t) {
    std::string l;
    int k = 0;
    for (std::size_t g = 0; g + 2 < t.size(); g += 3) {
      if (k == 4) {
        line(l);
        l.clear();
        k = 0;
      }
      l += "  " + fmti("%5d", t[g]) + fmti("%5d", t[g + 1]) + fmti("%5d", t[g + 2]);
      ++k;
    }
    line(l);
  }
  void irever(const std::vector<int>& v) {
    std::string l = " IREVER     ";
    int k = 0;
    for (int x : v) {
      if (k == 30) {
        line(l);
        l = " IREVER     ";
        k = 0;
      }
      l += fmti("%2d", x);
      ++k;
    }
    line(l);
  }
  void efficiencies(const std::string& name4, const std::vector<double>& e) {
    reals(" EFF." + pad(name4, 4) + "   ", e, "%11.4E", " ");
  }
};

}  // namespace physchem_test
