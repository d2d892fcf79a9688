// The staging list against a real sorted list box: the same names, added in
// several orders, must come out in the list box's order, one by one and as
// a whole selection alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/list_box_order_win32.h"
#include "ui/main_form.h"

namespace tavorin::testing {
namespace {

// In the program's code page, whichever that is, so accented letters are
// the letters they are meant to be.
std::string Ansi(const std::wstring& text) {
  // Four bytes for each UTF-16 unit is ample, as UTF-8 needs at most three. The text goes in with
  // its length, so no closing null is written, and the result is cut to what the call returned.
  std::string out(text.size() * 4, '\0');
  out.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                          static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

// Puts the same folder in front of each name, so that only the names decide the order.
std::vector<std::string> Paths(const std::vector<std::wstring>& names) {
  std::vector<std::string> paths;
  for (const std::wstring& name : names) paths.push_back(Ansi(L"C:\\Pictures\\" + name));
  return paths;
}

// Lets Windows itself do the sorting: the strings go one by one into a list box with LBS_SORT and
// are read back from the top. The box is never shown.
std::vector<std::string> SortedByListBox(const std::vector<std::string>& items) {
  HWND list = CreateWindowExA(0, "LISTBOX", nullptr, WS_POPUP | LBS_SORT | LBS_HASSTRINGS, 0, 0,
                              100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(list, nullptr);
  for (const std::string& item : items)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  std::vector<std::string> sorted;
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXTLEN leaves out the closing null that LB_GETTEXT writes, so the buffer gets one
    // character more and is cut back afterwards.
    std::string text(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
    sorted.push_back(text);
  }
  DestroyWindow(list);
  return sorted;
}

std::vector<std::string> Reversed(std::vector<std::string> items) {
  std::reverse(items.begin(), items.end());
  return items;
}

// Every third, then the rest: an order neither sorted nor reversed.
std::vector<std::string> Interleaved(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  // Eight items come out as 2, 5, 0, 3, 6, 1, 4, 7.
  for (int start : {2, 0, 1})
    for (std::size_t i = static_cast<std::size_t>(start); i < items.size(); i += 3)
      out.push_back(items[i]);
  return out;
}

// One set of names, kept wide so that accented letters can be given by code point and converted to
// the code page later.
struct Case {
  const char* name;
  std::vector<std::wstring> names;
};

// No order is written down here: the list box is the reference, so the rows hold for the sorting
// rules of whatever system runs them.
TEST(ListBoxOrder, SortsAsTheSystemsSortedListBox) {
  const Case cases[] = {
      {"punctuation weighs less than letters",
       {L"beach1.jpg", L"beach-2.jpg", L"beach_3.jpg", L"beach 4.jpg", L"beach'5.jpg", L"beach.jpg",
        L"beach-.jpg", L"beach_.jpg"}},
      {"digits, not numbers",
       {L"file10.txt", L"file9.txt", L"file_9.txt", L"FILE-9.txt", L"file 9.txt", L"file09.txt",
        L"file1.txt", L"file100.txt"}},
      {"mixed case",
       {L"Zebra.png", L"zebra2.png", L"ZEBRA.gif", L"apple.PNG", L"Apple.jpg", L"aPPle.bmp",
        L"mango.txt", L"Mango.txt"}},
      {"accented letters",
       {L"\u00c4rger.txt", L"arger.txt", L"Arzt.txt", L"\u00e9lan.doc", L"Elan.doc", L"elan.doc",
        L"na\u00efve.txt", L"naive.txt", L"nab.txt", L"\u00d6l.txt", L"ol.txt", L"\u00fcber.txt",
        L"uber.txt", L"Zoo.txt"}},
      {"names that start with punctuation",
       {L"-dash.txt", L"'quote.txt", L"_under.txt", L"dash.txt", L"quote.txt", L"under.txt",
        L"1one.txt", L"co-op.txt", L"coop.txt", L"co'op.txt", L"cop.txt"}},
      {"names that compare equal land where the list box puts them",
       {L"Same.txt", L"same.txt", L"SAME.txt", L"a.txt", L"z.txt", L"sAme.txt", L"b.txt"}},
  };
  // The lists are given only its address, so it is declared before them and outlives them.
  const Win32ListBoxOrder order;
  for (const Case& c : cases) {
    const std::vector<std::string> given = Paths(c.names);
    for (const auto& [arrival, items] :
         {std::pair{"as given", given}, std::pair{"reversed", Reversed(given)},
          std::pair{"interleaved", Interleaved(given)}}) {
      // Worked out anew for each order of arrival, because names that compare equal, such as
      // Same.txt and same.txt, may land according to which came first.
      const std::vector<std::string> expected = SortedByListBox(items);
      StagingList oneByOne;
      oneByOne.SetOrder(&order);
      oneByOne.SetSorted(true);
      for (const std::string& item : items) oneByOne.Add(item);
      EXPECT_EQ(oneByOne.Items(), expected) << c.name << ", " << arrival << ", one by one";
      // A second, empty list, so that AddAll sorts the whole selection by itself and does not
      // build on what Add did.
      StagingList whole;
      whole.SetOrder(&order);
      whole.SetSorted(true);
      whole.AddAll(items);
      EXPECT_EQ(whole.Items(), expected) << c.name << ", " << arrival << ", whole selection";
    }
  }
}

TEST(ListBoxOrder, HyphenAndUnderscoreDoNotSortAsTheirBytes) {
  // Byte order after ASCII folding would give beach-2, beach1, beach_3.
  const std::vector<std::string> given = Paths({L"beach-2.jpg", L"beach1.jpg", L"beach_3.jpg"});
  const Win32ListBoxOrder order;
  StagingList list;
  list.SetOrder(&order);
  list.SetSorted(true);
  list.AddAll(given);
  // The hyphen hardly counts, so beach-2 sorts as beach2 would, after beach1; the underscore does
  // count and comes before the digits.
  EXPECT_EQ(list.Items(), Paths({L"beach_3.jpg", L"beach1.jpg", L"beach-2.jpg"}));
  // The order spelled out above must also be the list box's own, or the example would no longer
  // describe this system.
  EXPECT_EQ(list.Items(), SortedByListBox(given));
}

}  // namespace
}  // namespace tavorin::testing
