#pragma once

#include <string>

namespace tavorin {

enum class MoveResult {
  Moved,
  Failed,  // nothing changed on disk
  // The move could neither finish nor be taken back: the file now answers
  // to both names, and the user must hear of it.
  LeftUnderBothNames,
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

  // True when `path` names an entry that is not a directory.
  virtual bool FileExists(const std::string& path) = 0;

  // True when the directory of `stem` holds a non-directory named like the
  // stem, either exactly or followed by "." and anything, with ASCII case
  // folding: the "stem.*" question.
  virtual bool StemExists(const std::string& stem) = 0;

  // The path of a file that answers "stem.*", for telling the user which
  // file holds a number; empty when the implementation cannot tell without
  // more work than the answer is worth. Never asked unless someone listens
  // to the batch's events.
  virtual std::string StemOwner(const std::string& /*stem*/) { return {}; }

  // Renames `from` to `to`; must fail rather than replace an existing `to`.
  virtual MoveResult Move(const std::string& from, const std::string& to) = 0;
};

}  // namespace tavorin
