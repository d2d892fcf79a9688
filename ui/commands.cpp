/*
 * Describes the toolbar and the main menu as constant tables and finds a command's row in them.
 * Views get the tables as spans, while MainForm looks up a row to run its click handler or to work
 * out its caption and check mark. Submenus are not nested: their rows lie flat between a
 * SubmenuBegin and a SubmenuEnd row, so row order matters and the two must stay paired. The tables
 * live as long as the program, so spans and row pointers stay valid.
 */
#include "ui/commands.h"

#include "ui/main_form.h"

namespace tavorin {

namespace {

// The tables read as rows, one command to a row.
// clang-format off
constexpr ToolButtonRow kToolbar[] = {
    {"SelectFiles", "Select Files", "Select some Files to rename", 0, CommandId::SelectFiles},
    {"toolSeparator1", "", "", -1, CommandId::None},
    {"RenameFiles", "Tavorin", "Rename All Selected Files", 1, CommandId::RenameFiles},
    {"toolSeparator4", "", "", -1, CommandId::None},
    {"HelpButton", "Help", "Help", 3, CommandId::Help},
    {"toolSeparator2", "", "", -1, CommandId::None},
    {"exitButton", "Exit", "Exit", 2, CommandId::Exit},
    {"toolSeparator3", "", "", -1, CommandId::None},
};

using K = MenuItemKind;
using F = MainForm;

// Carries no handler and the command None, so FindCommand never returns it.
constexpr MenuItemRow Separator(std::string_view component) {
  return {.component = component, .caption = "-", .command = CommandId::None, .kind = K::Separator};
}

// The Undo caption here is only the resting text: MainForm::Item answers for that command before
// it looks at the table, and puts in the number of files.
constexpr MenuItemRow kFileMenu[] = {
    {.component = "selectFilesItem", .caption = "&Select Files...", .command = CommandId::SelectFiles,
     .desktopShortcut = "Ctrl+O", .click = &F::SelectFilesClick},
    {.component = "renameFilesItem", .caption = "&Tavorin...", .command = CommandId::RenameFiles,
     .click = &F::RenameFilesClick},
    {.component = "previewItem", .caption = "&Preview...", .command = CommandId::Preview,
     .click = &F::PreviewClick},
    {.component = "undoLastRenameItem", .caption = "&Undo Last Rename", .command = CommandId::Undo,
     .shortcut = "Ctrl+Z", .click = &F::UndoLastRenameClick},
    Separator("fileSeparator"),
    {.component = "exitItem", .caption = "E&xit", .command = CommandId::Exit,
     .desktopShortcut = "Ctrl+Q", .click = &F::ExitClick},
};

// The command is computed from the width: 3 gives Width1 + 3 - 1, which is Width3. This holds only
// while the Width ids stay consecutive in CommandId. The same number decides the mark, since
// MainForm::Item checks the row whose width equals the current option. The handler is passed
// separately and has to set that same width.
constexpr MenuItemRow WidthItem(std::string_view component, std::string_view digits,
                                std::string_view letters, int width, void (MainForm::*click)()) {
  return {.component = component, .caption = digits, .command = WidthCommand(width),
          .checkable = true, .click = click, .width = width, .letterCaption = letters,
          .radio = true};
}

// `option` points to a member of Options, which MainForm::Item reads to set the check mark. The
// handler flips the option by itself, so a new row must name the same member that its handler
// changes; nothing else ties the two together.
constexpr MenuItemRow Switch(std::string_view component, std::string_view caption,
                             CommandId command, void (MainForm::*click)(), bool Options::*option) {
  return {.component = component, .caption = caption, .command = command, .checkable = true,
          .click = click, .option = option};
}

// Having a key at all marks the row as one with a state, which is why the field is optional:
// SortKey::Name is a key like the others and must not look like "no key". The row is checked while
// options.sortKey equals its key.
constexpr MenuItemRow SortKeyItem(std::string_view component, std::string_view caption,
                                  CommandId command, void (MainForm::*click)(), SortKey key) {
  return {.component = component, .caption = caption, .command = command, .checkable = true,
          .click = click, .radio = true, .sortKey = key};
}

// "AAAB2" is how the four-letter item has always read; stored habits and
// screenshots in the help rely on these captions.
constexpr MenuItemRow kOptionsMenu[] = {
    {.component = "numberFilesAsMenu", .caption = "&Number Files As", .command = CommandId::None,
     .kind = K::SubmenuBegin},
    WidthItem("width1Item", "1,2,3...", "A,B,C...", 1, &F::Width1Click),
    WidthItem("width2Item", "01,02,03...", "AA,AB,AC...", 2, &F::Width2Click),
    WidthItem("width3Item", "001,002...", "AAA,AAB...", 3, &F::Width3Click),
    WidthItem("width4Item", "0001,0002...", "AAAA,AAAB2...", 4, &F::Width4Click),
    WidthItem("width5Item", "00001,00002...", "AAAAA,AAAAB...", 5, &F::Width5Click),
    {.component = "", .caption = "", .command = CommandId::None, .kind = K::SubmenuEnd},
    {.component = "startNumberItem", .caption = "Start renaming &From Number...",
     .command = CommandId::StartNumber, .click = &F::StartNumberClick,
     .letterCaption = "Start renaming &From Letter..."},
    Switch("useLettersItem", "Use &Letters instead of numbers", CommandId::Letters,
           &F::UseLettersClick, &Options::letters),
    Separator("optionsSeparator"),
    Switch("sortByNameItem", "&Sort by name all new inserted files", CommandId::SortByName,
           &F::SortByNameClick, &Options::sortByName),
    {.component = "sortNewFilesByMenu", .caption = "Sort New Files &By", .command = CommandId::None,
     .kind = K::SubmenuBegin},
    SortKeyItem("sortKeyNameItem", "&Name", CommandId::SortKeyName, &F::SortNewFilesByNameClick,
                SortKey::Name),
    SortKeyItem("sortKeyNaturalNameItem", "Name with &Numbers in Order",
                CommandId::SortKeyNaturalName, &F::SortNewFilesByNumbersClick,
                SortKey::NaturalName),
    SortKeyItem("sortKeyDateTakenItem", "Date &Taken", CommandId::SortKeyDateTaken,
                &F::SortNewFilesByDateTakenClick, SortKey::DateTaken),
    SortKeyItem("sortKeyDateModifiedItem", "Date &Modified", CommandId::SortKeyDateModified,
                &F::SortNewFilesByDateModifiedClick, SortKey::DateModified),
    {.component = "", .caption = "", .command = CommandId::None, .kind = K::SubmenuEnd},
    Switch("lowercaseExtensionItem", "&Lowercase extension in all new renamed files",
           CommandId::Lowercase, &F::LowercaseExtensionClick,
           &Options::lowercaseExtension),
    Switch("confirmBeforeRenameItem", "Ask for &confirmation on rename", CommandId::Confirm, &F::ConfirmBeforeRenameClick,
           &Options::confirmBeforeRename),
};

// Contents shares its command with the toolbar's Help button, so both run one handler. Neither
// command here has a state, so MainForm::Item returns nothing for them.
constexpr MenuItemRow kHelpMenu[] = {
    {.component = "helpContentsItem", .caption = "&Contents", .command = CommandId::Help,
     .shortcut = "F1", .click = &F::HelpContentsClick},
    Separator("helpSeparator"),
    {.component = "aboutItem", .caption = "&About...", .command = CommandId::About,
     .click = &F::AboutClick},
};

// FindCommand walks this table, so a menu has to be entered here before its commands can run. The
// spans take their length from the arrays, so a new row needs no count changed.
constexpr MenuLayout kMenus[] = {
    {"&File", kFileMenu},
    {"&Options", kOptionsMenu},
    {"&Help", kHelpMenu},
};

// clang-format on

}  // namespace

std::span<const ToolButtonRow> ToolbarButtons() { return kToolbar; }
std::span<const MenuLayout> MainMenu() { return kMenus; }

// Returns the first row that matches, so a command should stand in one row only. Width3, for
// example, is not found in the File menu; in Options the search passes the submenu's opening row
// and stops at width3Item. The pointer refers into the table and is not the caller's to free.
const MenuItemRow* FindCommand(CommandId command) {
  // Separators and submenu rows share None, so it names no single row.
  if (command == CommandId::None) return nullptr;
  for (const MenuLayout& menu : kMenus)
    for (const MenuItemRow& entry : menu.items)
      if (entry.kind == K::Command && entry.command == command) return &entry;
  // The toolbar is not searched: its rows hold no handler, so a button's command needs a menu row
  // as well. On nullptr, Execute does nothing and Item reports no state.
  return nullptr;
}

}  // namespace tavorin
