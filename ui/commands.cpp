#include "ui/commands.h"

namespace tavorin {

namespace {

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

constexpr MenuItemSpec kFileMenu[] = {
    {"SelectFiles1", "&Select Files...", CommandId::SelectFiles},
    {"RenameFiles1", "&Tavorin...", CommandId::RenameFiles},
    {"Preview1", "&Preview...", CommandId::Preview},
    {"UndoLastRename1", "&Undo Last Rename", CommandId::Undo, MenuItemKind::Command, false,
     "Ctrl+Z"},
    {"N1", "-", CommandId::None, MenuItemKind::Separator},
    {"Exit1", "E&xit", CommandId::Exit},
};

constexpr MenuItemSpec kOptionsMenu[] = {
    {"NameFilesAs1", "&Number Files As", CommandId::None, MenuItemKind::SubmenuBegin},
    {"N1231", "1,2,3...", CommandId::Width1, MenuItemKind::Command, true},
    {"N0102031", "01,02,03...", CommandId::Width2, MenuItemKind::Command, true},
    {"N0010021", "001,002...", CommandId::Width3, MenuItemKind::Command, true},
    {"N000100021", "0001,0002...", CommandId::Width4, MenuItemKind::Command, true},
    {"N000011", "00001,00002...", CommandId::Width5, MenuItemKind::Command, true},
    {"", "", CommandId::None, MenuItemKind::SubmenuEnd},
    {"Startrenamingwith1", "Start renaming &From Number...", CommandId::StartNumber},
    {"uselettersinsteadofnumbers1", "Use &Letters instead of numbers", CommandId::Letters,
     MenuItemKind::Command, true},
    {"N3", "-", CommandId::None, MenuItemKind::Separator},
    {"sortbyname1", "&Sort by name all new inserted files", CommandId::SortByName,
     MenuItemKind::Command, true},
    {"MakeLowercaseallnewInsertedFiles1", "&Lowercase extension in all new renamed files",
     CommandId::Lowercase, MenuItemKind::Command, true},
    {"Askfor1", "Ask for &confirmation on rename", CommandId::Confirm, MenuItemKind::Command,
     true},
};

constexpr MenuItemSpec kHelpMenu[] = {
    {"Contents1", "&Contents", CommandId::Help, MenuItemKind::Command, false, "F1"},
    {"N2", "-", CommandId::None, MenuItemKind::Separator},
    {"about1", "&About...", CommandId::About},
};

constexpr MenuSpec kMenus[] = {
    {"&File", kFileMenu},
    {"&Options", kOptionsMenu},
    {"&Help", kHelpMenu},
};

}  // namespace

std::span<const ToolButtonSpec> ToolbarButtons() { return kToolbar; }
std::span<const MenuSpec> MainMenu() { return kMenus; }

}  // namespace tavorin
