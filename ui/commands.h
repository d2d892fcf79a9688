#pragma once

#include <span>
#include <string_view>

namespace tavorin {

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
};

struct ToolButtonSpec {
  std::string_view component;
  std::string_view caption;  // empty for a separator
  std::string_view hint;
  int image;                 // index into the toolbar strip; -1 separator
  CommandId command;
};

enum class MenuItemKind { Command, Separator, SubmenuBegin, SubmenuEnd };

struct MenuItemSpec {
  std::string_view component;
  std::string_view caption;  // with its "&" mnemonic; digits-mode caption
  CommandId command;
  MenuItemKind kind = MenuItemKind::Command;
  bool checkable = false;
  std::string_view shortcut = {};  // e.g. "F1"
};

struct MenuSpec {
  std::string_view caption;
  std::span<const MenuItemSpec> items;
};

// Left to right, separators included.
std::span<const ToolButtonSpec> ToolbarButtons();
// The main menu: File, Options, Help.
std::span<const MenuSpec> MainMenu();

}  // namespace tavorin
