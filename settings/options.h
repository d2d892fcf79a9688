#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/file_order.h"

namespace tavorin {

// The renaming options: one typed value, held by the main window and stored
// between runs. Its defaults, stored names and reading rules are the rows of
// OptionTable(); adding an option is a member here and a row there.
struct Options {
  Options();  // every option at its table default

  bool sortByName;
  int width;  // 1 to 5
  bool lowercaseExtension;
  bool letters;
  bool confirmBeforeRename;
  // What a checked sortByName orders the next selection by.
  SortKey sortKey;
};

enum class OptionKind {
  // "1" or "0"; read as an integer with the default, any non-zero is on.
  Flag,
  // The number width as "1" to "5"; only the low 8 bits of what is read
  // count, and anything but 1 to 5 means 1.
  Width,
  // One of a few values, stored by its name; a name read in another ASCII
  // case still counts, any other text (or none) means the default.
  Choice,
};

struct OptionRow {
  const char* key;  // the value's name in the settings section
  OptionKind kind;
  int defaultValue;  // 0 or 1 for a flag; the value's number for a choice
  bool Options::*flag = nullptr;
  int Options::*number = nullptr;
  // Values have always been read in another order than they are written;
  // reading errors are reported in this order.
  int readOrder = 0;
  // A choice: the member, and the stored name of each of its values, by
  // the value's number. The sort key is the only choice so far.
  SortKey Options::*choice = nullptr;
  std::span<const std::string_view> choiceNames = {};
};

// In the order the values are written.
std::span<const OptionRow> OptionTable();

// The value of a row in `options`, as an integer (flags 0 or 1, a choice
// its value's number).
int OptionValue(const Options& options, const OptionRow& row);
void SetOptionValue(Options& options, const OptionRow& row, int value);

}  // namespace tavorin
