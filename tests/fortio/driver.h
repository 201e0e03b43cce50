#pragma once
// Case driver of the record layer, shared by the `fmtdrive` tool and the
// tests.  One case per line, fields separated by TAB:
//
//   W <format> <item>...        items i:123  d:1.5e3  f:1.5  s:text  l:T
//   R <format> <types> <record> types one letter per item: i d f s l
//                               (s may carry a declared length: s8);
//                               "\n" in the record separates records
//
// W prints the records produced, R prints one item per line (integers in
// decimal, reals as %.17g, text in double quotes, logicals T/F); a format or
// transfer error prints ERR, end of file EOF; every case ends with "%%".
// Empty lines and lines starting with '#' are skipped.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "diviva/fortio/detail.h"
#include "diviva/fortio/fortio.h"

namespace fortio_driver {

inline std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> f;
  std::size_t start = 0;
  for (;;) {
    std::size_t t = line.find('\t', start);
    if (t == std::string::npos) {
      f.push_back(line.substr(start));
      return f;
    }
    f.push_back(line.substr(start, t - start));
    start = t + 1;
  }
}

// "\n" -> newline, "\t" -> tab, "\\" -> backslash.
inline std::string unescape(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[i + 1];
      if (c == 'n') {
        r.push_back('\n');
        ++i;
        continue;
      }
      if (c == 't') {
        r.push_back('\t');
        ++i;
        continue;
      }
      if (c == '\\') {
        r.push_back('\\');
        ++i;
        continue;
      }
    }
    r.push_back(s[i]);
  }
  return r;
}

inline std::string g17(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

inline void run_write(const std::vector<std::string>& f, std::ostream& out) {
  using diviva::fortio::OutArg;
  namespace d = diviva::fortio::detail;
  std::deque<std::string> texts;
  std::vector<OutArg> items;
  for (std::size_t k = 2; k < f.size(); ++k) {
    const std::string& it = f[k];
    if (it.size() < 2 || it[1] != ':') {
      out << "ERR\n%%\n";
      return;
    }
    std::string v = it.substr(2);
    switch (it[0]) {
      case 'i': items.emplace_back(std::strtoll(v.c_str(), nullptr, 10)); break;
      case 'd': items.emplace_back(std::strtod(v.c_str(), nullptr)); break;
      case 'f': items.emplace_back(std::strtof(v.c_str(), nullptr)); break;
      case 'l': items.emplace_back(v == "T" || v == "t" || v == ".TRUE." || v == "1"); break;
      case 's':
        texts.push_back(unescape(v));
        items.emplace_back(std::string_view(texts.back()));
        break;
      default: out << "ERR\n%%\n"; return;
    }
  }
  std::vector<std::string> recs;
  const d::Format& fmt = d::parse_format(f[1]);
  d::Status st = d::format_write(fmt, items, [&](std::string_view r) { recs.emplace_back(r); });
  if (st.stat != diviva::fortio::IoStat::ok) {
    out << "ERR\n%%\n";
    return;
  }
  for (const auto& r : recs) out << r << '\n';
  out << "%%\n";
}

inline void run_read(const std::vector<std::string>& f, std::ostream& out) {
  using diviva::fortio::InArg;
  using diviva::fortio::IoStat;
  namespace d = diviva::fortio::detail;
  if (f.size() < 3) {
    out << "ERR\n%%\n";
    return;
  }
  const std::string& types = f[2];
  std::string text = f.size() > 3 ? unescape(f[3]) : std::string();
  struct Item {
    char t;
    long len;
  };
  std::vector<Item> spec;
  for (std::size_t i = 0; i < types.size(); ++i) {
    char t = types[i];
    long len = 0;
    while (i + 1 < types.size() && types[i + 1] >= '0' && types[i + 1] <= '9') len = len * 10 + (types[++i] - '0');
    spec.push_back({t, len});
  }
  std::deque<int> ints;
  std::deque<double> dbls;
  std::deque<float> flts;
  std::deque<std::string> strs;
  std::deque<bool> bools;
  std::vector<InArg> items;
  for (const auto& s : spec) {
    switch (s.t) {
      case 'i': ints.push_back(0); items.emplace_back(ints.back()); break;
      case 'd': dbls.push_back(0); items.emplace_back(dbls.back()); break;
      case 'f': flts.push_back(0); items.emplace_back(flts.back()); break;
      case 'l': bools.push_back(false); items.emplace_back(bools.back()); break;
      case 's': strs.emplace_back(static_cast<std::size_t>(s.len), ' '); items.emplace_back(strs.back()); break;
      default: out << "ERR\n%%\n"; return;
    }
  }
  std::size_t pos = 0;
  bool done = false;
  const d::Format& fmt = d::parse_format(f[1]);
  d::Status st = d::format_read(fmt, items, [&](std::string& r) {
    if (done) return false;
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      r = text.substr(pos);
      done = true;
    } else {
      r = text.substr(pos, nl - pos);
      pos = nl + 1;
    }
    return true;
  });
  if (st.stat == IoStat::end) {
    out << "EOF\n%%\n";
    return;
  }
  if (st.stat != IoStat::ok) {
    out << "ERR\n%%\n";
    return;
  }
  std::size_t ii = 0, id = 0, iff = 0, is = 0, il = 0;
  for (const auto& s : spec) {
    switch (s.t) {
      case 'i': out << ints[ii++] << '\n'; break;
      case 'd': out << g17(dbls[id++]) << '\n'; break;
      case 'f': out << g17(static_cast<double>(flts[iff++])) << '\n'; break;
      case 'l': out << (bools[il++] ? "T" : "F") << '\n'; break;
      case 's': out << '"' << strs[is++] << "\"\n"; break;
      default: break;
    }
  }
  out << "%%\n";
}

// Runs every case of `in`, writing the results to `out`.
inline void run_cases(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto f = split_tabs(line);
    if (f.size() < 2) {
      out << "ERR\n%%\n";
      continue;
    }
    if (f[0] == "W") run_write(f, out);
    else if (f[0] == "R") run_read(f, out);
    else out << "ERR\n%%\n";
  }
}

}  // namespace fortio_driver
