#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/file_system.h"

namespace tavorin {

// Where one window's undo journal lives. Several windows may be open at
// once, each with a batch of its own to undo: a journal belongs to the
// window that wrote it (or took it over), and no other window reads,
// truncates or removes it while that window runs. The platform decides the
// folder, how ownership is held and how bytes become durable.
class JournalStorage {
 public:
  virtual ~JournalStorage() = default;

  // For a window that has just opened: takes over the newest batch that no
  // running window owns (one left by a window that was closed or killed),
  // so that it can be undone after a restart or a crash. False when the
  // journals cannot be trusted (a link, a pipe or another user's file where
  // a journal should be); `Problem` then says why, and nothing is taken over.
  virtual bool TakeOverLeftBatch() { return true; }
  // Opens a new, empty journal for this window's next batch. False when the
  // journal cannot be written; `Problem` then says why.
  virtual bool Start() = 0;
  // Hands the bytes to the system, so a program that is killed loses none
  // of them; false when they could not be written.
  virtual bool Append(std::string_view bytes) = 0;
  // Room for up to `bytes` more at the journal's end, to be written in
  // place and then handed over with Commit, which says how many were
  // written: a record is then copied nowhere on its way. Null where the
  // storage takes bytes only through Append.
  virtual char* Room(std::size_t /*bytes*/) { return nullptr; }
  virtual bool Commit(std::size_t /*bytes*/) { return false; }
  // Makes everything appended so far survive a power failure.
  virtual bool Sync() = 0;
  // Ends the writing; the journal stays this window's.
  virtual void Close() = 0;
  // Hands this window's journal to `piece`, in order and a piece at a time,
  // until it ends or `piece` returns false. False when the window has none.
  virtual bool Read(const std::function<bool(std::string_view)>& piece) = 0;
  // Removes this window's journal: its batch can no longer be undone. The
  // window owns no journal afterwards, even when false says that it could
  // not be removed.
  virtual bool Discard() = 0;
  // Where the journal is and, after a failure, what went wrong.
  virtual std::string Problem() const = 0;
};

// One recorded move of a batch.
struct JournalMove {
  std::string from;
  std::string to;
  // The file before the move, and where the move changes what a stamp
  // holds, again after it.
  FileStamp stamp;
  bool moved = true;  // false when the batch recorded that the move failed
  // An empty file was (or was about to be) made at `to` to claim the name;
  // `claim` says which, when it was made.
  bool claimed = false;
  FileStamp claim;
};

struct JournalContents {
  std::vector<JournalMove> moves;
  bool complete = false;  // the batch reached its end
};

// The last stamp and paths a journal holds, which the next record is
// written against.
struct JournalContext {
  FileStamp stamp;
  std::string from;
  std::string to;
};

// Reads a journal's bytes as they come, a piece at a time, so that a large
// journal never has to be in memory whole. A record cut short by a crash,
// and anything after it, is ignored.
class JournalReader {
 public:
  // Each move as soon as it is settled (a later record may still say it
  // failed or claimed its name); the move may be taken.
  explicit JournalReader(std::function<void(JournalMove&)> onMove) : onMove_(std::move(onMove)) {}
  // False once the journal has ended: later bytes are not looked at.
  bool Feed(std::string_view bytes);
  // Settles the last move.
  void Finish();
  bool Complete() const { return complete_; }

 private:
  bool Parse(std::string_view record);
  void Settle();

  std::function<void(JournalMove&)> onMove_;
  std::string carry_;  // the start of a record whose rest has not come yet
  bool headerRead_ = false;
  bool full_ = false;  // written by a release that spelled out every record
  JournalContext last_;
  bool ended_ = false;
  bool complete_ = false;
  JournalMove pending_;
  bool hasPending_ = false;
};

// The whole journal at once, for what is small.
JournalContents ParseJournal(std::string_view bytes);

// Every record reaches the system before its move is made, so a program
// that is killed loses none. Forcing the records onto the disk is what costs
// (an fdatasync takes tens of milliseconds on a disk), so it is done by time,
// not by count: at most about once a second, and at the end of the batch.
// The file system itself commits renames only every few seconds (ext4's
// default commit interval is 5 s), so a power failure already takes back
// the last seconds of renames; of the journal it takes at most the last
// second's records, whose files then keep their new names after an undo.
inline constexpr double kJournalSyncSeconds = 1.0;

// Passes every call on to `inner`, and journals each move before making it.
// When the journal cannot be written the batch goes on exactly as it would
// without one; only its undo is lost.
class JournalingFileSystem final : public ForwardingFileSystem, private ClaimListener {
 public:
  JournalingFileSystem(FileSystem& inner, JournalStorage& storage);

  void BeginBatch() override;
  void EndBatch() override;
  MoveResult Move(const std::string& from, const std::string& to) override;
  // The journal hears of the claims itself, during each batch.
  void SetClaimListener(ClaimListener* /*listener*/) override {}

  // The last batch moved a file and its journal holds every move.
  bool Undoable() const { return moved_ > 0 && !failed_; }
  // How many files the last batch moved.
  std::size_t Moved() const { return moved_; }
  // The journal could not be written during the last batch.
  bool Failed() const { return failed_; }

  // Seconds on a steady clock; tests put in their own.
  using Clock = double (*)();
  void SetClockForTesting(Clock clock) { clock_ = clock; }

 private:
  void Fail();
  bool Journaling() const { return started_ && !failed_; }
  // Where the next record of at most `most` bytes is written, and its
  // handing over.
  char* Room(std::size_t most);
  void Hand(char* record, std::size_t size);
  void Record(char kind);
  void Record(char kind, const FileStamp& stamp);
  void Claiming(const std::string& path) override;
  void Claimed(const std::string& path, const FileStamp& stamp) override;

  JournalStorage& storage_;
  bool started_ = false;
  bool failed_ = false;
  std::size_t moved_ = 0;
  Clock clock_;
  double syncedAt_ = 0;  // when the records last reached the disk
  std::string record_;
  JournalContext last_;
};

// How many files the window's journal can put back: 0 when it has none.
std::size_t UndoableFiles(JournalStorage& storage);
// Whether it can put back any, from as little of it as tells.
bool HoldsUndoableMove(JournalStorage& storage);

// For a journal taken over from a window that is gone, in one reading: the
// claims its batch left behind when it was cut short between a claim and
// its move are removed where they are still the empty files it made, and
// the files it can put back are counted.
std::size_t TidyLeftBatch(FileSystem& fileSystem, JournalStorage& storage);

// Whether a file found now is the one a stamp was taken of.
enum class Sameness { Same, Other, CannotTell };
Sameness CompareStamps(const FileStamp& recorded, const FileStamp& now);

struct UndoProblem {
  std::string path;
  std::string why;
};

struct UndoReport {
  // New name to old name, for every file put back.
  std::unordered_map<std::string, std::string> restored;
  std::vector<UndoProblem> problems;
  bool hadJournal = false;
};

// Moves every file of the journal's batch back, newest move first, with
// the same move that never replaces a file. A file that no longer has its
// new name, is not the file that was renamed (or cannot be told from
// another), or whose old name is taken is left as it is and reported. The
// journal is removed at the end; an undo that is cut short can be run again.
UndoReport UndoLastBatch(FileSystem& fileSystem, JournalStorage& storage);

// The summary box's text for the problems of an undo: the first twenty,
// since a box taller than the screen hides its button.
inline constexpr std::size_t kUndoProblemsShown = 20;
std::string UndoProblemsText(const std::vector<UndoProblem>& problems);
// Every problem, one a line, for the box's details.
std::string UndoProblemsList(const std::vector<UndoProblem>& problems);

}  // namespace tavorin
