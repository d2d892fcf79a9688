#include "core/undo_journal.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/hash.h"

namespace tavorin {

namespace {

// The file starts with this line, so that a stray file of another kind is
// never read as moves. Journals of the first kind held stamps that could not
// tell a new file from the one renamed, and are not read. Those of the
// second kind wrote every number and path in full; they are still read, so
// that a batch renamed before an update can be undone after it.
constexpr std::string_view kHeader = "Tavorin undo journal 3\n";
constexpr std::string_view kFullHeader = "Tavorin undo journal 2\n";
static_assert(kHeader.size() == kFullHeader.size());

// Each record: 4 bytes payload length, 4 bytes checksum of the payload,
// then the payload, whose first byte says what it records:
//   M  stamp, from, to   a move, written before it is made
//   N                    the last move failed
//   S  stamp             the last move's file as the move left it
//   K  stamp             the last move claims its new name: an unknown
//                        stamp before the claim is made, its own after
//   C                    the batch reached its end
// Each page of the journal costs the batch more than the bytes on it, so a
// record says only what it changes of the one before: a path is the length
// of what it shares with the last path of its kind, then the rest; a stamp
// is its kind, then (unless unknown) its volume and time as the difference
// from the last known stamp's, its number and its size. Numbers are written
// seven bits a byte, low bits first; a difference is folded so that small
// ones of either sign are small.
enum RecordKind : char {
  kMove = 'M',
  kNotMoved = 'N',
  kStampAfter = 'S',
  kClaim = 'K',
  kComplete = 'C'
};

// Larger than any pair of paths; a length beyond it is a torn record.
constexpr std::uint32_t kMaxPayload = 1u << 20;

std::uint32_t Checksum(std::string_view bytes) { return Fnv1a32(bytes); }

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t Fold(std::uint64_t now, std::uint64_t before) {
  const std::uint64_t up = now - before;
  return (up >> 63) != 0 ? ~(up << 1) : up << 1;
}

std::uint64_t Unfold(std::uint64_t folded, std::uint64_t before) {
  const std::uint64_t up = (folded & 1) != 0 ? ~(folded >> 1) : folded >> 1;
  return before + up;
}

class Reader {
 public:
  Reader(std::string_view bytes, bool full, JournalContext& last)
      : bytes_(bytes), full_(full), last_(last) {}
  bool Byte(char& value) {
    if (bytes_.empty()) return false;
    value = bytes_.front();
    bytes_.remove_prefix(1);
    return true;
  }
  bool Stamp(FileStamp& stamp) {
    char kind = 0;
    if (!Byte(kind) || kind < 0 || kind > static_cast<char>(FileStamp::Kind::BornBefore))
      return false;
    stamp.kind = static_cast<FileStamp::Kind>(kind);
    if (full_) return U64(stamp.volume) && U64(stamp.file) && U64(stamp.time) && U64(stamp.size);
    if (stamp.kind == FileStamp::Kind::Unknown) return true;
    std::uint64_t volume = 0;
    std::uint64_t time = 0;
    if (!Varint(volume) || !Varint(stamp.file) || !Varint(time) || !Varint(stamp.size))
      return false;
    stamp.volume = Unfold(volume, last_.stamp.volume);
    stamp.time = Unfold(time, last_.stamp.time);
    last_.stamp = stamp;
    return true;
  }
  bool From(std::string& path) { return Path(path, last_.from); }
  bool To(std::string& path) { return Path(path, last_.to); }

 private:
  bool U32(std::uint32_t& value) { return Unsigned(4, value); }
  bool U64(std::uint64_t& value) { return Unsigned(8, value); }
  bool Varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && !bytes_.empty(); shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes_.front());
      bytes_.remove_prefix(1);
      value |= std::uint64_t{byte & 0x7fu} << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool Path(std::string& path, std::string& last) {
    if (full_) {
      std::uint32_t size = 0;
      if (!U32(size) || bytes_.size() < size) return false;
      path.assign(bytes_.substr(0, size));
      bytes_.remove_prefix(size);
      return true;
    }
    std::uint64_t shared = 0;
    std::uint64_t rest = 0;
    if (!Varint(shared) || !Varint(rest) || shared > last.size() || rest > bytes_.size())
      return false;
    path.assign(last, 0, static_cast<std::size_t>(shared));
    path.append(bytes_.substr(0, static_cast<std::size_t>(rest)));
    bytes_.remove_prefix(static_cast<std::size_t>(rest));
    last = path;
    return true;
  }
  template <typename T>
  bool Unsigned(int size, T& value) {
    if (bytes_.size() < static_cast<std::size_t>(size)) return false;
    value = 0;
    for (int i = 0; i < size; ++i)
      value |= static_cast<T>(static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)]))
               << (8 * i);
    bytes_.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }
  std::string_view bytes_;
  bool full_;
  JournalContext& last_;
};

std::uint32_t LoadU32(const char* at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(at[i])} << (8 * i);
  return value;
}

// A record is its payload's length and checksum, then the payload.
constexpr std::size_t kFrameHead = 8;

void StoreU32(char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// The most a number takes, seven bits a byte.
constexpr std::size_t kVarintMost = 10;
// The most a record takes besides its paths' bytes: the frame, the kind, a
// stamp and two path lengths.
constexpr std::size_t kRecordMost = kFrameHead + 1 + 1 + 4 * kVarintMost + 4 * kVarintMost;

// How many bytes `a` and `b` begin with alike, compared eight at a time:
// two paths of a batch share most of their length.
std::size_t SharedLength(std::string_view a, std::string_view b) {
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t at = 0;
  for (; at + 8 <= most; at += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    if (x != y) break;
  }
  while (at < most && a[at] == b[at]) ++at;
  return at;
}

// Writes one record into room that the caller has made for it, where it is
// to stay: in the journal itself where the storage allows, so that its
// bytes are written once.
class RecordWriter {
 public:
  RecordWriter(char* at, char kind) : start_(at), at_(at + kFrameHead) { *at_++ = kind; }

  void Stamp(const FileStamp& stamp, FileStamp& last) {
    *at_++ = static_cast<char>(stamp.kind);
    if (stamp.kind == FileStamp::Kind::Unknown) return;
    Varint(Fold(stamp.volume, last.volume));
    Varint(stamp.file);
    Varint(Fold(stamp.time, last.time));
    Varint(stamp.size);
    last = stamp;
  }
  void Path(const std::string& path, std::string& last) {
    const std::size_t shared = SharedLength(path, last);
    Varint(shared);
    Varint(path.size() - shared);
    std::memcpy(at_, path.data() + shared, path.size() - shared);
    at_ += path.size() - shared;
    last.assign(path);
  }
  // Fills in the frame; the record's size.
  std::size_t Close() {
    const std::string_view payload(start_ + kFrameHead,
                                   static_cast<std::size_t>(at_ - start_) - kFrameHead);
    StoreU32(start_, static_cast<std::uint32_t>(payload.size()));
    StoreU32(start_ + 4, Checksum(payload));
    return static_cast<std::size_t>(at_ - start_);
  }

 private:
  void Varint(std::uint64_t value) {
    while (value >= 0x80) {
      *at_++ = static_cast<char>((value & 0x7f) | 0x80);
      value >>= 7;
    }
    *at_++ = static_cast<char>(value);
  }

  char* start_;
  char* at_;
};

}  // namespace

bool JournalReader::Feed(std::string_view bytes) {
  if (ended_) return false;
  std::string_view data = bytes;
  if (!carry_.empty()) {
    carry_.append(bytes);
    data = carry_;
  }
  std::size_t at = 0;
  if (!headerRead_) {
    const std::size_t seen = std::min(data.size(), kHeader.size());
    const std::string_view start = data.substr(0, seen);
    full_ = start == kFullHeader.substr(0, seen);
    if (!full_ && start != kHeader.substr(0, seen)) {
      ended_ = true;
    } else if (seen == kHeader.size()) {
      headerRead_ = true;
      at = seen;
    } else {
      at = 0;  // the rest of the header is still to come
    }
  }
  while (!ended_ && headerRead_ && data.size() - at >= 8) {
    const std::uint32_t size = LoadU32(data.data() + at);
    const std::uint32_t sum = LoadU32(data.data() + at + 4);
    if (size > kMaxPayload) {
      ended_ = true;
      break;
    }
    if (data.size() - at - 8 < size) break;
    const std::string_view payload = data.substr(at + 8, size);
    if (Checksum(payload) != sum || !Parse(payload)) {
      ended_ = true;
      break;
    }
    at += 8 + size;
  }
  if (ended_) {
    carry_.clear();
    return false;
  }
  std::string rest(data.substr(at));  // `data` may be `carry_` itself
  carry_ = std::move(rest);
  return true;
}

bool JournalReader::Parse(std::string_view payload) {
  Reader record(payload, full_, last_);
  char kind = 0;
  if (!record.Byte(kind)) return false;
  switch (kind) {
    case kMove: {
      JournalMove move;
      if (!record.Stamp(move.stamp) || !record.From(move.from) || !record.To(move.to)) return false;
      Settle();
      pending_ = std::move(move);
      hasPending_ = true;
      return true;
    }
    case kNotMoved:
      if (hasPending_) pending_.moved = false;
      return true;
    case kStampAfter: {
      FileStamp stamp;
      if (!record.Stamp(stamp)) return false;
      if (hasPending_) pending_.stamp = stamp;
      return true;
    }
    case kClaim: {
      FileStamp stamp;
      if (!record.Stamp(stamp)) return false;
      if (hasPending_) {
        pending_.claimed = true;
        pending_.claim = stamp;
      }
      return true;
    }
    case kComplete: complete_ = true; return true;
    default: return false;
  }
}

void JournalReader::Settle() {
  if (!hasPending_) return;
  hasPending_ = false;
  onMove_(pending_);
}

void JournalReader::Finish() { Settle(); }

JournalContents ParseJournal(std::string_view bytes) {
  JournalContents contents;
  JournalReader reader(
      [&contents](JournalMove& move) { contents.moves.push_back(std::move(move)); });
  reader.Feed(bytes);
  reader.Finish();
  contents.complete = reader.Complete();
  return contents;
}

JournalingFileSystem::JournalingFileSystem(FileSystem& inner, JournalStorage& storage)
    : ForwardingFileSystem(inner), storage_(storage), clock_(SteadySeconds) {}

void JournalingFileSystem::BeginBatch() {
  // A new batch makes the window's last one stale even if it moves nothing:
  // Undo only ever takes back the most recent batch of its window. Were the
  // old journal kept, Undo after a batch that could not be journaled would
  // take back the batch before it. The storage lets go of it even when it
  // cannot remove it.
  storage_.Discard();
  started_ = false;
  failed_ = false;
  moved_ = 0;
  Inner().BeginBatch();
  Inner().WillIdentifyBeforeMoves();
  Inner().SetClaimListener(this);
}

void JournalingFileSystem::EndBatch() {
  Inner().SetClaimListener(nullptr);
  Inner().EndBatch();
  if (!Journaling()) return;
  Record(kComplete);
  if (Journaling() && !storage_.Sync()) Fail();
  storage_.Close();
  started_ = false;
}

void JournalingFileSystem::Fail() {
  // A journal that misses a move would undo only part of the batch.
  failed_ = true;
  storage_.Close();
  storage_.Discard();
}

char* JournalingFileSystem::Room(std::size_t most) {
  if (char* room = storage_.Room(most)) return room;
  record_.resize(most);
  return record_.data();
}

void JournalingFileSystem::Hand(char* record, std::size_t size) {
  const bool handed =
      record == record_.data() ? storage_.Append({record, size}) : storage_.Commit(size);
  if (!handed) Fail();
}

void JournalingFileSystem::Record(char kind) {
  char* const room = Room(kRecordMost);
  Hand(room, RecordWriter(room, kind).Close());
}

void JournalingFileSystem::Record(char kind, const FileStamp& stamp) {
  char* const room = Room(kRecordMost);
  RecordWriter record(room, kind);
  record.Stamp(stamp, last_.stamp);
  Hand(room, record.Close());
}

void JournalingFileSystem::Claiming(const std::string&) {
  if (Journaling()) Record(kClaim, {});
}

void JournalingFileSystem::Claimed(const std::string&, const FileStamp& stamp) {
  if (Journaling()) Record(kClaim, stamp);
}

MoveResult JournalingFileSystem::Move(const std::string& from, const std::string& to) {
  if (!started_ && !failed_) {
    started_ = storage_.Start();
    syncedAt_ = clock_();
    last_ = {};
    if (started_ && !storage_.Append(kHeader)) Fail();
    if (!started_) failed_ = true;
  }
  FileStamp stamp;
  if (Journaling()) {
    stamp = Inner().IdentifyBeforeMove(from);
    char* const room = Room(kRecordMost + from.size() + to.size());
    RecordWriter record(room, kMove);
    record.Stamp(stamp, last_.stamp);
    record.Path(from, last_.from);
    record.Path(to, last_.to);
    Hand(room, record.Close());
    if (const double now = clock_(); Journaling() && now - syncedAt_ >= kJournalSyncSeconds) {
      syncedAt_ = now;
      if (!storage_.Sync()) Fail();
    }
  }
  const MoveResult result = Inner().Move(from, to);
  if (result == MoveResult::Moved) ++moved_;
  if (Journaling()) {
    if (result != MoveResult::Moved) {
      // The record is already written; say that it did not happen, so the
      // undo leaves alone whatever has that name.
      Record(kNotMoved);
    } else if (stamp.kind == FileStamp::Kind::Changed) {
      // The move itself changes what such a stamp holds (a rename is a
      // change of the file): what the undo will find is the file as the
      // move left it.
      Record(kStampAfter, Inner().Identify(to));
    }
  }
  return result;
}

namespace {

// Reads the window's journal through `reader`; false when it has none.
bool ReadJournal(JournalStorage& storage, JournalReader& reader) {
  const bool had = storage.Read([&reader](std::string_view piece) { return reader.Feed(piece); });
  reader.Finish();
  return had;
}

}  // namespace

std::size_t UndoableFiles(JournalStorage& storage) {
  std::size_t files = 0;
  JournalReader reader([&files](JournalMove& move) { files += move.moved ? 1 : 0; });
  ReadJournal(storage, reader);
  return files;
}

bool HoldsUndoableMove(JournalStorage& storage) {
  bool found = false;
  JournalReader reader([&found](JournalMove& move) { found = found || move.moved; });
  storage.Read([&](std::string_view piece) { return reader.Feed(piece) && !found; });
  reader.Finish();
  return found;
}

std::size_t TidyLeftBatch(FileSystem& fileSystem, JournalStorage& storage) {
  std::size_t files = 0;
  std::vector<std::pair<std::string, FileStamp>> claims;
  JournalReader reader([&](JournalMove& move) {
    if (!move.moved) return;
    ++files;
    if (move.claimed && move.claim.kind != FileStamp::Kind::Unknown)
      claims.emplace_back(std::move(move.to), move.claim);
  });
  ReadJournal(storage, reader);
  for (const auto& [path, claim] : claims) fileSystem.RemoveClaim(path, claim);
  return files;
}

Sameness CompareStamps(const FileStamp& recorded, const FileStamp& now) {
  using Kind = FileStamp::Kind;
  if (recorded.kind == Kind::Unknown || now.kind == Kind::Unknown) return Sameness::CannotTell;
  if (recorded.volume != now.volume || recorded.file != now.file) return Sameness::Other;
  if (recorded.kind == Kind::BornBefore) {
    // The number's file of that time was born by then, and a file that
    // took the number later was born after: the birth time tells them
    // apart.
    if (now.kind != Kind::Born) return Sameness::CannotTell;
    return now.time <= recorded.time ? Sameness::Same : Sameness::Other;
  }
  if (recorded.kind != now.kind) return Sameness::CannotTell;
  if (recorded.kind == Kind::Born)
    return recorded.time == now.time ? Sameness::Same : Sameness::Other;
  // A changed file and a new one under a reused number look alike here.
  return recorded.time == now.time && recorded.size == now.size ? Sameness::Same
                                                                : Sameness::CannotTell;
}

UndoReport UndoLastBatch(FileSystem& fileSystem, JournalStorage& storage) {
  UndoReport report;
  std::vector<JournalMove> moves;
  JournalReader reader([&moves](JournalMove& move) {
    if (move.moved) moves.push_back(std::move(move));
  });
  if (!ReadJournal(storage, reader)) return report;
  report.hadJournal = true;
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    const JournalMove& move = *it;
    const auto problem = [&](std::string why) {
      report.problems.push_back({move.to, std::move(why)});
    };
    // Cut short between claiming the new name and moving onto it: the
    // empty claim is ours to take back.
    if (move.claimed && fileSystem.FileExists(move.from) &&
        fileSystem.RemoveClaim(move.to, move.claim))
      continue;
    if (!fileSystem.FileExists(move.to)) {
      // Under its old name already: a crash came before the move, or an
      // undo cut short has put it back.
      if (fileSystem.FileExists(move.from)) continue;
      problem("it is gone");
      continue;
    }
    switch (CompareStamps(move.stamp, fileSystem.Identify(move.to))) {
      case Sameness::Same: break;
      case Sameness::Other: problem("it is another file than the one renamed"); continue;
      case Sameness::CannotTell:
        problem("it cannot be told apart from another file that may have taken its name");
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
