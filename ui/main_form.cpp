#include "ui/main_form.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "core/ascii.h"
#include "core/preview_dates.h"
#include "core/sequence_numbers.h"
#include "settings/settings_store.h"
#include "ui/rename_job.h"

namespace tavorin {

void StagingList::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_ && order_ != nullptr) {
    std::vector<std::string> items = std::move(items_);
    items_.clear();
    order_->InsertAll(items_, std::move(items));
  } else if (sorted_) {
    std::stable_sort(items_.begin(), items_.end(), [](const std::string& a, const std::string& b) {
      return LessIgnoreAsciiCase(a, b);
    });
  }
}

void StagingList::Add(std::string item) {
  if (!sorted_) {
    items_.push_back(std::move(item));
    return;
  }
  if (order_ != nullptr) {
    const std::size_t at = std::min(order_->InsertPosition(items_, item), items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return;
  }
  // After equal items, so equal names keep the order they came in.
  auto at = std::upper_bound(
      items_.begin(), items_.end(), item,
      [](const std::string& a, const std::string& b) { return LessIgnoreAsciiCase(a, b); });
  items_.insert(at, std::move(item));
}

namespace {

// The order of std::stable_sort with LessIgnoreAsciiCase, made cheap for a
// drop of 100,000 paths from one folder. Comparisons start after the prefix
// all names share (the folder), and the next eight folded bytes of each name
// sit packed beside its index, so most comparisons touch no string at all.
void StableSortIgnoreAsciiCase(std::vector<std::string>::iterator first,
                               std::vector<std::string>::iterator last) {
  const auto count = static_cast<std::size_t>(last - first);
  if (count < 2) return;
  auto at = [&](std::size_t i) -> std::string& { return first[static_cast<std::ptrdiff_t>(i)]; };
  std::size_t shared = at(0).size();
  for (std::size_t n = 1; n < count && shared > 0; ++n) {
    const std::string& item = at(n);
    std::size_t i = 0;
    while (i < shared && i < item.size() && AsciiLower(at(0)[i]) == AsciiLower(item[i])) ++i;
    shared = i;
  }
  struct Key {
    std::uint64_t head;  // big-endian, so it orders as the bytes do
    std::size_t index;
  };
  std::vector<Key> keys(count);
  for (std::size_t n = 0; n < count; ++n) {
    const std::string& item = at(n);
    std::uint64_t head = 0;
    for (std::size_t k = shared; k < shared + 8; ++k)
      head = head << 8 | (k < item.size() ? static_cast<unsigned char>(AsciiLower(item[k])) : 0u);
    keys[n] = {head, n};
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    const std::string_view x = std::string_view(at(a.index)).substr(shared);
    const std::string_view y = std::string_view(at(b.index)).substr(shared);
    if (LessIgnoreAsciiCase(x, y)) return true;
    if (LessIgnoreAsciiCase(y, x)) return false;
    return a.index < b.index;
  });
  std::vector<std::string> sorted;
  sorted.reserve(count);
  for (const Key& key : keys) sorted.push_back(std::move(at(key.index)));
  std::move(sorted.begin(), sorted.end(), first);
}

}  // namespace

void StagingList::AddAll(std::vector<std::string> items) {
  if (sorted_ && order_ != nullptr) {
    order_->InsertAll(items_, std::move(items));
    return;
  }
  const auto oldSize = static_cast<std::ptrdiff_t>(items_.size());
  items_.insert(items_.end(), std::make_move_iterator(items.begin()),
                std::make_move_iterator(items.end()));
  if (!sorted_) return;
  auto less = [](const std::string& a, const std::string& b) { return LessIgnoreAsciiCase(a, b); };
  StableSortIgnoreAsciiCase(items_.begin() + oldSize, items_.end());
  std::inplace_merge(items_.begin(), items_.begin() + oldSize, items_.end(), less);
}

std::string StartDirectoryFrom(const std::string& workingDirectory, char separator) {
  // A drive root ("C:\") or "/" already ends with its separator.
  if (!workingDirectory.empty() && workingDirectory.back() == separator) return workingDirectory;
  return workingDirectory + separator;
}

MainForm::MainForm(FormView& view, Workspace& workspace, FileSystem& fileSystem, SettingsHive& hive,
                   char separator)
    : view_(view),
      workspace_(workspace),
      fileSystem_(fileSystem),
      hive_(hive),
      separator_(separator) {
  // No width item carries a mark until the settings choose one.
  options.width = 0;
  fileList.SetObserver([this](const FileListChange& change) { view_.FileListChanged(change); });
}

// Long work in hand. A batch streams its events; other work hands over one
// result once it has returned.
struct MainForm::Work {
  enum class Kind { Rename, Undo, Preview, Selection };
  Kind kind = Kind::Rename;
  Clock::time_point started;

  std::shared_ptr<RenameJob> batch;
  std::deque<QueuedBatchEvent> pending;  // taken from the batch, not yet applied
  BatchTally tally;
  // Set on the worker when the batch failed with an error nobody caught.
  std::shared_ptr<std::string> batchError;

  // Other work: true once it has returned; then `finish` runs on the
  // window's thread.
  std::shared_ptr<std::atomic<bool>> done;
  std::function<void()> finish;
};

MainForm::~MainForm() = default;

void MainForm::FormCreate() {
  startDirectory = StartDirectoryFrom(workspace_.CurrentDirectory(), separator_);
  helpFile = startDirectory + kHelpFileName;
  LoadSettings();
  acceptsDrops = true;
  startNumber = 1;
  created_ = true;
  Changed();
  if (!journalNotice_.empty()) TellJournalProblem(std::exchange(journalNotice_, {}));
}

bool MainForm::FormCloseQuery() {
  if (Busy()) {
    CloseAfterWork();
    return false;
  }
  SaveSettings();
  // Even when saving failed: the error has been shown, and a window that
  // refuses to close traps the user.
  return true;
}

void MainForm::NameBoxChange(const std::string& text) {
  nameBoxText = text;
  commonName = text;
}

void MainForm::NameBoxKeyPress(char key) {
  if (key != '\r') return;
  summary_.clear();
  RenameFilesClick();
}

void MainForm::ExitClick() {
  if (Busy()) {
    CloseAfterWork();
    return;
  }
  view_.Quit();
  SaveSettings();
}

void MainForm::SelectFilesClick() {
  if (Busy()) return;
  OpenArgs args;
  args.filter = "*.*";
  args.defaultExt = "*.*";
  const OpenResult result = view_.OpenFiles(args);
  if (result.status == OpenResult::Status::TooMany) {
    view_.Ask(OneButtonBox(MessageType::Warning, "Warning",
                           "Too many files were selected at once. Nothing has changed; please "
                           "select fewer files."));
    return;
  }
  if (result.status != OpenResult::Status::Chosen) return;
  TakeSelection(result.paths);
}

void MainForm::WMDropFiles(const std::vector<std::string>& paths) {
  // No new selection under work that reads the list.
  if (paths.empty() || Busy()) return;
  summary_.clear();
  TakeSelection(paths);
}

void MainForm::TakeSelection(const std::vector<std::string>& paths) {
  stagingList.Clear();
  // Sorting a big selection takes a moment the window need not wait for.
  // The list box's own order stays on the window's thread, which owns it.
  if (view_.Runner() != nullptr && stagingList.Sorted() && !stagingList.HasOrder() &&
      paths.size() >= kBigSelection) {
    auto work = std::make_unique<Work>();
    work->kind = Work::Kind::Selection;
    auto sorted = std::make_shared<std::vector<std::string>>();
    auto error = std::make_shared<std::string>();
    work->finish = [this, sorted, error] {
      if (!error->empty()) {
        view_.ShowError(*error);
        return;
      }
      stagingList.TakeSorted(std::move(*sorted));
      FillFromStaging();
    };
    StartWork(std::move(work), [sorted, error, paths] {
      try {
        StagingList sorting;
        sorting.SetSorted(true);
        sorting.AddAll(paths);
        *sorted = sorting.Items();
      } catch (const std::exception& e) {
        *error = e.what();
      }
    });
    return;
  }
  stagingList.AddAll(paths);
  FillFromStaging();
}

namespace {

bool IsDateKey(SortKey key) { return key == SortKey::DateTaken || key == SortKey::DateModified; }

}  // namespace

void MainForm::FillFromStaging() {
  listOrder_ = SortKey::Name;
  if (stagingList.Sorted() && (options.sortKey == SortKey::NaturalName ||
                               (IsDateKey(options.sortKey) && dateReader_ != nullptr)))
    listOrder_ = options.sortKey;
  if (listOrder_ == SortKey::Name) {
    fileList.Assign(stagingList.Items());
  } else {
    // The staging list holds the selection in the list box's order; the
    // sort is stable, so files the key cannot tell apart keep that order.
    auto order = [key = listOrder_, reader = dateReader_](const std::vector<std::string>& paths) {
      const NameLess keepOrder = [](const std::string&, const std::string&) { return false; };
      std::vector<DatedFile> files;
      files.reserve(paths.size());
      for (const std::string& path : paths) {
        if (IsDateKey(key)) {
          files.push_back(DateFile(path, key, *reader));
        } else {
          files.emplace_back().path = path;
        }
      }
      SortDatedFiles(files, key, keepOrder);
      std::vector<std::string> ordered;
      ordered.reserve(files.size());
      for (DatedFile& file : files) ordered.push_back(std::move(file.path));
      return ordered;
    };
    // Reading a date opens the file: on a slow card that is work for a
    // worker thread.
    if (IsDateKey(listOrder_) && view_.Runner() != nullptr) {
      auto work = std::make_unique<Work>();
      work->kind = Work::Kind::Selection;
      auto ordered = std::make_shared<std::vector<std::string>>();
      auto error = std::make_shared<std::string>();
      work->finish = [this, ordered, error] {
        if (!error->empty()) {
          view_.ShowError(*error);
          return;
        }
        fileList.Assign(std::move(*ordered));
        renameFilesEnabled = !fileList.Empty();
        Changed();
      };
      StartWork(std::move(work), [ordered, error, order, paths = stagingList.Items()] {
        try {
          *ordered = order(paths);
        } catch (const std::exception& e) {
          *error = e.what();
        }
      });
      return;
    }
    fileList.Assign(order(stagingList.Items()));
  }
  renameFilesEnabled = !fileList.Empty();
  Changed();
}

void MainForm::RenameFilesClick() {
  if (Busy()) return;
  if (options.confirmBeforeRename && !ConfirmRename(view_)) return;
  RenameAll();
}

void MainForm::RenameAll() {
  if (Busy()) return;
  if (WorkRunner* runner = view_.Runner()) {
    auto work = std::make_unique<Work>();
    work->kind = Work::Kind::Rename;
    work->batch = std::make_shared<RenameJob>(fileList.Entries(), fileSystem_, journal_, commonName,
                                              startNumber, BatchOptions());
    work->batchError = std::make_shared<std::string>();
    // Known now; the progress need not wait for the batch to say so.
    work->tally.total = fileList.Count();
    // The batch's questions go to the window's thread, where the list is
    // brought up to where the batch stands before the box opens.
    class WindowPrompter : public Prompter {
     public:
      WindowPrompter(MainForm& form, WorkRunner& runner) : form_(form), runner_(runner) {}
      Button Ask(const MessageArgs& args) override {
        Button answer = args.escapeButton;
        runner_.CallOnWindowThread([&] { answer = form_.AskDuringWork(args); });
        return answer;
      }

     private:
      MainForm& form_;
      WorkRunner& runner_;
    };
    auto prompter = std::make_shared<WindowPrompter>(*this, *runner);
    std::shared_ptr<RenameJob> job = work->batch;
    std::shared_ptr<std::string> error = work->batchError;
    StartWork(std::move(work), [job, error, prompter] {
      try {
        job->Run(*prompter);
      } catch (const std::exception& e) {
        // The window's thread shows it once the batch is wound up.
        *error = e.what();
        job->EndAfterError();
      }
    });
    return;
  }
  if (journal_ == nullptr) {
    tavorin::RenameAll(fileList, fileSystem_, view_, commonName, startNumber, BatchOptions());
    return;
  }
  JournalingFileSystem journaled(fileSystem_, *journal_);
  tavorin::RenameAll(fileList, journaled, view_, commonName, startNumber, BatchOptions());
  SetUndoable(journaled.Undoable() ? journaled.Moved() : 0);
  // After the batch, so that its boxes come as they always have.
  if (journaled.Failed())
    TellJournalProblem(
        "The files were renamed, but Undo Last Rename is not available: the undo "
        "journal could not be written (" +
        journal_->Problem() + ").");
}

void MainForm::TellJournalProblem(const std::string& text) {
  // Once per run, since the cause rarely goes away by itself.
  if (journalProblemShown_) return;
  journalProblemShown_ = true;
  view_.Ask(OneButtonBox(MessageType::Warning, "Warning", text));
}

std::string UndoCaption(std::size_t files) {
  if (files == 0) return "&Undo Last Rename";
  if (files == 1) return "&Undo Rename of 1 File";
  return "&Undo Rename of " + std::to_string(files) + " Files";
}

void MainForm::SetUndoable(std::size_t files) {
  undoEnabled = files > 0;
  undoFiles_ = files;
  Changed();
}

void MainForm::SetUndoJournal(JournalStorage* journal) {
  journal_ = journal;
  if (journal_ == nullptr) {
    SetUndoable(0);
    return;
  }
  if (!journal_->TakeOverLeftBatch()) {
    const std::string text = "Undo Last Rename is not available: " + journal_->Problem() + ".";
    if (created_) {
      TellJournalProblem(text);
    } else {
      journalNotice_ = text;
    }
  }
  // A batch cut short between claiming a name and moving onto it left an
  // empty file there.
  SetUndoable(TidyLeftBatch(fileSystem_, *journal_));
}

void MainForm::PreviewClick() {
  if (diskReader_ == nullptr || fileList.Empty() || Busy()) return;
  // Read again rather than remembered: the files may have been renamed
  // since, and the dates shown are those of the files as they are now.
  FileDateReader* dates = IsDateKey(listOrder_) ? dateReader_ : nullptr;
  auto make = [disk = &fileSystem_, reader = diskReader_, dates, key = listOrder_,
               name = commonName, start = startNumber,
               batch = BatchOptions()](const std::vector<std::string>& entries) {
    Preview preview = PreviewRename(entries, *disk, *reader, name, start, batch);
    if (dates != nullptr) {
      std::vector<DatedFile> files;
      files.reserve(entries.size());
      for (const std::string& entry : entries) files.push_back(DateFile(entry, key, *dates));
      AddOrderDates(preview, key, files);
    }
    return preview;
  };
  if (view_.Runner() == nullptr) {
    view_.ShowPreview(make(fileList.Entries()));
    return;
  }
  auto work = std::make_unique<Work>();
  work->kind = Work::Kind::Preview;
  auto preview = std::make_shared<Preview>();
  auto error = std::make_shared<std::string>();
  work->finish = [this, preview, error] {
    if (!error->empty()) {
      view_.ShowError(*error);
      return;
    }
    view_.ShowPreview(*preview);
  };
  StartWork(std::move(work), [preview, error, make, entries = fileList.Entries()] {
    try {
      *preview = make(entries);
    } catch (const std::exception& e) {
      *error = e.what();
    }
  });
}

namespace {

MessageArgs ConfirmUndoArgs(std::size_t files) {
  MessageArgs args;
  args.type = MessageType::Confirmation;
  args.title = "Confirm";
  args.text = "Undo the rename of " +
              (files == 1 ? std::string("one file") : std::to_string(files) + " files") + "?";
  args.buttons = {Button::Yes, Button::Cancel};
  args.defaultButton = Button::Yes;
  args.escapeButton = Button::Cancel;
  return args;
}

}  // namespace

void MainForm::UndoLastRenameClick() {
  if (journal_ == nullptr || !undoEnabled || Busy()) return;
  // A whole batch comes back from one key, Ctrl+Z, which is also the key
  // that undoes typing: the same option that guards a rename guards this.
  if (options.confirmBeforeRename && undoFiles_ > 0 &&
      view_.Ask(ConfirmUndoArgs(undoFiles_)) != Button::Yes)
    return;
  if (view_.Runner() == nullptr) {
    ApplyUndoReport(UndoLastBatch(fileSystem_, *journal_));
    return;
  }
  auto work = std::make_unique<Work>();
  work->kind = Work::Kind::Undo;
  auto report = std::make_shared<UndoReport>();
  auto error = std::make_shared<std::string>();
  work->finish = [this, report, error] {
    // As an error inside the handler would: shown, and the journal kept.
    if (!error->empty()) {
      view_.ShowError(*error);
      return;
    }
    ApplyUndoReport(*report);
  };
  StartWork(std::move(work), [report, error, disk = &fileSystem_, journal = journal_] {
    try {
      *report = UndoLastBatch(*disk, *journal);
    } catch (const std::exception& e) {
      *error = e.what();
    }
  });
}

void MainForm::ApplyUndoReport(const UndoReport& report) {
  SetUndoable(0);
  // The list shows the files where they are now.
  for (std::size_t i = 0; i < fileList.Count(); ++i) {
    const auto it = report.restored.find(fileList.At(i));
    if (it != report.restored.end()) fileList.Replace(i, it->second);
  }
  Changed();
  if (report.problems.empty()) return;
  MessageArgs box;
  box.type = MessageType::Warning;
  box.title = "Undo Last Rename";
  box.text = UndoProblemsText(report.problems);
  if (report.problems.size() > kUndoProblemsShown) box.details = UndoProblemsList(report.problems);
  box.buttons = {Button::OK};
  view_.Ask(box);
}

// --- Long work ------------------------------------------------------------------

void MainForm::StartWork(std::unique_ptr<Work> work, std::function<void()> onWorker) {
  work->started = clock_();
  if (!work->batch) {
    work->done = std::make_shared<std::atomic<bool>>(false);
    onWorker = [done = work->done, run = std::move(onWorker)] {
      run();
      // Publishes what `run` made to the window's thread.
      done->store(true, std::memory_order_release);
    };
  }
  work_ = std::move(work);
  summary_.clear();
  // Commands that change the list or the files go grey now.
  Changed();
  view_.Runner()->Start(std::move(onWorker));
}

void MainForm::DrainWork(Clock::duration budget) {
  Work& work = *work_;
  if (!work.batch) return;
  // Clock::duration::max() drains all: added to now it would overflow.
  const Clock::time_point deadline =
      budget == Clock::duration::max() ? Clock::time_point::max() : clock_() + budget;
  std::size_t applied = 0;
  while (!work.tally.ended) {
    if (work.pending.empty()) {
      work.batch->TakeEvents(work.pending, 4096);
      if (work.pending.empty()) return;
    }
    const BatchEvent event = work.pending.front().Event();
    work.tally.Count(event);
    ApplyToList(fileList, event);
    work.pending.pop_front();
    // A slice ends in time for the window to answer within a frame or two.
    if (++applied % 512 == 0 && clock_() >= deadline) return;
  }
}

void MainForm::PumpWork() {
  // A box opened while the work is wound up runs its own loop, which pumps.
  if (!work_ || pumping_) return;
  pumping_ = true;
  constexpr std::chrono::milliseconds kSlice{15};
  DrainWork(kSlice);
  pumping_ = false;
  const bool ended =
      work_->batch ? work_->tally.ended : work_->done->load(std::memory_order_acquire);
  if (ended) {
    FinishWork();
  } else {
    Changed();
  }
}

void MainForm::FinishWork() {
  std::unique_ptr<Work> work = std::move(work_);
  if (work->batch) {
    const RenameJob& batch = *work->batch;
    if (journal_ != nullptr) SetUndoable(batch.Undoable() ? batch.MovedFiles() : 0);
    summary_ = BatchSummaryText(work->tally);
    Changed();
    if (!work->batchError->empty()) view_.ShowError(*work->batchError);
    // After the batch, so that its boxes come as they always have.
    if (batch.JournalFailed())
      TellJournalProblem(
          "The files were renamed, but Undo Last Rename is not available: the undo "
          "journal could not be written (" +
          journal_->Problem() + ").");
  } else {
    Changed();
    work->finish();
    // A selection goes on to the reading of its dates.
    if (Busy()) return;
  }
  if (closeWhenDone_) {
    closeWhenDone_ = false;
    view_.Quit();
    SaveSettings();
  }
}

Button MainForm::AskDuringWork(const MessageArgs& args) {
  // The batch waits for the answer: the list shows where it stands.
  if (work_) DrainWork(Clock::duration::max());
  Changed();
  return view_.Ask(args);
}

void MainForm::StopClick() {
  if (work_ && work_->batch) work_->batch->RequestStop();
}

namespace {

MessageArgs StopAndCloseArgs() {
  MessageArgs args;
  args.type = MessageType::Confirmation;
  args.title = "Confirm";
  args.text =
      "Files are still being renamed. Stop after the file in hand and close the window? What "
      "was renamed stays renamed and can be undone.";
  args.buttons = {Button::Yes, Button::Cancel};
  args.defaultButton = Button::Yes;
  args.escapeButton = Button::Cancel;
  return args;
}

}  // namespace

void MainForm::CloseAfterWork() {
  if (closeWhenDone_) return;
  if (work_->batch && view_.Ask(StopAndCloseArgs()) != Button::Yes) return;
  CloseWhenWorkEnds();
}

void MainForm::CloseWhenWorkEnds() {
  // The work may have ended while the close box's question was up.
  if (!work_) {
    view_.Quit();
    SaveSettings();
    return;
  }
  if (work_->batch) work_->batch->RequestStop();
  // Undo, Preview and reading dates are not cut short: the window closes
  // once they have returned, never in the middle of a move.
  closeWhenDone_ = true;
}

void MainForm::WMEndSession() { CloseWhenWorkEnds(); }

StatusLine MainForm::Status() const {
  StatusLine line;
  if (!work_) {
    line.text = summary_;
    return line;
  }
  if (clock_() - work_->started < kProgressDelay) return line;
  line.progress = true;
  switch (work_->kind) {
    case Work::Kind::Rename:
      line.text = RenameProgressText(work_->tally.done, work_->tally.total);
      line.done = work_->tally.done;
      line.total = work_->tally.total;
      line.stoppable = true;
      break;
    case Work::Kind::Undo: line.text = "Undoing the last rename ..."; break;
    case Work::Kind::Preview: line.text = "Preparing the preview ..."; break;
    case Work::Kind::Selection: line.text = "Reading the selection ..."; break;
  }
  return line;
}

void MainForm::HelpContentsClick() {
  view_.ShowHelp(helpFile.empty() ? std::string(kHelpFileName) : helpFile, kHelpContext);
}

void MainForm::AboutClick() { view_.ShowAbout(); }

void MainForm::CheckWidth(int width) {
  options.width = width;
  Changed();
}

void MainForm::Width1Click() { CheckWidth(1); }
void MainForm::Width2Click() { CheckWidth(2); }
void MainForm::Width3Click() { CheckWidth(3); }
void MainForm::Width4Click() { CheckWidth(4); }
void MainForm::Width5Click() { CheckWidth(5); }

void MainForm::StartNumberClick() {
  InputArgs args;
  args.caption = "Number from";
  const bool letters = options.letters;
  if (letters) {
    args.prompt = "Starting number (in letters form A ,BA etc.)";
    args.text = NumberToLetters(startNumber);
  } else {
    args.prompt = "Starting number";
    args.text = std::to_string(startNumber);
  }
  const std::optional<std::string> typed = view_.InputText(args);
  if (!typed) return;
  startNumber = letters ? LettersToNumber(*typed) : LenientStrToInt(*typed, 1);
}

void MainForm::UseLettersClick() {
  options.letters = !options.letters;
  ChangeSubMenuForNumbering();
}

void MainForm::SortByNameClick() {
  options.sortByName = !options.sortByName;
  stagingList.SetSorted(options.sortByName);
  Changed();
}

void MainForm::LowercaseExtensionClick() {
  options.lowercaseExtension = !options.lowercaseExtension;
  Changed();
}

void MainForm::ConfirmBeforeRenameClick() {
  options.confirmBeforeRename = !options.confirmBeforeRename;
  Changed();
}

// Only the next selection is ordered by the new key, as a checked sort
// item only ever orders new selections.
void MainForm::ChooseSortKey(SortKey key) {
  options.sortKey = key;
  Changed();
}

void MainForm::SortNewFilesByNameClick() { ChooseSortKey(SortKey::Name); }
void MainForm::SortNewFilesByNumbersClick() { ChooseSortKey(SortKey::NaturalName); }
void MainForm::SortNewFilesByDateTakenClick() { ChooseSortKey(SortKey::DateTaken); }
void MainForm::SortNewFilesByDateModifiedClick() { ChooseSortKey(SortKey::DateModified); }

void MainForm::ChangeSubMenuForNumbering() {
  // The captions follow the letters option wherever they are read (Item).
  Changed();
}

void MainForm::LoadSettings() {
  const LoadedOptions loaded = ReadOptions(hive_);
  for (const std::string& error : loaded.errors) view_.ShowError(error);
  // A folder that is gone (or the empty text of a first run) leaves the
  // working directory where it is.
  if (!loaded.stored.lastDir.empty()) workspace_.SetCurrentDirectory(loaded.stored.lastDir);
  options = loaded.stored.options;
  stagingList.SetSorted(options.sortByName);
  ChangeSubMenuForNumbering();
}

void MainForm::SaveSettings() {
  StoredOptions stored;
  stored.lastDir = workspace_.CurrentDirectory();
  stored.options = options;
  stored.options.width = NumberWidth();
  try {
    WriteOptions(hive_, stored);
  } catch (const SettingsError& e) {
    view_.ShowError(e.what());
  }
}

RenameOptions MainForm::BatchOptions() const {
  RenameOptions batch;
  batch.width = NumberWidth();
  batch.letters = options.letters;
  batch.lowercaseExtension = options.lowercaseExtension;
  batch.separator = separator_;
  return batch;
}

std::optional<MenuItemState> MainForm::Item(CommandId command) const {
  // The item names the batch Undo takes back.
  if (command == CommandId::Undo) return MenuItemState{UndoCaption(undoFiles_), false};
  const MenuItemRow* entry = FindCommand(command);
  if (entry == nullptr || !entry->HasState()) return std::nullopt;
  MenuItemState state;
  state.caption =
      options.letters && !entry->letterCaption.empty() ? entry->letterCaption : entry->caption;
  if (entry->option != nullptr) state.checked = options.*entry->option;
  if (entry->width != 0) state.checked = options.width == entry->width;
  if (entry->sortKey) state.checked = options.sortKey == *entry->sortKey;
  return state;
}

bool MainForm::Enabled(CommandId command) const {
  // One piece of work at a time: nothing may change the list or the files
  // under it.
  if (Busy() && (command == CommandId::SelectFiles || command == CommandId::RenameFiles ||
                 command == CommandId::Preview || command == CommandId::Undo))
    return false;
  if (command == CommandId::RenameFiles) return renameFilesEnabled;
  if (command == CommandId::Preview) return renameFilesEnabled && diskReader_ != nullptr;
  if (command == CommandId::Undo) return undoEnabled;
  return true;
}

void MainForm::Execute(CommandId command) {
  const MenuItemRow* entry = FindCommand(command);
  if (entry == nullptr || entry->click == nullptr || !Enabled(command)) return;
  // The last batch's summary stays until the next command.
  if (command != CommandId::Help && command != CommandId::About && !summary_.empty()) {
    summary_.clear();
    Changed();
  }
  (this->*entry->click)();
}

}  // namespace tavorin
