// The mechanism text walked once into memory.

#include "qelpre/input/mechwalk.h"

namespace qelpre {

namespace {

constexpr std::size_t kColumns = 80;  // a line of the mechanism as its readers take it

std::string card(std::string_view text) {
  std::string line(text.substr(0, std::min(text.size(), kColumns)));
  line.resize(kColumns, ' ');
  return line;
}

// What the line of `r` held past column 80: what the copy left out, or the
// record's own columns past 80 (a file of its own).
std::string past_the_card(const WalkedRecord& r) {
  std::string t = r.text.size() > kColumns ? r.text.substr(kColumns) : std::string();
  t += r.beyond;
  t.erase(t.find_last_not_of(" \t\r") == std::string::npos ? 0 : t.find_last_not_of(" \t\r") + 1);
  return t;
}

}  // namespace

const std::string& MechanismWalk::beyond_last() const {
  static const std::string kNone;
  const int r = cursor_ > size() ? size() : cursor_;
  return r >= 1 && static_cast<std::size_t>(r) <= beyond_.size() ? beyond_[static_cast<std::size_t>(r - 1)] : kNone;
}

MechanismWalk::MechanismWalk(const TextWalk& text) : file_(text.file) {
  lines_.reserve(text.records.size());
  numbers_.reserve(text.records.size());
  for (const WalkedRecord& r : text.records) {
    lines_.push_back(card(r.text));
    numbers_.push_back(r.line);
    beyond_.push_back(past_the_card(r));
  }
  if (text.unreadable != 0) {
    unreadable_ = text.unreadable;
    unread_text_ = text.unread_text();
  }
}

MechanismWalk MechanismWalk::of_unit(int unit) { return MechanismWalk(walk_text(unit)); }

MechanismWalk MechanismWalk::of_config(const ConfigWalk& config) {
  MechanismWalk w;
  w.file_ = config.file;
  for (const WalkedRecord& r : config.records) {
    w.lines_.push_back(card(r.text));
    w.numbers_.push_back(r.line);
    w.beyond_.push_back(past_the_card(r));
  }
  w.cursor_ = config.cursor;
  return w;
}

bool MechanismWalk::next(std::string& line) {
  if (cursor_ >= size()) {
    cursor_ = size() + 1;  // after the end, as a unit after its end of file
    line.assign(kColumns, ' ');
    return false;
  }
  line = lines_[static_cast<std::size_t>(cursor_++)];
  return true;
}

SourceLine MechanismWalk::source(int record) const {
  if (record < 1 || record > size()) return {file_, 0};
  return {file_, numbers_[static_cast<std::size_t>(record - 1)]};
}

std::string MechanismWalk::where() const {
  const SourceLine s = last();
  return s.file + ", line " + std::to_string(s.line);
}

}  // namespace qelpre
