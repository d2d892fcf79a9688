#include "core/undo_journal.h"

#include <algorithm>
#include <cstring>

#include "core/hash.h"

namespace tavorin {

namespace {

// The file starts with this line, so that a stray file of another kind is
// never read as moves.
constexpr std::string_view kHeader = "Tavorin undo journal 1\n";

// Each record: 4 bytes payload length, 4 bytes checksum of the payload,
// then the payload, whose first byte says what it records.
enum RecordKind : char { kMove = 'M', kNotMoved = 'N', kComplete = 'C' };

// Larger than any pair of paths; a length beyond it is a torn record.
constexpr std::uint32_t kMaxPayload = 1u << 20;

std::uint32_t Checksum(std::string_view bytes) { return Fnv1a32(bytes); }

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U32(std::uint32_t& value) { return Unsigned(4, value); }
  bool U64(std::uint64_t& value) { return Unsigned(8, value); }
  bool Text(std::string& value) {
    std::uint32_t size = 0;
    if (!U32(size) || bytes_.size() < size) return false;
    value.assign(bytes_.substr(0, size));
    bytes_.remove_prefix(size);
    return true;
  }
  bool Byte(char& value) {
    if (bytes_.empty()) return false;
    value = bytes_.front();
    bytes_.remove_prefix(1);
    return true;
  }
  std::string_view Take(std::size_t size) {
    const std::string_view taken = bytes_.substr(0, size);
    bytes_.remove_prefix(taken.size());
    return taken;
  }
  std::size_t Left() const { return bytes_.size(); }

 private:
  template <typename T>
  bool Unsigned(int size, T& value) {
    if (bytes_.size() < static_cast<std::size_t>(size)) return false;
    value = 0;
    for (int i = 0; i < size; ++i)
      value |= static_cast<T>(static_cast<unsigned char>(bytes_[i])) << (8 * i);
    bytes_.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }
  std::string_view bytes_;
};

void Frame(std::string& out, std::string_view payload) {
  PutU32(out, static_cast<std::uint32_t>(payload.size()));
  PutU32(out, Checksum(payload));
  out += payload;
}

}  // namespace

JournalContents ParseJournal(std::string_view bytes) {
  JournalContents contents;
  if (bytes.substr(0, kHeader.size()) != kHeader) return contents;
  Reader reader(bytes.substr(kHeader.size()));
  while (reader.Left() > 0) {
    std::uint32_t size = 0;
    std::uint32_t sum = 0;
    if (!reader.U32(size) || !reader.U32(sum) || size > kMaxPayload || reader.Left() < size) break;
    const std::string_view payload = reader.Take(size);
    if (Checksum(payload) != sum) break;
    Reader record(payload);
    char kind = 0;
    record.Byte(kind);
    if (kind == kMove) {
      JournalMove move;
      char known = 0;
      if (!record.U64(move.stamp.a) || !record.U64(move.stamp.b) || !record.Byte(known) ||
          !record.Text(move.from) || !record.Text(move.to))
        break;
      move.stamp.known = known != 0;
      contents.moves.push_back(std::move(move));
    } else if (kind == kNotMoved) {
      if (!contents.moves.empty()) contents.moves.back().moved = false;
    } else if (kind == kComplete) {
      contents.complete = true;
    } else {
      break;
    }
  }
  return contents;
}

JournalingFileSystem::JournalingFileSystem(FileSystem& inner, JournalStorage& storage)
    : inner_(inner), storage_(storage) {}

void JournalingFileSystem::BeginBatch() {
  // A new batch makes the last one's journal stale even if it moves
  // nothing: Undo only ever takes back the most recent batch.
  storage_.Discard();
  started_ = false;
  failed_ = false;
  moved_ = 0;
  unsynced_ = 0;
  inner_.BeginBatch();
}

void JournalingFileSystem::EndBatch() {
  inner_.EndBatch();
  if (!started_ || failed_) return;
  record_.clear();
  Frame(record_, std::string_view("C", 1));
  if (!storage_.Append(record_) || !storage_.Sync()) Fail();
  storage_.Close();
  started_ = false;
}

void JournalingFileSystem::Fail() {
  // A journal that misses a move would undo only part of the batch.
  failed_ = true;
  storage_.Close();
  storage_.Discard();
}

MoveResult JournalingFileSystem::Move(const std::string& from, const std::string& to) {
  if (!started_ && !failed_) {
    started_ = storage_.Start();
    if (started_ && !storage_.Append(kHeader)) Fail();
    if (!started_) failed_ = true;
  }
  const bool journaling = started_ && !failed_;
  if (journaling) {
    const FileStamp stamp = storage_.Stamp(from);
    std::string& payload = payload_;
    payload.clear();
    payload += static_cast<char>(kMove);
    PutU64(payload, stamp.a);
    PutU64(payload, stamp.b);
    payload += stamp.known ? '\1' : '\0';
    PutU32(payload, static_cast<std::uint32_t>(from.size()));
    payload += from;
    PutU32(payload, static_cast<std::uint32_t>(to.size()));
    payload += to;
    record_.clear();
    Frame(record_, payload);
    if (!storage_.Append(record_)) {
      Fail();
    } else if (++unsynced_ >= kJournalSyncEvery) {
      unsynced_ = 0;
      if (!storage_.Sync()) Fail();
    }
  }
  const MoveResult result = inner_.Move(from, to);
  if (journaling && !failed_) {
    if (result == MoveResult::Moved) {
      ++moved_;
    } else {
      // The record is already written; say that it did not happen, so the
      // undo leaves alone whatever has that name.
      record_.clear();
      Frame(record_, std::string_view("N", 1));
      if (!storage_.Append(record_)) Fail();
    }
  }
  return result;
}

bool HasUndoableBatch(JournalStorage& storage) {
  const std::optional<std::string> bytes = storage.Read();
  if (!bytes) return false;
  for (const JournalMove& move : ParseJournal(*bytes).moves)
    if (move.moved) return true;
  return false;
}

UndoReport UndoLastBatch(FileSystem& fileSystem, JournalStorage& storage) {
  UndoReport report;
  const std::optional<std::string> bytes = storage.Read();
  if (!bytes) return report;
  report.hadJournal = true;
  const JournalContents contents = ParseJournal(*bytes);
  for (auto it = contents.moves.rbegin(); it != contents.moves.rend(); ++it) {
    const JournalMove& move = *it;
    if (!move.moved) continue;
    const auto problem = [&](std::string why) {
      report.problems.push_back({move.to, std::move(why)});
    };
    if (!fileSystem.FileExists(move.to)) {
      // Under its old name already: a crash came before the move, or an
      // undo cut short has put it back.
      if (fileSystem.FileExists(move.from)) continue;
      problem("it is gone");
      continue;
    }
    if (move.stamp.known && storage.Stamp(move.to) != move.stamp) {
      problem("it is another file than the one renamed");
      continue;
    }
    if (fileSystem.FileExists(move.from)) {
      problem("its old name \"" + move.from + "\" is taken");
      continue;
    }
    switch (fileSystem.Move(move.to, move.from)) {
      case MoveResult::Moved: report.restored[move.to] = move.from; break;
      case MoveResult::Failed:
        problem("it could not be moved back to \"" + move.from + "\"");
        break;
      case MoveResult::LeftUnderBothNames:
        problem("it now also has its old name \"" + move.from +
                "\": both names are the same file. Delete one of the two names to keep it once.");
        break;
    }
  }
  storage.Discard();
  return report;
}

std::string UndoProblemsText(const std::vector<UndoProblem>& problems) {
  std::string text = problems.size() == 1
                         ? "One file was left as it is:\n"
                         : std::to_string(problems.size()) + " files were left as they are:\n";
  constexpr std::size_t kShown = kUndoProblemsShown;
  text += "\n";
  text += UndoProblemsList(std::vector<UndoProblem>(
      problems.begin(),
      problems.begin() + static_cast<std::ptrdiff_t>(std::min(problems.size(), kShown))));
  if (problems.size() > kShown)
    text += "\n\n... and " + std::to_string(problems.size() - kShown) + " more.";
  return text;
}

std::string UndoProblemsList(const std::vector<UndoProblem>& problems) {
  std::string text;
  for (const UndoProblem& problem : problems) {
    if (!text.empty()) text += '\n';
    text += "\"" + problem.path + "\": " + problem.why;
  }
  return text;
}

}  // namespace tavorin
