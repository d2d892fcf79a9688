#include "ui/commands.h"

#include "ui/main_form.h"

namespace tavorin {

namespace {

// The tables read as rows, one command to a row.
// clang-format off
constexpr ToolButtonSpec kToolbar[] = {
    {"SelectFiles", "Select Files", "Select some Files to rename", 0, CommandId::SelectFiles},
    {"ToolButton1", "", "", -1, CommandId::None},
    {"RenameFiles", "Tavorin", "Rename All Selected Files", 1, CommandId::RenameFiles},
    {"ToolButton4", "", "", -1, CommandId::None},
    {"HelpButton", "Help", "Help", 3, CommandId::Help},
    {"ToolButton2", "", "", -1, CommandId::None},
    {"Exit2", "Exit", "Exit", 2, CommandId::Exit},
    {"ToolButton3", "", "", -1, CommandId::None},
};

using K = MenuItemKind;
using F = TForm1;

constexpr MenuItemSpec Separator(std::string_view component) {
  return {.component = component, .caption = "-", .command = CommandId::None, .kind = K::Separator};
}

constexpr MenuItemSpec kFileMenu[] = {
    {.component = "SelectFiles1", .caption = "&Select Files...", .command = CommandId::SelectFiles,
     .click = &F::SelectFilesClick},
    {.component = "RenameFiles1", .caption = "&Tavorin...", .command = CommandId::RenameFiles,
     .click = &F::RenameFilesClick},
    {.component = "Preview1", .caption = "&Preview...", .command = CommandId::Preview,
     .click = &F::Preview1Click},
    {.component = "UndoLastRename1", .caption = "&Undo Last Rename", .command = CommandId::Undo,
     .shortcut = "Ctrl+Z", .click = &F::UndoLastRename1Click},
    Separator("N1"),
    {.component = "Exit1", .caption = "E&xit", .command = CommandId::Exit, .click = &F::Exit2Click},
};

constexpr MenuItemSpec WidthItem(std::string_view component, std::string_view digits,
                                 std::string_view letters, CommandId command,
                                 void (TForm1::*click)(), MenuItemState TForm1::*item) {
  return {.component = component, .caption = digits, .command = command, .checkable = true,
          .click = click, .item = item, .letterCaption = letters, .radio = true};
}

constexpr MenuItemSpec Switch(std::string_view component, std::string_view caption,
                              CommandId command, void (TForm1::*click)(),
                              MenuItemState TForm1::*item) {
  return {.component = component, .caption = caption, .command = command, .checkable = true,
          .click = click, .item = item};
}

// "AAAB2" is how the four-letter item has always read; stored habits and
// screenshots in the help rely on these captions.
constexpr MenuItemSpec kOptionsMenu[] = {
    {.component = "NameFilesAs1", .caption = "&Number Files As", .command = CommandId::None,
     .kind = K::SubmenuBegin},
    WidthItem("N1231", "1,2,3...", "A,B,C...", CommandId::Width1, &F::N1231Click, &F::N1231),
    WidthItem("N0102031", "01,02,03...", "AA,AB,AC...", CommandId::Width2, &F::N0102031Click,
              &F::N0102031),
    WidthItem("N0010021", "001,002...", "AAA,AAB...", CommandId::Width3, &F::N0010021Click,
              &F::N0010021),
    WidthItem("N000100021", "0001,0002...", "AAAA,AAAB2...", CommandId::Width4,
              &F::N000100021Click, &F::N000100021),
    WidthItem("N000011", "00001,00002...", "AAAAA,AAAAB...", CommandId::Width5, &F::N000011Click,
              &F::N000011),
    {.component = "", .caption = "", .command = CommandId::None, .kind = K::SubmenuEnd},
    {.component = "Startrenamingwith1", .caption = "Start renaming &From Number...",
     .command = CommandId::StartNumber, .click = &F::Startrenamingwith1Click,
     .item = &F::Startrenamingwith1, .letterCaption = "Start renaming &From Letter..."},
    Switch("uselettersinsteadofnumbers1", "Use &Letters instead of numbers", CommandId::Letters,
           &F::uselettersinsteadofnumbers1Click, &F::uselettersinsteadofnumbers1),
    Separator("N3"),
    Switch("sortbyname1", "&Sort by name all new inserted files", CommandId::SortByName,
           &F::sortbyname1Click, &F::sortbyname1),
    Switch("MakeLowercaseallnewInsertedFiles1", "&Lowercase extension in all new renamed files",
           CommandId::Lowercase, &F::MakeLowercaseallnewInsertedFiles1Click,
           &F::MakeLowercaseallnewInsertedFiles1),
    Switch("Askfor1", "Ask for &confirmation on rename", CommandId::Confirm, &F::Askfor1Click,
           &F::Askfor1),
};

constexpr MenuItemSpec kHelpMenu[] = {
    {.component = "Contents1", .caption = "&Contents", .command = CommandId::Help,
     .shortcut = "F1", .click = &F::Contents1Click},
    Separator("N2"),
    {.component = "about1", .caption = "&About...", .command = CommandId::About,
     .click = &F::about1Click},
};

constexpr MenuSpec kMenus[] = {
    {"&File", kFileMenu},
    {"&Options", kOptionsMenu},
    {"&Help", kHelpMenu},
};

// clang-format on

}  // namespace

std::span<const ToolButtonSpec> ToolbarButtons() { return kToolbar; }
std::span<const MenuSpec> MainMenu() { return kMenus; }

const MenuItemSpec* FindCommand(CommandId command) {
  if (command == CommandId::None) return nullptr;
  for (const MenuSpec& menu : kMenus)
    for (const MenuItemSpec& entry : menu.items)
      if (entry.kind == K::Command && entry.command == command) return &entry;
  return nullptr;
}

}  // namespace tavorin
