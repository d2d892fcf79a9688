#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavorin {

enum class MoveResult {
  Moved,
  Failed,  // nothing changed on disk
  // The move could neither finish nor be taken back: the file now answers
  // to both names, and the user must hear of it.
  LeftUnderBothNames,
};

// What stays the same about a file when it is renamed on one volume, so
// that an undo can tell the file it renamed from another that has taken its
// name since. A file system numbers its files (an inode), but gives a
// number that was freed to the next new file, so the number alone is not
// enough.
struct FileStamp {
  enum class Kind : std::uint8_t {
    Unknown,
    // `time` is when the file was made (its birth time): with `volume` and
    // `file` it names one file for as long as the file lives.
    Born,
    // The file system keeps no birth time. `time` and `size` are what a new
    // file under a reused number would differ in; but the same file changed
    // since differs in them too, and then the two cannot be told apart.
    Changed,
    // Taken from a folder listing instead of the file: `time` is a moment
    // the file was born by. The file that had `file` as its number on
    // `volume` then is the only one holding it from then on that was born
    // by then; a later one is born after the number was freed, so after
    // `time`.
    BornBefore,
  };
  Kind kind = Kind::Unknown;
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t time = 0;
  std::uint64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

// A folder read that broke off (a failing card, a dropped network share):
// what was read is not the folder's contents, and nothing may be decided
// from it.
class FolderReadError : public std::runtime_error {
 public:
  FolderReadError(std::string folder, std::string reason)
      : std::runtime_error("cannot read " + folder + ": " + reason),
        folder_(std::move(folder)),
        reason_(std::move(reason)) {}
  const std::string& Folder() const { return folder_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string folder_;
  std::string reason_;
};

// Hears of the empty file a move makes at its target, on file systems where
// claiming the name first is the only way to never replace a file. A program
// killed between the claim and the move leaves that empty file behind.
class ClaimListener {
 public:
  virtual ~ClaimListener() = default;
  // Before the claim is made.
  virtual void Claiming(const std::string& path) = 0;
  // The claim is made; `stamp` says which file it is.
  virtual void Claimed(const std::string& path, const FileStamp& stamp) = 0;
};

// What the batch needs of the disk. Paths are bytes in the platform's own
// encoding and are never interpreted as patterns.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Bracket one batch. Between the two calls an implementation may keep
  // directory indexes, provided it keeps them in step with its own moves.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}

  // True when `path` names an entry that is not a directory. Throws
  // FolderReadError when the answer would rest on a folder read that broke
  // off.
  virtual bool FileExists(const std::string& path) = 0;

  // True when the directory of `stem` holds a non-directory named like the
  // stem, either exactly or followed by "." and anything, with ASCII case
  // folding: the "stem.*" question. Throws FolderReadError when the folder
  // cannot be read to the end.
  virtual bool StemExists(const std::string& stem) = 0;

  // The path of a file that answers "stem.*", for telling the user which
  // file holds a number; empty when the implementation cannot tell without
  // more work than the answer is worth. Never asked unless someone listens
  // to the batch's events.
  virtual std::string StemOwner(const std::string& /*stem*/) { return {}; }

  // Renames `from` to `to`; must fail rather than replace an existing `to`.
  virtual MoveResult Move(const std::string& from, const std::string& to) = 0;

  // Which file `path` is now; Unknown when that cannot be found out.
  virtual FileStamp Identify(const std::string& path) {
    (void)path;
    return {};
  }
  // Which file `path` is, asked just before the batch moves it. An
  // implementation may answer from what it already knows of the folder
  // (a BornBefore stamp) instead of asking the file.
  virtual FileStamp IdentifyBeforeMove(const std::string& path) { return Identify(path); }
  // Says, after BeginBatch, that every move of this batch will be preceded
  // by IdentifyBeforeMove of its file, so that the folder reads can prepare
  // the answers.
  virtual void WillIdentifyBeforeMoves() {}
  // Removes `path` only if it is still the empty claim with `stamp` that a
  // move made there; true when it was removed.
  virtual bool RemoveClaim(const std::string& path, const FileStamp& stamp) {
    (void)path;
    (void)stamp;
    return false;
  }
  // Where claims are told of; nullptr for nowhere.
  virtual void SetClaimListener(ClaimListener* listener) { (void)listener; }
};

// Passes every call on to `inner`: a file system that changes one call
// overrides that one only.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  void BeginBatch() override { inner_.BeginBatch(); }
  void EndBatch() override { inner_.EndBatch(); }
  bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
  bool StemExists(const std::string& stem) override { return inner_.StemExists(stem); }
  std::string StemOwner(const std::string& stem) override { return inner_.StemOwner(stem); }
  MoveResult Move(const std::string& from, const std::string& to) override {
    return inner_.Move(from, to);
  }
  FileStamp Identify(const std::string& path) override { return inner_.Identify(path); }
  FileStamp IdentifyBeforeMove(const std::string& path) override {
    return inner_.IdentifyBeforeMove(path);
  }
  void WillIdentifyBeforeMoves() override { inner_.WillIdentifyBeforeMoves(); }
  bool RemoveClaim(const std::string& path, const FileStamp& stamp) override {
    return inner_.RemoveClaim(path, stamp);
  }
  void SetClaimListener(ClaimListener* listener) override { inner_.SetClaimListener(listener); }

 protected:
  FileSystem& Inner() { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace tavorin
