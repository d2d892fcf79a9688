#include "ui/main_form.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/ascii.h"
#include "core/preview_dates.h"
#include "core/sequence_numbers.h"
#include "settings/settings_store.h"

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
  if (key == '\r') RenameFilesClick();
}

void MainForm::ExitClick() {
  view_.Quit();
  SaveSettings();
}

void MainForm::SelectFilesClick() {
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
  stagingList.Clear();
  stagingList.AddAll(result.paths);
  FillFromStaging();
}

void MainForm::WMDropFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  stagingList.Clear();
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
    const NameLess keepOrder = [](const std::string&, const std::string&) { return false; };
    std::vector<DatedFile> files;
    files.reserve(stagingList.Items().size());
    for (const std::string& path : stagingList.Items()) {
      if (IsDateKey(listOrder_)) {
        files.push_back(DateFile(path, listOrder_, *dateReader_));
      } else {
        files.emplace_back().path = path;
      }
    }
    SortDatedFiles(files, listOrder_, keepOrder);
    std::vector<std::string> ordered;
    ordered.reserve(files.size());
    for (DatedFile& file : files) ordered.push_back(std::move(file.path));
    fileList.Assign(std::move(ordered));
  }
  renameFilesEnabled = !fileList.Empty();
  Changed();
}

void MainForm::RenameFilesClick() {
  if (options.confirmBeforeRename && !ConfirmRename(view_)) return;
  RenameAll();
}

void MainForm::RenameAll() {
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
  if (diskReader_ == nullptr || fileList.Empty()) return;
  Preview preview = PreviewRename(fileList.Entries(), fileSystem_, *diskReader_, commonName,
                                  startNumber, BatchOptions());
  if (IsDateKey(listOrder_) && dateReader_ != nullptr) {
    // Read again rather than remembered: the files may have been renamed
    // since, and the dates shown are those of the files as they are now.
    std::vector<DatedFile> files;
    files.reserve(fileList.Count());
    for (const std::string& entry : fileList.Entries())
      files.push_back(DateFile(entry, listOrder_, *dateReader_));
    AddOrderDates(preview, listOrder_, files);
  }
  view_.ShowPreview(preview);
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
  if (journal_ == nullptr || !undoEnabled) return;
  // A whole batch comes back from one key, Ctrl+Z, which is also the key
  // that undoes typing: the same option that guards a rename guards this.
  if (options.confirmBeforeRename && undoFiles_ > 0 &&
      view_.Ask(ConfirmUndoArgs(undoFiles_)) != Button::Yes)
    return;
  const UndoReport report = UndoLastBatch(fileSystem_, *journal_);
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
  if (command == CommandId::RenameFiles) return renameFilesEnabled;
  if (command == CommandId::Preview) return renameFilesEnabled && diskReader_ != nullptr;
  if (command == CommandId::Undo) return undoEnabled;
  return true;
}

void MainForm::Execute(CommandId command) {
  const MenuItemRow* entry = FindCommand(command);
  if (entry == nullptr || entry->click == nullptr || !Enabled(command)) return;
  (this->*entry->click)();
}

}  // namespace tavorin
