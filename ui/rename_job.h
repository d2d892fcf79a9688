#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/batch_events.h"
#include "core/file_list.h"
#include "core/file_system.h"
#include "core/prompter.h"
#include "core/rename_batch.h"
#include "core/undo_journal.h"

namespace tavorin {

// A batch event that owns its texts, so it can wait in a queue for another
// thread.
struct QueuedBatchEvent {
  explicit QueuedBatchEvent(const BatchEvent& event);
  // The event again, its texts viewing this one's: valid while this lives.
  BatchEvent Event() const;

  BatchEvent::Kind kind;
  std::size_t index;
  std::size_t from;
  std::size_t count;
  std::string path;
  std::string newPath;
  std::string number;
  bool dropped;
  BatchEvent::Failure failure;
  BatchEvent::End end;
};

// Makes on `list` the change the batch made on its own copy when it sent
// `event`: applied in order, the events turn the list the batch started
// from into the list it left.
void ApplyToList(FileList& list, const BatchEvent& event);

// One rename batch run on a worker thread against a copy of the list, its
// events queued for the window's thread. Everything the batch reads is
// taken when the job is made, so the window may change its own state
// meanwhile; what the batch changes comes back only as events.
class RenameJob final : private BatchObserver {
 public:
  // `journal`: where the batch's moves are recorded for Undo; nullptr for
  // nowhere.
  RenameJob(std::vector<std::string> entries, FileSystem& fileSystem, JournalStorage* journal,
            std::string commonName, std::int32_t startNumber, const RenameOptions& options);

  // On the worker thread: the whole batch. `prompter` asks the batch's
  // questions; it must get them answered on the window's thread.
  void Run(Prompter& prompter);

  // On the worker thread, when Run ended in an error nobody caught: ends
  // the events as a stopped batch does.
  void EndAfterError();

  // From any thread: the batch ends before its next file.
  void RequestStop() { stop_.store(true, std::memory_order_relaxed); }

  // On the window's thread: moves up to `most` events that have come since
  // the last call onto the end of `out`, in the order they came.
  void TakeEvents(std::deque<QueuedBatchEvent>& out, std::size_t most);

  // Read once the Ended event has been taken, when the journal is complete.
  bool Undoable() const { return journaled_ && journaled_->Undoable(); }
  std::size_t MovedFiles() const { return journaled_ ? journaled_->Moved() : 0; }
  bool JournalFailed() const { return journaled_ && journaled_->Failed(); }

 private:
  void OnEvent(const BatchEvent& event) override;
  bool StopRequested() override { return stop_.load(std::memory_order_relaxed); }

  FileList list_;
  FileSystem& fileSystem_;
  std::optional<JournalingFileSystem> journaled_;
  const std::string commonName_;
  const std::int32_t startNumber_;
  const RenameOptions options_;

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::deque<QueuedBatchEvent> events_;  // guarded by mutex_
};

}  // namespace tavorin
