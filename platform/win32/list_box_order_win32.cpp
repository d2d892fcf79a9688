#include "platform/win32/list_box_order_win32.h"

#include <algorithm>
#include <numeric>

namespace tavorin {

namespace {

// The list box holds its items in UTF-16; the A messages convert with the
// program's code page.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return wide;
}

}  // namespace

Win32ListBoxOrder::Win32ListBoxOrder() : locale_(GetUserDefaultLCID()) {
  HWND probe = CreateWindowExA(0, "LISTBOX", nullptr, WS_POPUP | LBS_SORT | LBS_HASSTRINGS, 0, 0, 0,
                               0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (probe == nullptr) return;
  const auto locale = static_cast<LCID>(SendMessageA(probe, LB_GETLOCALE, 0, 0));
  if (locale != 0) locale_ = locale;
  DestroyWindow(probe);
}

int Win32ListBoxOrder::Compare(const std::wstring& a, const std::wstring& b) const {
  const int result = CompareStringW(locale_, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                                    b.c_str(), static_cast<int>(b.size()));
  // A failed comparison counts as "less", as the list box counts it.
  return result == CSTR_EQUAL ? 0 : result == CSTR_GREATER_THAN ? 1 : -1;
}

// The list box's own search: halve the range until the item's place is
// found, and stop at the first item that compares equal.
template <typename At>
std::size_t Win32ListBoxOrder::Search(std::size_t count, At at, const std::wstring& item) const {
  std::ptrdiff_t low = 0;
  std::ptrdiff_t high = static_cast<std::ptrdiff_t>(count) - 1;
  while (low <= high) {
    const std::ptrdiff_t middle = (low + high) / 2;
    const int result = Compare(at(static_cast<std::size_t>(middle)), item);
    if (result == 0) return static_cast<std::size_t>(middle);
    if (result > 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return static_cast<std::size_t>(low);
}

std::size_t Win32ListBoxOrder::InsertPosition(const std::vector<std::string>& items,
                                              const std::string& item) const {
  return Search(
      items.size(), [&](std::size_t i) { return Wide(items[i]); }, Wide(item));
}

// A binary sort key of the comparison: sorting by keys is much cheaper than
// comparing texts each time. Empty when the system gives none.
std::string Win32ListBoxOrder::SortKey(const std::wstring& text) const {
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int size =
      LCMapStringW(locale_, flags, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::string key(static_cast<std::size_t>(size), '\0');
  if (LCMapStringW(locale_, flags, text.c_str(), static_cast<int>(text.size()),
                   reinterpret_cast<LPWSTR>(key.data()), size) != size)
    return {};
  return key;
}

void Win32ListBoxOrder::InsertAll(std::vector<std::string>& items,
                                  std::vector<std::string> added) const {
  if (added.empty()) return;
  // Each text converted once, not at every comparison.
  std::vector<std::wstring> keys;
  keys.reserve(items.size() + added.size());
  for (const std::string& item : items) keys.push_back(Wide(item));
  for (const std::string& item : added) keys.push_back(Wide(item));
  const auto oldCount = static_cast<std::ptrdiff_t>(items.size());
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});

  // Sorted by sort keys first, then every neighbour checked with the list
  // box's own comparison: where each one is strictly less than the next,
  // the order is the one and only sorted order, whatever the keys are
  // worth. Otherwise (a key missing or off, or two items equal) the
  // comparison sorts the lot.
  std::vector<std::string> sortKeys;
  sortKeys.reserve(keys.size());
  bool keyed = true;
  for (const std::wstring& key : keys) {
    sortKeys.push_back(SortKey(key));
    keyed = keyed && !sortKeys.back().empty();
  }
  auto byKey = [&](std::size_t a, std::size_t b) { return sortKeys[a] < sortKeys[b]; };
  auto byComparison = [&](std::size_t a, std::size_t b) { return Compare(keys[a], keys[b]) < 0; };
  auto strictlyIncreasing = [&] {
    for (std::size_t i = 1; i < order.size(); ++i)
      if (Compare(keys[order[i - 1]], keys[order[i]]) >= 0) return false;
    return true;
  };
  bool sorted = false;
  if (keyed) {
    std::sort(order.begin() + oldCount, order.end(), byKey);
    std::inplace_merge(order.begin(), order.begin() + oldCount, order.end(), byKey);
    sorted = strictlyIncreasing();
  }
  if (!sorted) {
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin() + oldCount, order.end(), byComparison);
    std::inplace_merge(order.begin(), order.begin() + oldCount, order.end(), byComparison);
    sorted = strictlyIncreasing();
  }
  // With two items that compare equal, where each lands depends on the
  // list box's search path: take that path for every item.
  if (!sorted) {
    order.resize(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    for (std::size_t next = items.size(); next < keys.size(); ++next) {
      const std::size_t at = Search(
          order.size(), [&](std::size_t i) -> const std::wstring& { return keys[order[i]]; },
          keys[next]);
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), next);
    }
  }

  std::vector<std::string> all;
  all.reserve(keys.size());
  for (std::size_t index : order)
    all.push_back(std::move(index < items.size() ? items[index] : added[index - items.size()]));
  items = std::move(all);
}

}  // namespace tavorin
