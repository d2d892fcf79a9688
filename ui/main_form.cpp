#include "ui/main_form.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/ascii.h"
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

int Edit1WidthFor(int panel1Width, int edit1Left) { return panel1Width - edit1Left - 4; }

std::string StartDirectoryFrom(const std::string& workingDirectory, char separator) {
  // A drive root ("C:\") or "/" already ends with its separator.
  if (!workingDirectory.empty() && workingDirectory.back() == separator) return workingDirectory;
  return workingDirectory + separator;
}

TForm1::TForm1(FormView& view, Workspace& workspace, FileSystem& fileSystem, SettingsHive& hive,
               char separator)
    : view_(view),
      workspace_(workspace),
      fileSystem_(fileSystem),
      hive_(hive),
      separator_(separator) {
  for (const MenuSpec& menu : MainMenu())
    for (const MenuItemSpec& entry : menu.items)
      if (MenuItemState* item = MutableItem(entry.command))
        item->caption = std::string(entry.caption);
  Askfor1.checked = true;
  Memo1.SetObserver([this](const FileListChange& change) { view_.FileListChanged(change); });
}

void TForm1::FormCreate() {
  startDirectory = StartDirectoryFrom(workspace_.CurrentDirectory(), separator_);
  helpFile = startDirectory + kHelpFileName;
  LoadSettings();
  acceptsDrops = true;
  startNumber = 1;
  Changed();
}

void TForm1::FormResize(int panel1Width, int edit1Left) {
  Edit1Width = Edit1WidthFor(panel1Width, edit1Left);
}

bool TForm1::FormCloseQuery() {
  SaveSettings();
  // Even when saving failed: the error has been shown, and a window that
  // refuses to close traps the user.
  return true;
}

void TForm1::Edit1Change(const std::string& text) {
  Edit1Text = text;
  commonName = text;
}

void TForm1::Edit1KeyPress(char key) {
  if (key == '\r') RenameFilesClick();
}

void TForm1::Exit2Click() {
  view_.Quit();
  SaveSettings();
}

void TForm1::SelectFilesClick() {
  OpenArgs args;
  args.filter = "*.*";
  args.defaultExt = "*.*";
  const OpenResult result = view_.OpenFiles(args);
  if (result.status == OpenResult::Status::TooMany) {
    MessageArgs box;
    box.type = MessageType::Warning;
    box.title = "Warning";
    box.text =
        "Too many files were selected at once. Nothing has changed; please "
        "select fewer files.";
    box.buttons = {Button::OK};
    view_.Ask(box);
    return;
  }
  if (result.status != OpenResult::Status::Chosen) return;
  ListBox1.Clear();
  ListBox1.AddAll(result.paths);
  FillFromStaging();
}

void TForm1::WMDropFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  ListBox1.Clear();
  ListBox1.AddAll(paths);
  FillFromStaging();
}

void TForm1::FillFromStaging() {
  Memo1.Assign(ListBox1.Items());
  RenameFilesEnabled = !Memo1.Empty();
  Changed();
}

void TForm1::RenameFilesClick() {
  if (Askfor1.checked && !ConfirmRename(view_)) return;
  RenameAll();
}

void TForm1::RenameAll() {
  if (journal_ == nullptr) {
    tavorin::RenameAll(Memo1, fileSystem_, view_, commonName, startNumber, Options());
    return;
  }
  JournalingFileSystem journaled(fileSystem_, *journal_);
  tavorin::RenameAll(Memo1, journaled, view_, commonName, startNumber, Options());
  UndoEnabled = journaled.Undoable();
  Changed();
  // After the batch, so that its boxes come as they always have; once per
  // run, since the cause rarely goes away by itself.
  if (journaled.Failed() && !journalProblemShown_) {
    journalProblemShown_ = true;
    MessageArgs box;
    box.type = MessageType::Warning;
    box.title = "Warning";
    box.text =
        "The files were renamed, but Undo Last Rename is not available: the undo "
        "journal could not be written (" +
        journal_->Problem() + ").";
    box.buttons = {Button::OK};
    view_.Ask(box);
  }
}

void TForm1::SetUndoJournal(JournalStorage* journal) {
  journal_ = journal;
  UndoEnabled = journal_ != nullptr && HasUndoableBatch(*journal_);
  Changed();
}

void TForm1::Preview1Click() {
  if (diskReader_ == nullptr || Memo1.Empty()) return;
  const Preview preview =
      PreviewRename(Memo1.Entries(), fileSystem_, *diskReader_, commonName, startNumber, Options());
  view_.ShowPreview(preview);
}

void TForm1::UndoLastRename1Click() {
  if (journal_ == nullptr || !UndoEnabled) return;
  const UndoReport report = UndoLastBatch(fileSystem_, *journal_);
  UndoEnabled = false;
  // The list shows the files where they are now.
  for (std::size_t i = 0; i < Memo1.Count(); ++i) {
    const auto it = report.restored.find(Memo1.At(i));
    if (it != report.restored.end()) Memo1.Replace(i, it->second);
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

void TForm1::Contents1Click() {
  view_.ShowHelp(helpFile.empty() ? std::string(kHelpFileName) : helpFile, kHelpContext);
}

void TForm1::about1Click() { view_.ShowAbout(); }

void TForm1::CheckWidth(int width) {
  for (int w = 1; w <= kWidthCount; ++w) WidthItem(w).checked = w == width;
  Changed();
}

void TForm1::N1231Click() { CheckWidth(1); }
void TForm1::N0102031Click() { CheckWidth(2); }
void TForm1::N0010021Click() { CheckWidth(3); }
void TForm1::N000100021Click() { CheckWidth(4); }
void TForm1::N000011Click() { CheckWidth(5); }

void TForm1::Startrenamingwith1Click() {
  InputArgs args;
  args.caption = "Number from";
  const bool letters = uselettersinsteadofnumbers1.checked;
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

void TForm1::uselettersinsteadofnumbers1Click() {
  uselettersinsteadofnumbers1.checked = !uselettersinsteadofnumbers1.checked;
  ChangeSubMenuForNumbering();
}

void TForm1::sortbyname1Click() {
  sortbyname1.checked = !sortbyname1.checked;
  ListBox1.SetSorted(sortbyname1.checked);
  Changed();
}

void TForm1::MakeLowercaseallnewInsertedFiles1Click() {
  MakeLowercaseallnewInsertedFiles1.checked = !MakeLowercaseallnewInsertedFiles1.checked;
  Changed();
}

void TForm1::Askfor1Click() {
  Askfor1.checked = !Askfor1.checked;
  Changed();
}

void TForm1::ChangeSubMenuForNumbering() {
  const bool letters = uselettersinsteadofnumbers1.checked;
  for (const MenuSpec& menu : MainMenu())
    for (const MenuItemSpec& entry : menu.items)
      if (!entry.letterCaption.empty())
        (this->*entry.item).caption = letters ? entry.letterCaption : entry.caption;
  Changed();
}

void TForm1::LoadSettings() {
  const LoadedOptions loaded = ReadOptions(hive_);
  for (const std::string& error : loaded.errors) view_.ShowError(error);
  const StoredOptions& o = loaded.options;
  // A folder that is gone (or the empty text of a first run) leaves the
  // working directory where it is.
  if (!o.lastDir.empty()) workspace_.SetCurrentDirectory(o.lastDir);
  sortbyname1.checked = o.sortByName;
  ListBox1.SetSorted(o.sortByName);
  WidthItem(o.width).checked = true;
  MakeLowercaseallnewInsertedFiles1.checked = o.lowercase;
  Askfor1.checked = o.confirmation;
  uselettersinsteadofnumbers1.checked = o.letters;
  ChangeSubMenuForNumbering();
}

void TForm1::SaveSettings() {
  StoredOptions o;
  o.lastDir = workspace_.CurrentDirectory();
  o.sortByName = sortbyname1.checked;
  // Narrowest first, as the stored value has always been chosen.
  o.width = 1;
  for (int width = 1; width <= kWidthCount; ++width) {
    if (WidthItem(width).checked) {
      o.width = width;
      break;
    }
  }
  o.lowercase = MakeLowercaseallnewInsertedFiles1.checked;
  o.letters = uselettersinsteadofnumbers1.checked;
  o.confirmation = Askfor1.checked;
  try {
    WriteOptions(hive_, o);
  } catch (const SettingsError& e) {
    view_.ShowError(e.what());
  }
}

int TForm1::NumberWidth() const {
  // Widest first, as the formatter has always looked.
  for (int width = kWidthCount; width > 1; --width)
    if (Item(WidthCommand(width))->checked) return width;
  return 1;
}

RenameOptions TForm1::Options() const {
  RenameOptions options;
  options.width = NumberWidth();
  options.letters = uselettersinsteadofnumbers1.checked;
  options.lowercaseExtension = MakeLowercaseallnewInsertedFiles1.checked;
  options.separator = separator_;
  return options;
}

MenuItemState* TForm1::MutableItem(CommandId command) {
  const MenuItemSpec* entry = FindCommand(command);
  return entry != nullptr && entry->item != nullptr ? &(this->*entry->item) : nullptr;
}

const MenuItemState* TForm1::Item(CommandId command) const {
  return const_cast<TForm1*>(this)->MutableItem(command);
}

bool TForm1::Enabled(CommandId command) const {
  if (command == CommandId::RenameFiles) return RenameFilesEnabled;
  if (command == CommandId::Preview) return RenameFilesEnabled && diskReader_ != nullptr;
  if (command == CommandId::Undo) return UndoEnabled;
  const MenuItemState* item = Item(command);
  return item == nullptr || item->enabled;
}

void TForm1::Execute(CommandId command) {
  const MenuItemSpec* entry = FindCommand(command);
  if (entry == nullptr || entry->click == nullptr || !Enabled(command)) return;
  (this->*entry->click)();
}

}  // namespace tavorin
