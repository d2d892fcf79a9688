#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/file_system.h"

namespace tavorin {

// What stays the same about a file when it is renamed on one volume, so
// that an undo can tell the file it renamed from another that has taken
// its name since: device and inode on Linux, creation time on Windows.
struct FileStamp {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  bool known = false;
  bool operator==(const FileStamp&) const = default;
};

// Where the undo journal lives: one append-only file per user. The platform
// decides the folder and how bytes become durable.
class JournalStorage {
 public:
  virtual ~JournalStorage() = default;

  // Opens a new, empty journal in place of any old one. False when the
  // journal cannot be written; `Problem` then says why.
  virtual bool Start() = 0;
  // Hands the bytes to the system, so a program that is killed loses none
  // of them; false when they could not be written.
  virtual bool Append(std::string_view bytes) = 0;
  // Makes everything appended so far survive a power failure.
  virtual bool Sync() = 0;
  virtual void Close() = 0;
  // The whole journal, or nothing when there is none.
  virtual std::optional<std::string> Read() = 0;
  // Removes the journal; the batch it recorded can no longer be undone.
  virtual void Discard() = 0;
  virtual FileStamp Stamp(const std::string& path) = 0;
  // Where the journal is and, after a failure, what went wrong.
  virtual std::string Problem() const = 0;
};

// One recorded move of a batch.
struct JournalMove {
  std::string from;
  std::string to;
  FileStamp stamp;
  bool moved = true;  // false when the batch recorded that the move failed
};

struct JournalContents {
  std::vector<JournalMove> moves;
  bool complete = false;  // the batch reached its end
};

// Reads a journal's bytes. A record cut short by a crash, and anything
// after it, is ignored.
JournalContents ParseJournal(std::string_view bytes);

// Moves are made durable in groups of this many: a power failure can lose
// the records of at most the last 256 moves, whose files then keep their new
// names after an undo. A program that is killed loses none, since every
// record reaches the system before its move is made.
inline constexpr std::size_t kJournalSyncEvery = 256;

// Passes every call on to `inner`, and journals each move before making it.
// When the journal cannot be written the batch goes on exactly as it would
// without one; only its undo is lost.
class JournalingFileSystem final : public FileSystem {
 public:
  JournalingFileSystem(FileSystem& inner, JournalStorage& storage);

  void BeginBatch() override;
  void EndBatch() override;
  bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
  bool StemExists(const std::string& stem) override { return inner_.StemExists(stem); }
  std::string StemOwner(const std::string& stem) override { return inner_.StemOwner(stem); }
  MoveResult Move(const std::string& from, const std::string& to) override;

  // The last batch moved a file and its journal holds every move.
  bool Undoable() const { return moved_ > 0 && !failed_; }
  // The journal could not be written during the last batch.
  bool Failed() const { return failed_; }

 private:
  void Fail();

  FileSystem& inner_;
  JournalStorage& storage_;
  bool started_ = false;
  bool failed_ = false;
  std::size_t moved_ = 0;
  std::size_t unsynced_ = 0;
  std::string payload_;  // kept between moves: no allocation per record
  std::string record_;
};

// The journal holds a batch with at least one move that can be undone.
bool HasUndoableBatch(JournalStorage& storage);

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
// new name, is not the file that was renamed, or whose old name is taken
// is left as it is and reported. The journal is removed at the end; an
// undo that is cut short can be run again.
UndoReport UndoLastBatch(FileSystem& fileSystem, JournalStorage& storage);

// The summary box's text for the problems of an undo: the first twenty,
// since a box taller than the screen hides its button.
inline constexpr std::size_t kUndoProblemsShown = 20;
std::string UndoProblemsText(const std::vector<UndoProblem>& problems);
// Every problem, one a line, for the box's details.
std::string UndoProblemsList(const std::vector<UndoProblem>& problems);

}  // namespace tavorin
