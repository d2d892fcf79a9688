#include "core/rename_batch.h"

#include "core/ascii.h"
#include "core/sequence_numbers.h"
#include "core/text.h"
#include "core/windows_names.h"

namespace tavorin {

std::string_view ButtonCaption(Button button) {
  switch (button) {
    case Button::OK: return "OK";
    case Button::Cancel: return "Cancel";
    case Button::Yes: return "&Yes";
  }
  return "";
}

std::string TargetDirectory(std::string_view entry, char separator) {
  // The last character is skipped so that a dropped folder "C:\Pics\" is
  // taken as living in "C:\", as the shell would see it.
  if (entry.size() < 2) return {};
  for (std::size_t i = entry.size() - 1; i-- > 0;) {
    if (entry[i] == separator) return std::string(entry.substr(0, i + 1));
  }
  return {};
}

std::string Extension(std::string_view entry, char separator) {
  if (entry.size() < 2) return {};
  for (std::size_t i = entry.size() - 1; i-- > 0;) {
    if (entry[i] == separator) return {};
    if (entry[i] == '.') return std::string(entry.substr(i));
  }
  return {};
}

long FindEntryWithPrefix(const FileList& list, std::string_view prefix, long position) {
  const long count = static_cast<long>(list.Count());
  for (long i = position + 1; i < count; ++i) {
    if (StartsWithIgnoreAsciiCase(list.At(static_cast<std::size_t>(i)), prefix)) return i;
  }
  return -1;
}

MessageArgs ConfirmRenameArgs() {
  MessageArgs args;
  args.type = MessageType::Confirmation;
  args.title = "Confirm";
  args.text = "Rename selected files ?";
  args.buttons = {Button::Yes, Button::Cancel};
  args.defaultButton = Button::Yes;
  args.escapeButton = Button::Cancel;
  return args;
}

bool ConfirmRename(Prompter& prompter) { return prompter.Ask(ConfirmRenameArgs()) == Button::Yes; }

std::string VanishedFileText(std::string_view entry) {
  constexpr std::string_view kRest =
      "\" not found. The program will use this name to rename other files. If "
      "you do not want so, give cancel and reselect new files.";
  return Joined({"Selected File  \"", entry, kRest});
}

std::string RenameFailedText(std::string_view entry, std::string_view newName) {
  return Joined({"Error renaming  \"", entry, "\" to \"", newName, "\""});
}

std::string BothNamesText(std::string_view entry, std::string_view newName) {
  constexpr std::string_view kRest =
      "\": both names are the same file. Delete one of the two names to keep it once.";
  return Joined({"The file \"", entry,
                 "\" could not be renamed cleanly and now also has the name \"", newName, kRest});
}

std::string FolderUnreadableText(std::string_view folder, std::string_view reason) {
  return Joined({"The folder \"", folder, "\" could not be read (", reason,
                 "). Nothing more was renamed in it."});
}

bool NumberFitsFileName(std::string_view numberText, char separator) {
  for (const char c : numberText) {
    if (c == '/' || c == separator) return false;
    if (separator == '\\' && WindowsRefusesCharacter(c)) return false;
  }
  return true;
}

namespace {

// Sequence numbers wrap like a 32-bit register; signed overflow would be
// undefined behaviour.
std::int32_t Next(std::int32_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
}

bool AskVanished(Prompter& prompter, const std::string& entry) {
  MessageArgs args;
  args.type = MessageType::Error;
  args.title = "Error";
  args.text = VanishedFileText(entry);
  args.buttons = {Button::OK, Button::Cancel};
  args.defaultButton = Button::OK;
  args.escapeButton = Button::Cancel;
  return prompter.Ask(args) == Button::OK;
}

// A box with the one button "OK".
void Tell(Prompter& prompter, MessageType type, const char* title, std::string text) {
  MessageArgs args;
  args.type = type;
  args.title = title;
  args.text = std::move(text);
  args.buttons = {Button::OK};
  args.defaultButton = Button::OK;
  args.escapeButton = Button::OK;
  prompter.Ask(args);
}

void WarnRenameFailed(Prompter& prompter, const std::string& entry, const std::string& newName) {
  Tell(prompter, MessageType::Warning, "Warning", RenameFailedText(entry, newName));
}

void ReportBothNames(Prompter& prompter, const std::string& entry, const std::string& newName) {
  Tell(prompter, MessageType::Error, "Error", BothNamesText(entry, newName));
}

// Only an entry that begins with the target folder and the common name can
// bear a stem. Remembering where the next such entry is lets a folder full
// of numbers taken by other files cost one look per number instead of a
// scan of the whole list per number.
class OwnerSearch {
 public:
  OwnerSearch(const FileList& list, std::string prefix) : list_(list), prefix_(std::move(prefix)) {}

  // FindEntryWithPrefix(list, stem, index), for a stem that begins with the
  // prefix.
  long Find(std::string_view stem, long index) {
    const long next = NextWithPrefix(index);
    return next < 0 ? -1 : FindEntryWithPrefix(list_, stem, next - 1);
  }
  // The entry at `index` was deleted: later positions moved up by one.
  void Deleted(long index) {
    if (!valid_) return;
    if (start_ > index) --start_;
    if (found_ > index) --found_;
  }
  // The entry at `from` was moved up to `to`, which is the position whose
  // owner was looked for, and `to` + 1 now holds the entry that stood at
  // `to`. Keeps the next scan from starting over at `to` + 1, which for a
  // new file in front of a long numbered series would make the batch
  // quadratic.
  void Moved(long to, long from) {
    if (!valid_) return;
    // The last scan covered everything from `to` + 1 on and found `found_`
    // first; the rotation shifted that range down by one.
    start_ = to + 1;
    if (StartsWithIgnoreAsciiCase(list_.At(static_cast<std::size_t>(to + 1)), prefix_)) {
      found_ = to + 1;
    } else if (found_ < from) {
      ++found_;
    } else {
      found_ = FindEntryWithPrefix(list_, prefix_, from);
    }
  }

 private:
  long NextWithPrefix(long index) {
    const long from = index + 1;
    if (valid_ && start_ <= from && (found_ < 0 || found_ >= from)) return found_;
    start_ = from;
    found_ = FindEntryWithPrefix(list_, prefix_, index);
    valid_ = true;
    return found_;
  }

  const FileList& list_;
  const std::string prefix_;
  bool valid_ = false;
  long start_ = 0;   // the last scan looked at positions from here on
  long found_ = -1;  // and found the first one with the prefix here
};

class BatchScope {
 public:
  explicit BatchScope(FileSystem& fileSystem) : fileSystem_(fileSystem) {
    fileSystem_.BeginBatch();
  }
  ~BatchScope() { fileSystem_.EndBatch(); }
  BatchScope(const BatchScope&) = delete;
  BatchScope& operator=(const BatchScope&) = delete;

 private:
  FileSystem& fileSystem_;
};

// Sends the batch's events when someone listens. With nobody listening
// each call is one test of a pointer and no event is built, so a batch
// that nobody watches pays nothing for them.
class Reporter {
 public:
  explicit Reporter(BatchObserver* observer) : observer_(observer) {}

  bool Listening() const { return observer_ != nullptr; }
  bool StopRequested() const { return observer_ != nullptr && observer_->StopRequested(); }

  void Started(std::size_t count) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::Started;
    event.count = count;
    Send(event);
  }
  void Skipped(long index, std::string_view owner, std::string_view number) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::NumberSkipped;
    event.index = static_cast<std::size_t>(index);
    event.path = owner;
    event.number = number;
    Send(event);
  }
  void AlreadyNamed(long index, std::string_view entry, std::string_view number) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::AlreadyNamed;
    event.index = static_cast<std::size_t>(index);
    event.path = entry;
    event.number = number;
    Finish(event);
  }
  void PulledForward(long index, long from, std::string_view entry, std::string_view number) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::PulledForward;
    event.index = static_cast<std::size_t>(index);
    event.from = static_cast<std::size_t>(from);
    event.path = entry;
    event.number = number;
    Finish(event);
  }
  void Vanished(long index, std::string_view entry, bool dropped) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::Vanished;
    event.index = static_cast<std::size_t>(index);
    event.path = entry;
    event.dropped = dropped;
    if (dropped) {
      Finish(event);
    } else {
      Send(event);
    }
  }
  void Failed(long index, std::string_view entry, std::string_view newName, std::string_view number,
              BatchEvent::Failure failure) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::Failed;
    event.index = static_cast<std::size_t>(index);
    event.path = entry;
    event.newPath = newName;
    event.number = number;
    event.failure = failure;
    Finish(event);
  }
  void Moved(long index, std::string_view entry, std::string_view newName,
             std::string_view number) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::Moved;
    event.index = static_cast<std::size_t>(index);
    event.path = entry;
    event.newPath = newName;
    event.number = number;
    Finish(event);
  }
  void Ended(BatchEvent::End end) {
    BatchEvent event;
    event.kind = BatchEvent::Kind::Ended;
    event.end = end;
    Send(event);
  }

 private:
  void Send(const BatchEvent& event) {
    if (observer_ != nullptr) observer_->OnEvent(event);
  }
  // The event that settles an entry, then the count a progress bar needs.
  void Finish(const BatchEvent& event) {
    if (observer_ == nullptr) return;
    observer_->OnEvent(event);
    BatchEvent finished;
    finished.kind = BatchEvent::Kind::EntryFinished;
    finished.index = event.index;
    finished.count = ++finished_;
    observer_->OnEvent(finished);
  }

  BatchObserver* const observer_;
  std::size_t finished_ = 0;
};

BatchEvent::End RunBatch(FileList& list, FileSystem& fileSystem, Prompter& prompter,
                         std::string_view commonName, std::int32_t startNumber,
                         const RenameOptions& options, Reporter& reporter) {
  BatchScope scope(fileSystem);

  std::string prefix = TargetDirectory(list.At(0), options.separator);
  prefix += commonName;
  OwnerSearch owners(list, prefix);
  long lastIndex = static_cast<long>(list.Count()) - 1;
  long index = 0;
  std::int32_t number = startNumber;

  std::string stem;
  std::string newName;
  std::string oldEntry;  // an entry's text after the list let go of it; only for events
  while (index <= lastIndex) {
    if (reporter.StopRequested()) return BatchEvent::End::Stopped;
    // Every branch below stops using `entry` once it changes the list.
    const std::string& entry = list.At(static_cast<std::size_t>(index));
    std::string extension = Extension(entry, options.separator);
    if (options.lowercaseExtension)
      for (char& c : extension) c = AsciiLower(c);
    const std::string numberText = FormatNumber(number, options.width, options.letters);
    stem = prefix;
    stem += numberText;
    newName = stem;
    newName += extension;

    if (!fileSystem.FileExists(entry)) {
      if (!AskVanished(prompter, entry)) {
        reporter.Vanished(index, entry, false);
        return BatchEvent::End::Cancelled;
      }
      if (reporter.Listening()) oldEntry = entry;
      list.Delete(static_cast<std::size_t>(index));
      owners.Deleted(index);
      --lastIndex;
      reporter.Vanished(index, oldEntry, true);
      continue;
    }

    // Negative numbers in letters form are made of characters below "A",
    // separators among them; such a name would land in another folder.
    if (!NumberFitsFileName(numberText, options.separator)) {
      WarnRenameFailed(prompter, entry, newName);
      reporter.Failed(index, entry, newName, numberText, BatchEvent::Failure::NumberNotInName);
      ++index;
      number = Next(number);
      continue;
    }

    if (fileSystem.StemExists(stem)) {
      if (EqualsIgnoreAsciiCase(newName, entry)) {
        reporter.AlreadyNamed(index, entry, numberText);
        ++index;
        number = Next(number);
        continue;
      }
      const long found = owners.Find(stem, index);
      if (found < 0) {
        // Asked only for someone listening: finding the name may cost a
        // file system more than the question whether there is one.
        if (reporter.Listening()) reporter.Skipped(index, fileSystem.StemOwner(stem), numberText);
        number = Next(number);
        continue;
      }
      // The owner takes this position and every entry in between moves
      // down by one, as an insert of a copy here and a delete of the
      // original would leave them.
      list.Move(static_cast<std::size_t>(found), static_cast<std::size_t>(index));
      owners.Moved(index, found);
      reporter.PulledForward(index, found, list.At(static_cast<std::size_t>(index)), numberText);
      ++index;
      number = Next(number);
      continue;
    }

    switch (fileSystem.Move(entry, newName)) {
      case MoveResult::Moved:
        if (reporter.Listening()) oldEntry = entry;
        list.Replace(static_cast<std::size_t>(index), newName);
        reporter.Moved(index, oldEntry, newName, numberText);
        break;
      case MoveResult::Failed:
        WarnRenameFailed(prompter, entry, newName);
        reporter.Failed(index, entry, newName, numberText, BatchEvent::Failure::Refused);
        break;
      case MoveResult::LeftUnderBothNames:
        WarnRenameFailed(prompter, entry, newName);
        ReportBothNames(prompter, entry, newName);
        reporter.Failed(index, entry, newName, numberText, BatchEvent::Failure::LeftUnderBothNames);
        break;
    }
    ++index;
    number = Next(number);
  }
  return BatchEvent::End::Completed;
}

}  // namespace

void RenameAll(FileList& list, FileSystem& fileSystem, Prompter& prompter,
               std::string_view commonName, std::int32_t startNumber, const RenameOptions& options,
               BatchObserver* observer) {
  Reporter reporter(observer);
  reporter.Started(list.Count());
  BatchEvent::End end = BatchEvent::End::Completed;
  // The end is told after the file system has closed the batch, so a
  // listener that hears it knows the batch's journal is complete.
  if (!list.Empty()) {
    // A folder that cannot be read to its end could hide any name: the batch
    // stops rather than number files by what part of it says.
    try {
      end = RunBatch(list, fileSystem, prompter, commonName, startNumber, options, reporter);
    } catch (const FolderReadError& error) {
      Tell(prompter, MessageType::Error, "Error",
           FolderUnreadableText(error.Folder(), error.Reason()));
      end = BatchEvent::End::FolderUnreadable;
    }
  }
  reporter.Ended(end);
}

}  // namespace tavorin
