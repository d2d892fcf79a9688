#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/options.h"

namespace tavorin {

class MainForm;

enum class CommandId {
  None,
  SelectFiles,
  RenameFiles,
  Exit,
  Help,
  About,
  Width1,
  Width2,
  Width3,
  Width4,
  Width5,
  StartNumber,
  Letters,
  SortByName,
  Lowercase,
  Confirm,
  // Added after the first release; kept last so earlier ids stay as they were.
  Preview,
  Undo,
  SortKeyName,
  SortKeyNaturalName,
  SortKeyDateTaken,
  SortKeyDateModified,
};

// The width items' commands in order, narrowest first.
inline constexpr int kWidthCount = 5;
constexpr CommandId WidthCommand(int width) {
  return static_cast<CommandId>(static_cast<int>(CommandId::Width1) + width - 1);
}

// What a view shows of a menu item that has a state of its own.
struct MenuItemState {
  std::string caption;
  bool checked = false;
};

struct ToolButtonRow {
  std::string_view component;
  std::string_view caption;  // empty for a separator
  std::string_view hint;
  int image;  // index into the toolbar strip; -1 separator
  CommandId command;
};

enum class MenuItemKind { Command, Separator, SubmenuBegin, SubmenuEnd };

// One row of the main menu. A command's row is also where its handler and
// its item state are found, so a new command is one row here.
struct MenuItemRow {
  std::string_view component;
  std::string_view caption;  // with its "&" mnemonic; digits-mode caption
  CommandId command;
  MenuItemKind kind = MenuItemKind::Command;
  bool checkable = false;
  std::string_view shortcut = {};  // e.g. "F1"
  // A key Linux desktops give this command everywhere (Ctrl+O, Ctrl+Q): the
  // Qt program takes it beside `shortcut`, and shows it when there is no
  // other. The Windows program keeps its own keys.
  std::string_view desktopShortcut = {};
  void (MainForm::*click)() = nullptr;
  // The option whose check mark the item shows.
  bool Options::*option = nullptr;
  // A number width item: checked when the width is this one.
  int width = 0;
  // The caption in letters mode, for the items that change with it.
  std::string_view letterCaption = {};
  // One of a group of which exactly one is checked: drawn with a radio mark.
  // The radio items of one submenu are one group.
  bool radio = false;
  // A sort key item: checked when new files are sorted by this key.
  std::optional<SortKey> sortKey = std::nullopt;

  // Whether the menu shows a state of the form's for this item: a check
  // mark, or a caption that changes.
  constexpr bool HasState() const {
    return option != nullptr || width != 0 || !letterCaption.empty() || sortKey.has_value();
  }
};

struct MenuLayout {
  std::string_view caption;
  std::span<const MenuItemRow> items;
};

// Left to right, separators included.
std::span<const ToolButtonRow> ToolbarButtons();
// The main menu: File, Options, Help.
std::span<const MenuLayout> MainMenu();
// The menu row of a command, or nullptr for None and unknown values.
const MenuItemRow* FindCommand(CommandId command);

}  // namespace tavorin
