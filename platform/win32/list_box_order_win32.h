#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/win32_api.h"
#include "ui/main_form.h"

namespace tavorin {

// The order of the system's sorted list box: its locale's case-insensitive
// comparison (CompareString with NORM_IGNORECASE, a "word sort" in which
// "-" and "'" weigh less than letters), and its binary search for where a
// new item goes, so items that compare equal land where the list box's own
// would put them.
class Win32ListBoxOrder final : public StagingOrder {
 public:
  // Asks a list box for the locale it sorts by.
  Win32ListBoxOrder();
  explicit Win32ListBoxOrder(LCID locale) : locale_(locale) {}

  std::size_t InsertPosition(const std::vector<std::string>& items,
                             const std::string& item) const override;
  void InsertAll(std::vector<std::string>& items, std::vector<std::string> added) const override;

 private:
  int Compare(const std::wstring& a, const std::wstring& b) const;
  std::string SortKey(const std::wstring& text) const;
  template <typename At>
  std::size_t Search(std::size_t count, At at, const std::wstring& item) const;

  LCID locale_;
};

}  // namespace tavorin
