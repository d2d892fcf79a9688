#pragma once

#include <cstddef>
#include <string_view>

namespace tavorin {

// One thing the batch did, reported as it happens. The preview, a progress
// display and any summary read these and never the texts of the batch's
// message boxes, so a box can be reworded without breaking what reads them.
//
// An event comes once its change is made: after the list changed, and
// after the message box that told of it or decided it was answered.
//
// The texts are views into the batch's own strings: valid only during the
// call that delivers the event. Whoever keeps an event (to hand it to
// another thread, say) copies them.
struct BatchEvent {
  enum class Kind {
    // count: entries in the list. Always the first event, also for an
    // empty list.
    Started,
    // A file outside the list carries the number, which is passed over;
    // the same entry is tried with the next number. path: that file, when
    // the file system can tell (empty otherwise). index: the entry.
    NumberSkipped,
    // path, at index, already is its new name and is left as it is.
    AlreadyNamed,
    // path, a later entry that already carries the number, moved up from
    // position `from` to `index`; the entries in between moved down by one.
    PulledForward,
    // path, at index, was not found. dropped: the user let the batch go on
    // without it and it left the list; otherwise the batch stops here.
    Vanished,
    // path, at index, could not become newPath and keeps its name; the
    // number is used up. failure says why.
    Failed,
    // path, at index, became newPath on disk and in the list.
    Moved,
    // The entry at index is done with (renamed, failed, already named,
    // pulled forward or dropped); count: entries done so far, which
    // reaches the Started count when the batch completes.
    EntryFinished,
    // Always the last event; end says how.
    Ended,
  };
  enum class Failure {
    // The number's text holds a character no file name may hold.
    NumberNotInName,
    // The file system refused the move; nothing changed on disk.
    Refused,
    // The move could neither finish nor be taken back: the file answers to
    // both names.
    LeftUnderBothNames,
  };
  enum class End {
    Completed,  // every entry was handled
    Cancelled,  // the user answered "Cancel" when a file had vanished
    Stopped,    // the observer asked the batch to stop
    // A folder could not be read to its end; the batch said so and stopped.
    FolderUnreadable,
  };

  Kind kind = Kind::Started;
  std::size_t index = 0;
  std::size_t from = 0;   // PulledForward
  std::size_t count = 0;  // Started, EntryFinished
  std::string_view path;
  std::string_view newPath;  // Failed, Moved
  // The number's text as it appears in the new name, for every kind that
  // concerns one number (not Vanished).
  std::string_view number;
  bool dropped = false;                // Vanished
  Failure failure = Failure::Refused;  // Failed
  End end = End::Completed;            // Ended
};

// Hears the batch's events, on the thread that runs the batch, and may ask
// it to stop.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;

  virtual void OnEvent(const BatchEvent& event) = 0;

  // Asked before each entry, and before each further number tried for
  // one, so never while a file is being moved: true ends the batch there,
  // the files moved so far keeping their new names, and the last event is
  // Ended with End::Stopped. May be answered from a flag another thread
  // sets.
  virtual bool StopRequested() { return false; }
};

}  // namespace tavorin
