#include "platform/win32/help_win32.h"

#include "platform/win32/dialogs_win32.h"
#include "platform/win32/resource_ids.h"
#include "tavorin_version.h"

namespace tavorin {

namespace {

// Fixed, so opening help again reuses the file instead of piling up copies;
// the version in it keeps two installed versions from showing each other's.
constexpr char kHelpPageName[] = "Tavorin " TAVORIN_VERSION_TEXT " Help.html";

// Opens the page with whatever the user chose for .html files. The path is
// one the program wrote itself and ends in ".html"; nothing else is handed
// to the shell, so no other program can be started this way.
bool OpenHelpPage(HWND owner, const std::string& path) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(owner, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

void SayNoHelp(HWND owner, const std::string& text) {
  ShowMessageDialog(owner, OneButtonBox(MessageType::Error, "Help", text));
}

}  // namespace

void ShowWinHelp(HWND owner, const std::string& helpFile, int context) {
  ::WinHelpA(owner, helpFile.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(context));
}

bool HelpFileExists(const std::string& helpFile) {
  const DWORD attributes = GetFileAttributesA(helpFile.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string HelpPageFolder() {
  char folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof(folder), folder);
  if (length == 0 || length >= sizeof(folder)) return {};
  return folder;
}

std::optional<std::string> WriteHelpPage(HMODULE module, const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(IDR_HELP_PAGE), RT_RCDATA);
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const void* page = loaded != nullptr ? LockResource(loaded) : nullptr;
  const DWORD size = resource != nullptr ? SizeofResource(module, resource) : 0;
  if (page == nullptr || size == 0) return std::nullopt;

  const std::string path = folder + kHelpPageName;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD written = 0;
  const bool complete = WriteFile(file, page, size, &written, nullptr) && written == size;
  CloseHandle(file);
  if (!complete) {
    DeleteFileA(path.c_str());
    return std::nullopt;
  }
  return path;
}

void OpenHelp(HWND owner, const std::string& helpFile, int context) {
  if (HelpFileExists(helpFile)) {
    ShowWinHelp(owner, helpFile, context);
    return;
  }
  // The page opens at its top, which is topic 1, the only one asked for.
  const std::optional<std::string> page =
      WriteHelpPage(GetModuleHandleA(nullptr), HelpPageFolder());
  if (!page) {
    SayNoHelp(owner, "The help page could not be written to the temporary folder.");
    return;
  }
  if (!OpenHelpPage(owner, *page))
    SayNoHelp(owner, "No program is set up to open web pages. The help page is " + *page);
}

}  // namespace tavorin
