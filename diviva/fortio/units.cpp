// The unit table: unit-addressed sequential text files, standard streams,
// internal files and the program end.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/detail.h"
#include "diviva/fortio/fortio.h"

namespace diviva::fortio {
namespace {

namespace fs = std::filesystem;
using detail::Format;
using detail::Status;

enum class Stream { file, out, in, err };

// Records held back from a file: blocks of fixed size filled one after the
// other, so that holding a long table costs the pages of its text once
// (one growing string copies itself on every doubling, to fresh pages).
class HeldRecords {
 public:
  bool empty() const { return bytes_ == 0; }
  void append(std::string_view record) {
    put(record);
    put("\n");
    bytes_ += record.size() + 1;
  }
  // Writes the records to FP; true when all went out.  Empties the store
  // either way (its blocks are kept for the next records).
  bool write_to(FILE* fp) {
    bool ok = true;
    for (std::string& b : blocks_) {
      if (ok && !b.empty()) ok = std::fwrite(b.data(), 1, b.size(), fp) == b.size();
    }
    clear();
    return ok;
  }
  void clear() {
    for (std::string& b : blocks_) b.clear();
    used_ = 0;
    bytes_ = 0;
  }

 private:
  static constexpr std::size_t kBlock = 32768;
  void put(std::string_view text) {
    while (!text.empty()) {
      if (used_ == blocks_.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
      }
      std::string& b = blocks_[used_];
      const std::size_t take = std::min(kBlock - b.size(), text.size());
      b.append(text.substr(0, take));
      text.remove_prefix(take);
      if (b.size() == kBlock) ++used_;
    }
  }
  std::vector<std::string> blocks_;
  std::size_t used_ = 0;   // blocks filled up
  std::size_t bytes_ = 0;  // bytes held
};

struct Unit {
  int number = 0;
  Stream stream = Stream::file;
  std::string name;   // as given ("fort.N" when implicit); empty for scratch
  std::string path;   // absolute, for matching two units on one file
  FILE* fp = nullptr;
  bool scratch = false;
  bool cut_on_write = false;  // not at the end: a write truncates what follows
  bool last_write = false;
  bool last_read = false;
  bool at_eof = false;
  bool dirty = false;
  int read_only = 0;  // errno of the refused read-write open, 0: writable
  bool hold = false;  // records wait in `held` until the unit is flushed
  HeldRecords held;   // records (with their line ends) not yet handed to fp
  long long connection = 0;  // which connection of the unit this is (Table::connections_)
  long long line = 0;        // records before the present position; -1 not known (opened at the end)
};

std::string absolute_path(const std::string& name) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(name), ec);
  if (ec) return name;
  return p.lexically_normal().string();
}

std::string reason_text(int err) { return err != 0 ? std::strerror(err) : "Input/output error"; }

class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() {
    shutdown();
    // A normal program end (return from main) with a listing or a file that
    // could not be written whole still ends with a failure status.
    if (failed()) {
      report_pending();
      std::fflush(stderr);
      std::_Exit(2);
    }
  }

  std::string last_error;
  bool read_failed = false;  // the last record read met a read error, not the end

  // Standard output buffer (units 6 and star).  To a pipe, a socket or a
  // terminal every record goes out as it is written, so that whoever reads
  // the listing follows the program and nothing is held back when the
  // program is ended by a signal; to a file the records are gathered.
  void out_record(std::string_view r) {
    out_.append(r);
    out_.push_back('\n');
    if (out_through() || out_.size() > (1u << 13)) flush_out();
  }
  // What standard output is may have changed (a program that redirects it
  // flushes first): it is looked at again at the next record.
  void forget_out_mode() { out_through_ = -1; }
  bool out_through() {
    if (out_through_ < 0) out_through_ = streams_through(STDOUT_FILENO) ? 1 : 0;
    return out_through_ == 1;
  }
  static bool streams_through(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(fd) == 1;
  }
  void flush_out() {
    if (out_failed_) {
      out_.clear();
      return;
    }
    errno = 0;
    bool ok = true;
    if (!out_.empty()) {
      ok = std::fwrite(out_.data(), 1, out_.size(), stdout) == out_.size();
      out_.clear();
    }
    if (std::fflush(stdout) != 0) ok = false;
    if (!ok || std::ferror(stdout)) {
      out_failed_ = true;
      out_reason_ = reason_text(errno);
    }
  }

  // ---- write failures: noted where they happen, reported by the caller ----
  bool failed() const { return out_failed_ || pending_.has_value(); }
  bool out_failed() const { return out_failed_; }
  bool has_pending() const { return pending_.has_value(); }
  std::optional<WriteFailure> take_pending() {
    auto p = std::move(pending_);
    pending_.reset();
    return p;
  }
  // The runtime's text for what failed (standard error).
  void report_pending() {
    if (out_failed_ && !out_reported_) {
      std::fprintf(stderr, "Fortran runtime error: Cannot write to standard output: %s\n", out_reason_.c_str());
      out_reported_ = true;
    }
    if (pending_) {
      std::fprintf(stderr, "Fortran runtime error: Cannot write to file '%s': %s\n", pending_->file.c_str(),
                   pending_->reason.c_str());
      pending_.reset();
    }
  }
  void clear_failures() {
    out_failed_ = out_reported_ = false;
    pending_.reset();
  }

  // Notes the failure of a file unit and closes it without writing more.
  void fail_unit(Unit& u, const std::string& reason) {
    if (!pending_) pending_ = WriteFailure{u.number, u.name, reason};
    last_error = "Cannot write to file '" + u.name + "': " + reason;
    u.held.clear();
    if (u.fp) {
      std::fclose(u.fp);
      u.fp = nullptr;
    }
    u.dirty = false;
  }
  // Flushes a file unit; false (and the unit failed) when the data did not go out.
  // `held` false leaves held records waiting (flush_all()).
  bool flush_fp(Unit& u, bool held = true) {
    if (!u.fp) return true;
    if (held && !release(u)) return false;
    errno = 0;
    if (std::fflush(u.fp) != 0 || std::ferror(u.fp)) {
      fail_unit(u, reason_text(errno));
      return false;
    }
    return true;
  }

  // Hands the held records of a unit to its stream; false (and the unit
  // failed) when they do not go.
  bool release(Unit& u) {
    if (u.held.empty() || !u.fp) return true;
    errno = 0;
    const bool ok = u.held.write_to(u.fp);
    if (!ok) fail_unit(u, reason_text(errno));
    return ok;
  }

  Unit* find(int n) {
    auto it = units_.find(n);
    return it == units_.end() ? nullptr : &it->second;
  }

  static Stream default_stream(int n) {
    if (n == 6 || n == star) return Stream::out;
    if (n == 5) return Stream::in;
    if (n == 0) return Stream::err;
    return Stream::file;
  }

  // The unit, opened implicitly when needed ("fort.N"; a missing file is
  // created empty, so that reading it meets end of file).
  Unit* get(int n) {
    if (Unit* u = find(n)) return u;
    Stream s = default_stream(n);
    if (s != Stream::file) {
      Unit u;
      u.number = n;
      u.stream = s;
      u.connection = ++connections_;
      return &units_.emplace(n, u).first->second;
    }
    if (n < 0) {
      last_error = "Bad unit number " + std::to_string(n);
      return nullptr;
    }
    if (open(n, "fort." + std::to_string(n), OpenStatus::unknown, Position::asis) != IoStat::ok) return nullptr;
    return find(n);
  }

  IoStat open(int n, std::string name, OpenStatus status, Position position) {
    if (status == OpenStatus::scratch) {
      close(n, false);
      FILE* fp = std::tmpfile();
      if (!fp) {
        last_error = std::string("Cannot open scratch file for unit ") + std::to_string(n) + ": " + std::strerror(errno);
        return IoStat::error;
      }
      Unit u;
      u.number = n;
      u.fp = fp;
      u.scratch = true;
      u.connection = ++connections_;
      units_[n] = u;
      return IoStat::ok;
    }
    if (name.empty()) name = "fort." + std::to_string(n);
    std::string path = absolute_path(name);
    if (Unit* u = find(n); u && u->stream == Stream::file && !u->scratch && u->path == path &&
                            status != OpenStatus::replace && status != OpenStatus::new_file) {
      if (position == Position::append) seek_end(*u);
      else if (position == Position::rewind) rewind(*u);
      return IoStat::ok;
    }
    close(n, false);
    flush_files();
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    if (exists && fs::is_directory(path, ec)) {
      last_error = "Cannot open file '" + name + "': Is a directory";
      return IoStat::error;
    }
    if (status == OpenStatus::old && !exists) {
      last_error = "Cannot open file '" + name + "': No such file or directory";
      return IoStat::error;
    }
    if (status == OpenStatus::new_file && exists) {
      last_error = "Cannot open file '" + name + "': File exists";
      return IoStat::error;
    }
    FILE* fp = nullptr;
    int read_only = 0;
    if (status == OpenStatus::replace || !exists) {
      fp = std::fopen(path.c_str(), "w+");
    } else {
      fp = std::fopen(path.c_str(), "r+");
      if (!fp) {
        read_only = errno;
        fp = std::fopen(path.c_str(), "r");
      }
    }
    if (!fp) {
      last_error = "Cannot open file '" + name + "': " + std::strerror(errno);
      return IoStat::error;
    }
    Unit u;
    u.number = n;
    u.name = name;
    u.path = path;
    u.fp = fp;
    u.cut_on_write = true;
    u.read_only = read_only;
    u.connection = ++connections_;
    units_[n] = u;
    Unit& ref = units_[n];
    if (position == Position::append) seek_end(ref);
    return IoStat::ok;
  }

  void close(int n, bool remove_file) {
    auto it = units_.find(n);
    if (it == units_.end()) return;
    Unit& u = it->second;
    if (u.stream == Stream::out) flush_out();
    if (u.fp) {
      flush_fp(u);
    }
    if (u.fp) {
      errno = 0;
      if (std::fclose(u.fp) != 0 && u.dirty) fail_unit(u, reason_text(errno));
      u.fp = nullptr;
      if (remove_file && !u.scratch && !u.path.empty()) std::remove(u.path.c_str());
    }
    units_.erase(it);
  }

  void seek_end(Unit& u) {
    if (!u.fp || !flush_fp(u)) return;
    std::fseek(u.fp, 0, SEEK_END);
    u.line = -1;
    u.cut_on_write = false;
    u.last_read = u.last_write = false;
    u.at_eof = false;
  }

  void rewind(Unit& u) {
    if (u.stream == Stream::out) {
      flush_out();
      return;
    }
    if (!u.fp || !flush_fp(u)) return;
    std::fseek(u.fp, 0, SEEK_SET);
    u.cut_on_write = true;
    u.last_read = u.last_write = false;
    u.at_eof = false;
    u.line = 0;
  }

  void backspace(Unit& u) {
    if (!u.fp || !flush_fp(u)) return;
    u.last_read = u.last_write = false;
    u.cut_on_write = true;
    if (u.at_eof) {
      // back over the end-of-file condition only
      u.at_eof = false;
      return;
    }
    off_t off = ftello(u.fp);
    if (off <= 0) return;
    int fd = fileno(u.fp);
    off_t p = off;
    char c = 0;
    if (pread(fd, &c, 1, p - 1) == 1 && c == '\n') --p;
    char buf[4096];
    while (p > 0) {
      off_t chunk = std::min<off_t>(p, static_cast<off_t>(sizeof buf));
      ssize_t got = pread(fd, buf, static_cast<size_t>(chunk), p - chunk);
      if (got != chunk) break;
      off_t i = chunk;
      while (i > 0 && buf[i - 1] != '\n') --i;
      if (i > 0) {
        p = p - chunk + i;
        break;
      }
      p -= chunk;
    }
    fseeko(u.fp, p, SEEK_SET);
    if (p < off && u.line > 0) --u.line;
  }

  void endfile(Unit& u) {
    if (!u.fp || !flush_fp(u)) return;
    off_t off = ftello(u.fp);
    if (ftruncate(fileno(u.fp), off) != 0) last_error = std::strerror(errno);
    fseeko(u.fp, off, SEEK_SET);
    u.cut_on_write = false;
    u.at_eof = true;
  }

  bool write_record(Unit& u, std::string_view r) {
    switch (u.stream) {
      case Stream::out:
        out_record(r);
        return true;
      case Stream::err:
        flush_out();
        std::fwrite(r.data(), 1, r.size(), stderr);
        std::fputc('\n', stderr);
        return true;
      case Stream::in:
        last_error = "Cannot write to standard input";
        return false;
      case Stream::file:
        break;
    }
    if (!u.fp) {
      last_error = "Cannot write to file '" + u.name + "'";
      return false;
    }
    if (u.read_only != 0) {
      fail_unit(u, reason_text(u.read_only));
      return false;
    }
    if (u.last_read || u.at_eof) {
      std::fflush(u.fp);
      fseeko(u.fp, 0, SEEK_CUR);
      u.last_read = false;
    }
    if (u.cut_on_write) {
      std::fflush(u.fp);
      off_t off = ftello(u.fp);
      if (ftruncate(fileno(u.fp), off) != 0) {
        // read-only file
      }
      fseeko(u.fp, off, SEEK_SET);
      u.cut_on_write = false;
    }
    u.at_eof = false;
    u.last_write = true;
    u.dirty = true;
    if (u.line >= 0) ++u.line;
    if (u.hold) {
      u.held.append(r);
      return true;
    }
    errno = 0;
    if (std::fwrite(r.data(), 1, r.size(), u.fp) != r.size() || std::fputc('\n', u.fp) == EOF) {
      fail_unit(u, reason_text(errno));
      return false;
    }
    return true;
  }

  // Reads one record; false at end of file (or error, with last_error set).
  bool read_record(Unit& u, std::string& r) {
    FILE* fp = nullptr;
    switch (u.stream) {
      case Stream::in:
        flush_out();
        fp = stdin;
        break;
      case Stream::out:
      case Stream::err:
        if (u.number == star) {
          flush_out();
          fp = stdin;
          break;
        }
        last_error = "Cannot read from standard output";
        return false;
      case Stream::file:
        fp = u.fp;
        break;
    }
    if (u.stream == Stream::file) {
      // a file still open for writing on another unit is flushed first
      for (auto& [k, o] : units_) {
        if (&o != &u && o.dirty && o.fp && o.path == u.path) {
          release(o);
          if (o.fp) std::fflush(o.fp);
          o.dirty = false;
        }
      }
      if (u.last_write) {
        if (!release(u)) {
          last_error = "Cannot read file '" + u.name + "'";
          read_failed = true;
          return false;
        }
        std::fflush(fp);
        fseeko(fp, 0, SEEK_CUR);
        u.last_write = false;
      }
      u.last_read = true;
      u.cut_on_write = true;
    }
    read_failed = false;
    if (!fp) {
      last_error = "Cannot read file '" + u.name + "'";
      read_failed = true;
      return false;
    }
    r.clear();
    // The first record of a file on a unit that skips the byte-order mark.
    const bool first = u.stream == Stream::file && skip_mark.count(u.number) > 0 && ftello(fp) == 0;
    // Up to the line end, at most kMaxRecord characters: a file of endless
    // bytes without a line end ends the read instead of filling the memory.
    std::size_t got = 0;
    bool ended = false;
    {
      flockfile(fp);
      int c = 0;
      for (;;) {
        take_buffered(fp, r, got, ended);
        if (ended) break;
        if ((c = getc_unlocked(fp)) == EOF) break;
        ++got;
        if (c == '\n') {
          ended = true;
          break;
        }
        if (r.size() == detail::kMaxRecord) break;
        r.push_back(static_cast<char>(c));
      }
      funlockfile(fp);
    }
    if (got == 0 && std::ferror(fp)) {
      const int err = errno;
      std::clearerr(fp);
      last_error = "Cannot read file '" + (u.stream == Stream::file ? u.name : std::string("stdin")) +
                   "': " + reason_text(err);
      read_failed = true;
      return false;
    }
    if (!ended && r.size() == detail::kMaxRecord && got > detail::kMaxRecord) {
      last_error = "Record longer than " + std::to_string(detail::kMaxRecord) + " characters in file '" +
                   (u.stream == Stream::file ? u.name : std::string("stdin")) + "'";
      r.clear();
      read_failed = true;
      return false;
    }
    const bool any = got > 0;
    if (!any) {
      u.at_eof = true;
      std::clearerr(fp);
      last_error = "End of file on unit " + unit_text(u.number) + (u.name.empty() ? "" : " (file '" + u.name + "')");
      return false;
    }
    if (!r.empty() && r.back() == '\r') r.pop_back();
    if (first && r.compare(0, 3, "\xEF\xBB\xBF") == 0) r.erase(0, 3);
    if (u.line >= 0) ++u.line;
    return true;
  }

  // Takes what the stream has already buffered of the record, up to its line
  // end, in one piece (the same characters as the getc loop of
  // read_record(), without a call per character).  The last character
  // before the record length limit is left to that loop.
  static void take_buffered(FILE* fp, std::string& r, std::size_t& got, bool& ended) {
#if defined(__GLIBC__)
    const char* p = fp->_IO_read_ptr;
    const char* e = fp->_IO_read_end;
    if (p == nullptr || p >= e || r.size() >= detail::kMaxRecord) return;
    std::size_t n = std::min(static_cast<std::size_t>(e - p), detail::kMaxRecord - r.size());
    const void* nl = std::memchr(p, '\n', n);
    if (nl != nullptr) {
      n = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
      ended = true;
    }
    r.append(p, n);
    got += n + (ended ? 1 : 0);
    fp->_IO_read_ptr += n + (ended ? 1 : 0);
#else
    (void)fp;
    (void)r;
    (void)got;
    (void)ended;
#endif
  }

  void hold(Unit& u, bool on) {
    if (u.stream != Stream::file) return;
    if (!on) release(u);
    u.hold = on;
  }

  // Where the next record of a file unit begins; -1 for other units.
  long long next_offset(Unit& u) {
    if (u.stream != Stream::file || !u.fp || u.scratch || !release(u)) return -1;
    const off_t off = ftello(u.fp);
    return off < 0 ? -1 : static_cast<long long>(off);
  }

  // The unit of a record mark, open for writing on the file the mark was
  // taken on; nullptr (with the reason set) otherwise.
  Unit* unit_of_mark(const RecordMark& m, const char* none) {
    Unit* u = find(m.unit);
    if (!u || u->stream != Stream::file || !u->fp || u->scratch || m.offset < 0 || u->path != m.path) {
      last_error = none + unit_text(m.unit);
      return nullptr;
    }
    if (u->read_only != 0) {
      fail_unit(*u, reason_text(u->read_only));
      return nullptr;
    }
    return u;
  }

  // Writes `rec` over the record at the mark, which must have its length.
  IoStat rewrite(const RecordMark& m, std::string_view rec) {
    Unit* u = unit_of_mark(m, "No record to write again on unit ");
    if (u == nullptr) return IoStat::error;
    // What the unit holds back goes out first: the old record may be in it.
    if (!flush_fp(*u)) return IoStat::error;
    const int fd = fileno(u->fp);
    std::string old(rec.size() + 1, '\0');
    const auto at = static_cast<off_t>(m.offset);
    if (pread(fd, old.data(), old.size(), at) != static_cast<ssize_t>(old.size()) || old.find('\n') != rec.size()) {
      last_error = "No record of " + std::to_string(rec.size()) + " characters to write again at offset " +
                   std::to_string(m.offset) + " of file '" + u->name + "'";
      return IoStat::error;
    }
    errno = 0;
    if (pwrite(fd, rec.data(), rec.size(), at) != static_cast<ssize_t>(rec.size())) {
      fail_unit(*u, reason_text(errno));
      return IoStat::error;
    }
    // Input that the stream read ahead holds the old record: drop it.
    fseeko(u->fp, ftello(u->fp), SEEK_SET);
    return IoStat::ok;
  }

  // Writes `rec` in place of the record at the mark, whatever its length:
  // what follows the old record moves with the difference, and so does the
  // unit's position when it lies beyond the record.
  IoStat replace(const RecordMark& m, std::string_view rec) {
    Unit* u = unit_of_mark(m, "No record to replace on unit ");
    if (u == nullptr) return IoStat::error;
    if (!flush_fp(*u)) return IoStat::error;
    const int fd = fileno(u->fp);
    const off_t pos = ftello(u->fp);
    struct stat sb {};
    if (pos < 0 || fstat(fd, &sb) != 0 || sb.st_size <= m.offset) {
      last_error = "No record to replace at offset " + std::to_string(m.offset) + " of file '" + u->name + "'";
      return IoStat::error;
    }
    // The old record and everything after it.
    std::string rest(static_cast<std::size_t>(sb.st_size - m.offset), '\0');
    const auto at = static_cast<off_t>(m.offset);
    const std::size_t end = rest.size();
    if (pread(fd, rest.data(), end, at) != static_cast<ssize_t>(end) || rest.find('\n') == std::string::npos) {
      last_error = "No record to replace at offset " + std::to_string(m.offset) + " of file '" + u->name + "'";
      return IoStat::error;
    }
    const std::size_t old_len = rest.find('\n');
    std::string out(rec);
    out.append(rest, old_len, std::string::npos);
    errno = 0;
    if (pwrite(fd, out.data(), out.size(), at) != static_cast<ssize_t>(out.size()) ||
        (out.size() < rest.size() && ftruncate(fd, at + static_cast<off_t>(out.size())) != 0)) {
      fail_unit(*u, reason_text(errno));
      return IoStat::error;
    }
    const auto delta = static_cast<off_t>(rec.size()) - static_cast<off_t>(old_len);
    fseeko(u->fp, pos > at ? pos + delta : pos, SEEK_SET);
    return IoStat::ok;
  }

  void flush_unit(Unit& u) {
    if (u.stream == Stream::out) flush_out();
    if (u.fp && flush_fp(u)) u.dirty = false;
  }
  void flush_files() {
    for (auto& [k, u] : units_) {
      if (u.fp && u.dirty && flush_fp(u, false) && u.held.empty()) u.dirty = false;
    }
  }
  void flush_all() {
    flush_files();
    flush_out();
  }

  void shutdown() {
    flush_out();
    for (auto& [k, u] : units_) {
      if (u.fp) {
        flush_fp(u);
      }
      if (u.fp) {
        errno = 0;
        if (std::fclose(u.fp) != 0 && u.dirty) fail_unit(u, reason_text(errno));
        u.fp = nullptr;
      }
    }
    units_.clear();
    flush_out();
  }

  static std::string unit_text(int n) { return n == star ? std::string("*") : std::to_string(n); }

 private:
  std::map<int, Unit> units_;
  long long connections_ = 0;  // the units connected so far, every connection counted
  std::string out_;
  bool out_failed_ = false;
  int out_through_ = -1;  // standard output streams through (1) or is gathered (0); -1 not yet known
  bool out_reported_ = false;
  std::string out_reason_;
  std::optional<WriteFailure> pending_;

 public:
  std::set<int> finite_only;  // units whose reals must be finite
  std::set<int> discarded;    // units whose records are dropped
  std::set<int> skip_mark;    // units whose file may begin with a UTF-8 byte-order mark
};

Table& table() {
  static Table t;
  return t;
}

WriteFailureHandler failure_handler = nullptr;
StopHook stop_hook = nullptr;
StopAction stop_action = nullptr;

// Reports a write failure noted by the table.  A file goes through the
// program's handler and ends the program.  A listing that cannot be written
// is reported on standard error at once, but the run goes on so that its
// files are written whole; its end status is then non-zero (see stop()).
void check_failures() {
  Table& t = table();
  if (!t.failed()) return;
  if (t.out_failed() && !t.has_pending()) {
    t.report_pending();
    return;
  }
  if (auto f = t.take_pending(); f && failure_handler && !t.out_failed()) {
    WriteFailureHandler h = failure_handler;
    failure_handler = nullptr;  // once: the handler's own end must not re-enter it
    h(*f);
    t.report_pending();
    stop(2);
  } else if (f) {
    // put it back for the runtime's text
    std::fprintf(stderr, "Fortran runtime error: Cannot write to file '%s': %s\n", f->file.c_str(),
                 f->reason.c_str());
  }
  stop(2);
}

[[noreturn]] void fatal(std::string_view format, const Format& f, const std::string& where) {
  Table& t = table();
  t.flush_out();
  detail::format_failure(format, f, where);
  stop(2);
}

[[noreturn]] void fatal_transfer(const std::string& where, const std::string& msg) {
  Table& t = table();
  t.flush_out();
  std::fprintf(stderr, "%s\nFortran runtime error: %s\n", where.c_str(), msg.c_str());
  stop(2);
}

// False (and `message` naming the item and the value) when a real item is
// infinite or NaN.
bool all_finite(std::span<const InArg> items, std::string& message) {
  std::size_t pos = 0;
  for (const InArg& a : items) {
    for (std::size_t k = 0; k < a.count(); ++k) {
      ++pos;
      double v = 0.0;
      switch (a.kind()) {
        case InArg::Kind::real:
        case InArg::Kind::reals:
          v = static_cast<const double*>(a.data())[k];
          break;
        case InArg::Kind::single:
        case InArg::Kind::singles:
          v = static_cast<const float*>(a.data())[k];
          break;
        default:
          continue;
      }
      if (!std::isfinite(v)) {
        message = "Non-finite number " + std::string(std::isnan(v) ? "NaN" : v > 0 ? "+Infinity" : "-Infinity") +
                  " in item " + std::to_string(pos) + " of the record";
        return false;
      }
    }
  }
  return true;
}

// The unit and its file, with the line of the record last read (`line`).
std::string where_text(int unit, bool line = false) {
  Table& t = table();
  Unit* u = t.find(unit);
  std::string file = u ? (u->stream == Stream::out ? "stdout" : u->stream == Stream::in ? "stdin" : u->name) : file_name(unit);
  std::string at;
  if (line && u != nullptr && u->stream == Stream::file && u->line > 0) at = ", line = " + std::to_string(u->line);
  return "(unit = " + Table::unit_text(unit) + ", file = '" + file + "'" + at + ")";
}

}  // namespace

// ---- external units -----------------------------------------------------------

void write(int unit, std::string_view format, std::initializer_list<OutArg> items) {
  const Format& f = detail::parse_format(format);
  if (!f.error.empty()) fatal(format, f, where_text(unit));
  Table& t = table();
  if (!t.discarded.empty() && t.discarded.count(unit) > 0) return;
  Unit* u = t.get(unit);
  if (!u) {
    check_failures();
    // a file that cannot be opened for writing is a write failure as well
    if (failure_handler && Table::default_stream(unit) == Stream::file) {
      std::string reason = t.last_error;
      if (auto c = reason.find("': "); c != std::string::npos) reason = reason.substr(c + 3);
      WriteFailureHandler h = failure_handler;
      failure_handler = nullptr;
      h(WriteFailure{unit, file_name(unit), reason});
    }
    fatal_transfer(where_text(unit), t.last_error);
  }
  bool ok = true;
  Status st = detail::format_write(f, detail::as_span(items), [&](std::string_view r) {
    if (ok) ok = t.write_record(*u, r);
  });
  if (st.stat != IoStat::ok) fatal_transfer(where_text(unit), st.message);
  if (!ok) {
    check_failures();
    fatal_transfer(where_text(unit), t.last_error);
  }
  if (t.failed()) check_failures();
}

namespace {
IoStat read_unit(int unit, std::string_view format, std::initializer_list<InArg> items, bool literals_match);
}  // namespace

IoStat read(int unit, std::string_view format, std::initializer_list<InArg> items) {
  return read_unit(unit, format, items, false);
}

IoStat read_as_written(int unit, std::string_view format, std::initializer_list<InArg> items) {
  return read_unit(unit, format, items, true);
}

namespace {
IoStat read_unit(int unit, std::string_view format, std::initializer_list<InArg> items, bool literals_match) {
  const Format& f = detail::parse_format(format);
  if (!f.error.empty()) fatal(format, f, where_text(unit));
  Table& t = table();
  Unit* u = t.get(unit);
  if (!u) return IoStat::error;
  t.read_failed = false;
  const bool finite_only = t.finite_only.count(unit) > 0;
  // The last record read, for the message on a non-finite value (its room
  // kept from one statement to the next).
  static thread_local std::string record;
  record.clear();
  Status st = detail::format_read(f, detail::as_span(items), [&](std::string& r) {
    const bool got = t.read_record(*u, r);
    if (got && finite_only) record = r;
    return got;
  }, false, literals_match, literals_match && finite_only);
  check_failures();
  if (t.read_failed) {
    t.read_failed = false;
    return IoStat::error;
  }
  if (st.stat == IoStat::error) t.last_error = st.message + " " + where_text(unit, literals_match);
  if (st.stat == IoStat::ok && finite_only && !all_finite(detail::as_span(items), t.last_error)) {
    record.erase(record.find_last_not_of(' ') + 1);
    t.last_error += " '" + record + "' " + where_text(unit);
    return IoStat::error;
  }
  return st.stat;
}
}  // namespace

void refuse_non_finite(int unit, bool on) {
  if (on) table().finite_only.insert(unit);
  else table().finite_only.erase(unit);
}

void discard(int unit, bool on) {
  if (on) table().discarded.insert(unit);
  else table().discarded.erase(unit);
}

void discard_none() { table().discarded.clear(); }

void skip_byte_order_mark(int unit, bool on) {
  if (on) table().skip_mark.insert(unit);
  else table().skip_mark.erase(unit);
}

IoStat read_line(int unit, std::string& line) {
  Table& t = table();
  Unit* u = t.get(unit);
  if (!u) return IoStat::error;
  t.read_failed = false;
  const bool got = t.read_record(*u, line);
  check_failures();
  if (t.read_failed) {
    t.read_failed = false;
    return IoStat::error;
  }
  return got ? IoStat::ok : IoStat::end;
}

IoStat open(int unit, std::string_view file, OpenStatus status, Position position) {
  IoStat st = table().open(unit, std::string(file), status, position);
  check_failures();
  return st;
}

void close(int unit, bool delete_file) {
  table().close(unit, delete_file);
  check_failures();
}

void rewind(int unit) {
  Table& t = table();
  if (Unit* u = t.get(unit)) t.rewind(*u);
  check_failures();
}

void backspace(int unit) {
  Table& t = table();
  if (Unit* u = t.find(unit)) t.backspace(*u);
  check_failures();
}

void endfile(int unit) {
  Table& t = table();
  if (Unit* u = t.get(unit)) t.endfile(*u);
  check_failures();
}

void flush(int unit) {
  Table& t = table();
  Unit* u = t.find(unit);
  if (u != nullptr) t.flush_unit(*u);
  if (u != nullptr ? u->stream == Stream::out : Table::default_stream(unit) == Stream::out) {
    if (u == nullptr) t.flush_out();
    t.forget_out_mode();
  }
  check_failures();
}

void flush_all() {
  table().flush_all();
  table().forget_out_mode();
  check_failures();
}

void hold(int unit, bool on) {
  Table& t = table();
  if (Unit* u = t.get(unit)) t.hold(*u, on);
  check_failures();
}

bool is_open(int unit) {
  Table& t = table();
  if (t.find(unit)) return true;
  return Table::default_stream(unit) != Stream::file;
}

long long connection(int unit) {
  const Unit* u = table().find(unit);
  return u != nullptr ? u->connection : 0;
}

std::string file_name(int unit) {
  Table& t = table();
  if (Unit* u = t.find(unit)) {
    switch (u->stream) {
      case Stream::out: return "stdout";
      case Stream::in: return "stdin";
      case Stream::err: return "stderr";
      case Stream::file: return u->name;
    }
  }
  switch (Table::default_stream(unit)) {
    case Stream::out: return "stdout";
    case Stream::in: return "stdin";
    case Stream::err: return "stderr";
    case Stream::file: break;
  }
  return "fort." + std::to_string(unit);
}

std::string last_error() { return table().last_error; }

long long record_number(int unit) {
  const Unit* u = table().find(unit);
  return u != nullptr && u->stream == Stream::file ? u->line : 0;
}

// ---- records written again in place ---------------------------------------------

RecordMark next_record(int unit) {
  Table& t = table();
  RecordMark m;
  m.unit = unit;
  if (Unit* u = t.get(unit)) {
    m.path = u->path;
    m.offset = t.next_offset(*u);
  }
  check_failures();
  return m;
}

namespace {
// The one record that `format` makes of `items`, for a write over a record
// already in the file; nullopt (with the table's last error set) when the
// format makes more or fewer.
std::optional<std::string> one_record(const RecordMark& mark, std::string_view format,
                                      std::initializer_list<OutArg> items, std::string_view what) {
  const Format& f = detail::parse_format(format);
  if (!f.error.empty()) fatal(format, f, where_text(mark.unit));
  int count = 0;
  std::string rec;
  Status st = detail::format_write(f, detail::as_span(items), [&](std::string_view r) {
    if (++count == 1) rec = r;
  });
  if (st.stat != IoStat::ok) fatal_transfer(where_text(mark.unit), st.message);
  if (count != 1) {
    table().last_error = std::string(what) + " must be one record " + where_text(mark.unit);
    return std::nullopt;
  }
  return rec;
}
}  // namespace

IoStat rewrite_record(const RecordMark& mark, std::string_view format, std::initializer_list<OutArg> items) {
  const std::optional<std::string> rec = one_record(mark, format, items, "A record written again");
  if (!rec) return IoStat::error;
  const IoStat s = table().rewrite(mark, *rec);
  check_failures();
  return s;
}

IoStat replace_record(const RecordMark& mark, std::string_view format, std::initializer_list<OutArg> items) {
  const std::optional<std::string> rec = one_record(mark, format, items, "A record written in place of another");
  if (!rec) return IoStat::error;
  const IoStat s = table().replace(mark, *rec);
  check_failures();
  return s;
}

// ---- internal files -------------------------------------------------------------

std::string write_string(std::string_view format, std::initializer_list<OutArg> items) {
  const Format& f = detail::parse_format(format);
  if (!f.error.empty()) fatal(format, f, "(internal file)");
  std::string out;
  bool first = true;
  Status st = detail::format_write(f, detail::as_span(items), [&](std::string_view r) {
    if (!first) out.push_back('\n');
    first = false;
    out.append(r);
  });
  if (st.stat != IoStat::ok) fatal_transfer("(internal file)", st.message);
  return out;
}

IoStat write_internal(std::string& record, std::string_view format, std::initializer_list<OutArg> items) {
  const Format& f = detail::parse_format(format);
  if (!f.error.empty()) fatal(format, f, "(internal file)");
  std::size_t len = record.size();
  int count = 0;
  bool too_long = false;
  std::string text;
  Status st = detail::format_write(f, detail::as_span(items), [&](std::string_view r) {
    ++count;
    if (count == 1) text = r;
    if (r.size() > len) too_long = true;
  });
  if (st.stat != IoStat::ok) fatal_transfer("(internal file)", st.message);
  if (count > 1 || too_long) {
    table().last_error = "End of record (internal file)";
    text.resize(std::min(text.size(), len));
    text.resize(len, ' ');
    record = text;
    return IoStat::error;
  }
  text.resize(len, ' ');
  record = text;
  return IoStat::ok;
}

std::string padded(std::string_view text, std::size_t len) {
  std::string r(text.substr(0, std::min(text.size(), len)));
  r.resize(len, ' ');
  return r;
}

namespace {

// Records of `text` ('\n' separates them) read with `format`: as an
// internal file, or as the records of an external one.
IoStat read_text(std::string_view text, std::string_view format, std::span<const InArg> items, bool internal) {
  const Format& f = detail::parse_format(format);
  if (!f.error.empty()) fatal(format, f, "(internal file)");
  std::size_t pos = 0;
  bool done = false;
  Status st = detail::format_read(f, items, [&](std::string& r) {
    if (done) return false;
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      r.assign(text.substr(pos));
      done = true;
    } else {
      r.assign(text.substr(pos, nl - pos));
      pos = nl + 1;
    }
    return true;
  }, internal);
  if (st.stat == IoStat::error) table().last_error = st.message + (internal ? " (internal file)" : " (records in memory)");
  return st.stat;
}

}  // namespace

IoStat read_string(std::string_view text, std::string_view format, std::initializer_list<InArg> items) {
  return read_text(text, format, detail::as_span(items), true);
}

IoStat read_string_items(std::string_view text, std::string_view format, std::span<const InArg> items) {
  return read_text(text, format, items, true);
}

IoStat read_records(std::string_view text, std::string_view format, std::initializer_list<InArg> items) {
  return read_text(text, format, detail::as_span(items), false);
}

bool through_1pe_field(double& x, int w, int d) {
  if (detail::through_1pe(x, w, d, x)) return true;
  const std::string format = "(1PE" + std::to_string(w) + "." + std::to_string(d) + ")";
  return read_string(write_string(format, {x}), format, {x}) == IoStat::ok;
}

// ---- program end -----------------------------------------------------------------

void on_write_failure(WriteFailureHandler handler) { failure_handler = handler; }

void set_stop_hook(StopHook hook) { stop_hook = hook; }

void at_stop(StopAction action) { stop_action = action; }

void stop(int status) {
  // A failure met while ending (a buffer that does not go out) is reported
  // through the handler once; its own stop() then ends the program.
  static int depth = 0;
  ++depth;
  table().discarded.clear();
  if (StopAction a = stop_action) {
    stop_action = nullptr;
    a();
  }
  Table& t = table();
  t.shutdown();
  if (t.failed() && depth == 1) check_failures();
  if (t.failed()) {
    t.report_pending();
    if (status == 0) status = 2;
  }
  std::fflush(stderr);
  depth = 0;
  if (stop_hook) {
    t.clear_failures();
    stop_hook(status);
  }
  std::exit(status);
}

}  // namespace diviva::fortio
