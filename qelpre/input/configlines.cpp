// The records of the configuration and the lines the user wrote (see
// configlines.h).

#include "qelpre/input/configlines.h"

#include <string>
#include <utility>

#include "diviva/fortio/fortio.h"
#include "diviva/util/util.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/records.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The innermost block being read from `config`, or nullptr.
const ConfigWalk::OpenBlock* block_on(const ConfigWalk& config) {
  // The pointer refers to an entry of open_blocks, so it must be used before that entry is popped.
  // With nested blocks the last one pushed is the one named.
  return config.open_blocks.empty() ? nullptr : &config.open_blocks.back();
}

// The record last read, without its trailing blanks.
std::string last_text(const ConfigWalk& config) {
  const int record = config_position(config);
  // Records count from 1. A position outside 1 to size() gives an empty text, so a message can
  // still be written when there is no record to quote.
  if (record < 1 || record > config.size()) return {};
  std::string text = config.at(record).text;
  // For "AB  " the last non-blank is at index 1 and the erase starts at 2. A text of blanks only
  // gives npos, and npos + 1 wraps to 0, which empties the string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

SourceLine source_of_record(const ConfigWalk& config, int record) {
  if (record < 1 || record > config.size()) return {config.file, 0};
  return {config.file, config.at(record).line};
}

SourceLine source_of_last_read(const ConfigWalk& config) {
  return source_of_record(config, config_position(config));
}

BlockBeingRead::BlockBeingRead(ConfigWalk& config, std::string_view block) : config_(config) {
  // The heading is kept as a record number and becomes a line of the user's text only when
  // write_end_of_file looks it up. The name is copied, so the caller's view may end before this
  // object does.
  config_.open_blocks.push_back({std::string(block), config_position(config)});
}

// Pops whichever entry is last, so these objects must end in reverse order of construction, as
// nested scopes do, and config must outlive them.
BlockBeingRead::~BlockBeingRead() { config_.open_blocks.pop_back(); }

void write_end_of_file(int nfile6, const ConfigWalk& config) {
  // An open block is tested before config.copy, so the message about a missing END line is chosen
  // for a copy and an original alike.
  if (const ConfigWalk::OpenBlock* b = block_on(config)) {
    const SourceLine last = source_of_last_read(config);
    const SourceLine heading = source_of_record(config, b->heading);
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - The ',A,' block of line ',I0,' of ',A,' has no END line: the file ends ',"
                  "'after line ',I0)",
                  {b->block, heading.line, heading.file, last.line});
  } else if (config.copy) {
    const SourceLine last = source_of_last_read(config);
    fortio::write(nfile6, "(1H0,5X,'ERROR - Unexpected end of ',A,' after line ',I0)", {last.file, last.line});
  } else {
    fortio::write(nfile6, kEndOfFileMessage, {config.unit, config.file});
  }
}

void write_unreadable(int nfile6, const ConfigWalk& config) {
  const ConfigWalk::OpenBlock* b = block_on(config);
  // The unit and file of the record layer are reported only for an original read outside a block;
  // in the other cases the user's own line is named.
  if (!config.copy && b == nullptr) {
    fortio::write(nfile6, kUnreadableMessage, {config.unit, config.file, fortio::last_error()});
    return;
  }
  // The record layer's reason without its unit and file, which are the copy's.
  std::string reason = fortio::last_error();
  // The cut runs from the last match to the end: "bad digit (unit = 10)" becomes "bad digit". A
  // reason with neither suffix stays whole.
  if (const auto at = reason.rfind(" (unit = "); at != std::string::npos) reason.erase(at);
  if (const auto at = reason.rfind(" (internal file)"); at != std::string::npos) reason.erase(at);
  const SourceLine at = source_of_last_read(config);
  if (b != nullptr) {
    fortio::write(nfile6, "(1H0,5X,'ERROR - ',A,' block, line ',I0,' of ',A,' cannot be read: \"',A,'\"',/,6X,A)",
                  {b->block, at.line, at.file, last_text(config), reason});
  } else {
    fortio::write(nfile6, "(1H0,5X,'ERROR - Line ',I0,' of ',A,' cannot be read: \"',A,'\"',/,6X,A)",
                  {at.line, at.file, last_text(config), reason});
  }
}

namespace {

// The two lines of the message about `line`, the record just read from
// the configuration in `block`, which `fault` says is misread.
Misread misread_message(const ConfigWalk& config, std::string_view block, std::string_view line, std::string fault) {
  // The heading of the next block read as an item: the block has no END.
  const keywords::Block* opened = keywords::block_opened_by(line);
  // A line that opens the same block again does not count as the heading of the next one.
  const bool heading = opened != nullptr && !diviva::equsym(4, block, opened->name);
  // The hint depends on the wording of the fault: if the text "which is not a" changes where the
  // fault is made, the hint no longer appears.
  if (heading && fault.find("which is not a") != std::string::npos) {
    fault += " (a block heading: the END line of the " + std::string(block) + " block is missing?)";
  }
  const SourceLine at = source_of_last_read(config);
  std::string shown(line);
  shown.erase(shown.find_last_not_of(' ') + 1);
  return Misread{fortio::write_string("('ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"')",
                                      {block, at.line, at.file, shown}),
                 std::move(fault)};
}

}  // namespace

std::optional<Misread> misread_in(const ConfigWalk& config, std::string_view block, std::string& line, const LineLayout& layout) {
  // May change `line` in place, so a caller that needs the record as read must copy it first.
  auto fault = misread_or_read(line, layout);
  if (!fault) return std::nullopt;
  // The place comes from the walk's current position, so the check must run before the next record
  // is read.
  return misread_message(config, block, line, std::move(*fault));
}

std::optional<Misread> misread_whatever_the_key_in(const ConfigWalk& config, std::string_view block, std::string_view line,
                                                   std::span<const LineLayout> kinds) {
  auto fault = misread_whatever_the_key(line, kinds);
  if (!fault) return std::nullopt;
  return misread_message(config, block, line, std::move(*fault));
}

void fatal_end_of_file(const ConfigWalk& config) {
  write_end_of_file(NFILE6, config);
  anormal_end();
}

void fatal_unreadable(const ConfigWalk& config) {
  write_unreadable(NFILE6, config);
  anormal_end();
}

fortio::IoStat read_rec(ConfigWalk& config, std::string_view format, std::initializer_list<fortio::InArg> items) {
  const fortio::IoStat st = walk_read(config, format, items);
  // An error never reaches the caller, who has only the end of the file left to handle.
  if (st == fortio::IoStat::error) fatal_unreadable(config);
  return st;
}

void read_req(ConfigWalk& config, std::string_view format, std::initializer_list<fortio::InArg> items) {
  if (read_rec(config, format, items) == fortio::IoStat::end) fatal_end_of_file(config);
}

bool text_beyond(const ConfigWalk& config, std::size_t last, std::string& line) {
  const int record = config_position(config);
  // This exit leaves `line` untouched; past it, `line` is overwritten even when the result is
  // false.
  if (record < 1 || record > config.size()) return false;
  line = config.at(record).text;
  line.erase(line.find_last_not_of(' ') + 1);
  return layout::item_after(line, last) > 0;
}

fortio::IoStat config_read(ConfigWalk& config, std::string_view format, std::initializer_list<fortio::InArg> items) {
  return read_rec(config, format, items);
}

}  // namespace qelpre
