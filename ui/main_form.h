#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/file_order.h"
#include "core/file_system.h"
#include "core/preview.h"
#include "core/rename_batch.h"
#include "core/undo_journal.h"
#include "settings/options.h"
#include "settings/settings_hive.h"
#include "ui/batch_summary.h"
#include "ui/commands.h"
#include "ui/form_view.h"

namespace tavorin {

inline constexpr char kHelpFileName[] = "Tavorin.hlp";
inline constexpr int kHelpContext = 1;

// The order of a platform whose own sorted list box sorts otherwise than
// by the ASCII case folding the program uses everywhere else.
class StagingOrder {
 public:
  virtual ~StagingOrder() = default;
  // Where the list box puts `item` among `items`, which it keeps sorted.
  virtual std::size_t InsertPosition(const std::vector<std::string>& items,
                                     const std::string& item) const = 0;
  // Inserts each of `added` in turn, as InsertPosition says, only faster.
  virtual void InsertAll(std::vector<std::string>& items, std::vector<std::string> added) const = 0;
};

// The hidden staging list every new selection passes through; sorted, it
// keeps its items in case-insensitive order as they are added.
class StagingList {
 public:
  // The list box's own order, where it is not the ASCII folding; the order
  // must outlive the list.
  void SetOrder(const StagingOrder* order) { order_ = order; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  void Clear() { items_.clear(); }
  void Add(std::string item);
  const std::vector<std::string>& Items() const { return items_; }
  // Adding one by one keeps a sorted list sorted; a whole selection is
  // sorted in one go instead, which gives the same order.
  void AddAll(std::vector<std::string> items);
  bool HasOrder() const { return order_ != nullptr; }
  // Replaces the items with `items`, which are already in this list's order.
  void TakeSorted(std::vector<std::string> items) { items_ = std::move(items); }

 private:
  bool sorted_ = false;
  const StagingOrder* order_ = nullptr;
  std::vector<std::string> items_;
};

// What the status line at the foot of the window shows.
struct StatusLine {
  std::string text;       // empty: the line is blank
  bool progress = false;  // a bar beside the text
  std::size_t done = 0;
  std::size_t total = 0;   // 0: the bar only says that work goes on
  bool stoppable = false;  // the Stop button shows, and Escape stops
};

// The main window's logic, free of any toolkit: the state of its
// components and one handler per event. A FormView mirrors the state on
// screen and supplies the dialogs.
class MainForm {
 public:
  MainForm(FormView& view, Workspace& workspace, FileSystem& fileSystem, SettingsHive& hive,
           char separator = kNativeSeparator);
  ~MainForm();
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // Components whose state the view shows.
  FileList fileList;
  StagingList stagingList;
  std::string nameBoxText;
  // The renaming options; the Options menu's marks and captions show them.
  Options options;
  bool renameFilesEnabled = false;  // the toolbar button and the menu item
  bool undoEnabled = false;         // the last batch moved a file

  // Program-wide values of one run.
  std::string commonName;
  std::int32_t startNumber = 0;
  std::string startDirectory;
  std::string helpFile;  // the window's own: start directory + Tavorin.hlp
  bool acceptsDrops = false;

  // Window events.
  void FormCreate();
  // Returns whether the window may close. It always may, except while long
  // work runs: then the window closes itself once the work has ended (a
  // batch is asked whether to stop first).
  bool FormCloseQuery();
  // The session ends (a log-off, a shut-down): the window closes as by its
  // close box, only without the question, which nobody may be there to
  // answer. A batch stops after the file in hand, and the settings are
  // saved once the work has ended; the view waits for that before it lets
  // the session end.
  void WMEndSession();
  void NameBoxChange(const std::string& text);
  void NameBoxKeyPress(char key);
  void ExitClick();

  // Commands.
  void SelectFilesClick();
  void WMDropFiles(const std::vector<std::string>& paths);
  void RenameFilesClick();
  void RenameAll();
  void HelpContentsClick();
  void AboutClick();
  void PreviewClick();
  void UndoLastRenameClick();

  // Where the preview reads folders and the undo journal lives. Without
  // them Preview and Undo stay unavailable. Setting the journal takes over
  // the newest batch left by a window that is no longer running, so Undo
  // works after a restart or a crash; a batch of a window still open stays
  // that window's.
  void SetDiskReader(DiskReader* reader) { diskReader_ = reader; }
  // Where the dates of the date sort keys are read. Without it those keys
  // order new files as Name does.
  void SetFileDateReader(FileDateReader* reader) { dateReader_ = reader; }
  void SetUndoJournal(JournalStorage* journal);

  // Options menu.
  void Width1Click();
  void Width2Click();
  void Width3Click();
  void Width4Click();
  void Width5Click();
  void StartNumberClick();
  void UseLettersClick();
  void SortByNameClick();
  void LowercaseExtensionClick();
  void ConfirmBeforeRenameClick();
  void ChangeSubMenuForNumbering();
  // Sort New Files By: what a checked sort item orders the next selection by.
  void SortNewFilesByNameClick();
  void SortNewFilesByNumbersClick();
  void SortNewFilesByDateTakenClick();
  void SortNewFilesByDateModifiedClick();

  void LoadSettings();
  void SaveSettings();

  // Long work: a batch, an Undo, a Preview, the dates of a selection. With
  // a view that has a WorkRunner it runs on the runner's worker thread
  // while the window's thread goes on answering; the view then calls
  // PumpWork on the window's thread every few tens of milliseconds for as
  // long as Busy() holds.
  bool Busy() const { return work_ != nullptr; }
  // Applies a slice of what the work has done so far to the list, and
  // ends the work once it has returned.
  void PumpWork();
  // The Stop button and Escape: a batch ends after the file in hand.
  void StopClick();
  StatusLine Status() const;
  // How long work runs before its progress shows: a short batch shows
  // none, so nothing flickers.
  static constexpr std::chrono::milliseconds kProgressDelay{500};
  // A selection this big is sorted off the window's thread.
  static constexpr std::size_t kBigSelection = 10000;
  using Clock = std::chrono::steady_clock;
  void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

  // One entry for menus, toolbar and shortcuts alike.
  void Execute(CommandId command);
  // What the menu shows of a command's item: its caption, and its check
  // mark for options; nothing for plain commands.
  std::optional<MenuItemState> Item(CommandId command) const;
  bool Enabled(CommandId command) const;

  // 1 while no width item is checked, as the formatter has always read it.
  int NumberWidth() const { return options.width >= 1 ? options.width : 1; }
  RenameOptions BatchOptions() const;

 private:
  void CheckWidth(int width);
  void ChooseSortKey(SortKey key);
  void TakeSelection(const std::vector<std::string>& paths);
  void FillFromStaging();
  void Changed() { view_.StateChanged(); }
  void SetUndoable(std::size_t files);
  void TellJournalProblem(const std::string& text);

  struct Work;
  void StartWork(std::unique_ptr<Work> work, std::function<void()> onWorker);
  // Applies queued batch events until the queue is empty or `budget` has
  // passed.
  void DrainWork(Clock::duration budget);
  void FinishWork();
  Button AskDuringWork(const MessageArgs& args);
  void CloseAfterWork();
  // Closes now when no work runs; otherwise stops a batch after the file in
  // hand and closes once the work has ended.
  void CloseWhenWorkEnds();
  void ApplyUndoReport(const UndoReport& report);

  FormView& view_;
  Workspace& workspace_;
  FileSystem& fileSystem_;
  SettingsHive& hive_;
  char separator_;
  DiskReader* diskReader_ = nullptr;
  FileDateReader* dateReader_ = nullptr;
  // What the list shown was ordered by; the preview shows the dates of a
  // date key.
  SortKey listOrder_ = SortKey::Name;
  JournalStorage* journal_ = nullptr;
  bool journalProblemShown_ = false;
  std::string journalNotice_;  // found before the window was made; shown then
  bool created_ = false;
  std::size_t undoFiles_ = 0;  // in the batch Undo would take back

  std::unique_ptr<Work> work_;
  bool pumping_ = false;
  bool closeWhenDone_ = false;
  std::string summary_;  // what the last batch did, until the next command
  std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
};

// The Undo item's caption for a batch of `files` files; 0: nothing to undo.
std::string UndoCaption(std::size_t files);

// The working directory with one trailing separator.
std::string StartDirectoryFrom(const std::string& workingDirectory, char separator);

}  // namespace tavorin
