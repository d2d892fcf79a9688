/*
 * Tests a proposed name in a fixed order: its characters, its ending, the device names, then the
 * length. The first test that fails supplies the message, so a name with several faults reports
 * one. An empty result means that none failed.
 */
#include "core/windows_names.h"

#include "core/ascii.h"

namespace tavorin {

namespace {

// The devices every folder answers to: "CON", "NUL.txt" and "com1.tar.gz"
// open the device, not a file. Spaces before the extension do not count.
std::string_view DeviceNameIn(std::string_view name) {
  // Without a dot, find gives npos and the whole name is kept. "nul .txt" is cut to "nul ", then
  // to "nul".
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (EqualsIgnoreAsciiCase(base, device)) return base;
  // One digit from 1 to 9 must follow: "COM1" matches, "COM0" and "COM10" do not.
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
      (StartsWithIgnoreAsciiCase(base, "COM") || StartsWithIgnoreAsciiCase(base, "LPT")))
    return base;
  return {};
}

}  // namespace

bool WindowsRefusesCharacter(char c) {
  // Where char is signed, bytes from 0x80 up would be negative without the cast and count as
  // control characters.
  return static_cast<unsigned char>(c) < 32 ||
         std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

std::string WhyWindowsRefusesName(std::string_view name, std::size_t length) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32)
      return "the new name holds a control character, which Windows does not allow in a file name";
    if (WindowsRefusesCharacter(c))
      return "the new name holds \"" + std::string(1, c) +
             "\", which Windows does not allow in a file name";
  }
  if (!name.empty() && name.back() == '.')
    return "the new name ends in a dot, which Windows does not allow";
  if (!name.empty() && name.back() == ' ')
    return "the new name ends in a space, which Windows does not allow";
  if (const std::string_view device = DeviceNameIn(name); !device.empty())
    return "Windows keeps the name \"" + std::string(device) + "\" for a device";
  if (length > kWindowsMaxNameLength) return "the new name is too long";
  return {};
}

}  // namespace tavorin
