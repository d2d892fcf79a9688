/*
 * Runs a rename batch on its own copy of the list and hands its events to another thread through a
 * queue. RenameAll reports to OnEvent, which copies each event and appends it under the mutex;
 * TakeEvents removes them from the front under the same mutex. ApplyToList must replay them in
 * order, because an index counts rows as the earlier events left them.
 */
#include "ui/rename_job.h"

#include <utility>

namespace tavorin {

QueuedBatchEvent::QueuedBatchEvent(const BatchEvent& event)
    : kind(event.kind),
      index(event.index),
      from(event.from),
      count(event.count),
      path(event.path),
      newPath(event.newPath),
      number(event.number),
      dropped(event.dropped),
      failure(event.failure),
      end(event.end) {}

BatchEvent QueuedBatchEvent::Event() const {
  BatchEvent event;
  event.kind = kind;
  event.index = index;
  event.from = from;
  event.count = count;
  event.path = path;
  event.newPath = newPath;
  event.number = number;
  event.dropped = dropped;
  event.failure = failure;
  event.end = end;
  return event;
}

void ApplyToList(FileList& list, const BatchEvent& event) {
  using Kind = BatchEvent::Kind;
  switch (event.kind) {
    case Kind::Moved: list.Replace(event.index, std::string(event.newPath)); break;
    case Kind::PulledForward: list.Move(event.from, event.index); break;
    case Kind::Vanished:
      // Without `dropped` the row stays, so the indexes of later rows do not shift.
      if (event.dropped) list.Delete(event.index);
      break;
    default: break;
  }
}

RenameJob::RenameJob(std::vector<std::string> entries, FileSystem& fileSystem,
                     JournalStorage* journal, std::string commonName, std::int32_t startNumber,
                     const RenameOptions& options)
    : fileSystem_(fileSystem),
      commonName_(std::move(commonName)),
      startNumber_(startNumber),
      options_(options) {
  list_.Assign(std::move(entries));
  // With no journal this stays empty, and Run then works on the plain file system.
  if (journal != nullptr) journaled_.emplace(fileSystem, *journal);
}

void RenameJob::Run(Prompter& prompter) {
  FileSystem& disk = journaled_ ? static_cast<FileSystem&>(*journaled_) : fileSystem_;
  RenameAll(list_, disk, prompter, commonName_, startNumber_, options_, this);
}

void RenameJob::EndAfterError() {
  BatchEvent ended;
  ended.kind = BatchEvent::Kind::Ended;
  ended.end = BatchEvent::End::Stopped;
  OnEvent(ended);
}

void RenameJob::OnEvent(const BatchEvent& event) {
  // Copied before locking, so the other thread never waits while the strings are allocated.
  QueuedBatchEvent queued(event);
  const std::lock_guard lock(mutex_);
  events_.push_back(std::move(queued));
}

void RenameJob::TakeEvents(std::deque<QueuedBatchEvent>& out, std::size_t most) {
  const std::lock_guard lock(mutex_);
  // With most = 2 and five events queued, two are moved and three wait for the next call.
  while (most-- > 0 && !events_.empty()) {
    out.push_back(std::move(events_.front()));
    events_.pop_front();
  }
}

}  // namespace tavorin
