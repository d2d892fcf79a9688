#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/batch_events.h"
#include "core/file_list.h"
#include "core/file_system.h"
#include "core/prompter.h"

namespace tavorin {

#ifdef _WIN32
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

struct RenameOptions {
  int width = 2;  // 1 to 5
  bool letters = false;
  bool lowercaseExtension = false;
  char separator = kNativeSeparator;
};

// Directory part of `entry` including its last separator; empty when the
// entry has none.
std::string TargetDirectory(std::string_view entry, char separator);

// The entry's extension with its dot, or empty when its file name has no
// dot. A dot inside a directory name is never an extension.
std::string Extension(std::string_view entry, char separator);

// First position after `position` whose entry starts with `prefix` under
// ASCII folding, or -1.
long FindEntryWithPrefix(const FileList& list, std::string_view prefix, long position);

// The "Rename selected files ?" question; true when the user said Yes.
bool ConfirmRename(Prompter& prompter);
MessageArgs ConfirmRenameArgs();

// Renames every entry of `list` into the directory of its first entry as
// commonName + number + extension, numbering from startNumber, never
// replacing a file, and rewrites the list as it goes. An observer hears
// what it does, and may stop it between files; without one the batch
// builds no event at all.
void RenameAll(FileList& list, FileSystem& fileSystem, Prompter& prompter,
               std::string_view commonName, std::int32_t startNumber, const RenameOptions& options,
               BatchObserver* observer = nullptr);

// Texts of the batch's message boxes, shared with the tests.
std::string VanishedFileText(std::string_view entry);
std::string RenameFailedText(std::string_view entry, std::string_view newName);
std::string BothNamesText(std::string_view entry, std::string_view newName);
std::string FolderUnreadableText(std::string_view folder, std::string_view reason);

// False when the text of a number holds a character that cannot stand in a
// file name: a path separator, and on Windows what Windows forbids.
bool NumberFitsFileName(std::string_view numberText, char separator);

}  // namespace tavorin
