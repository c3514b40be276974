/*
 * Judges whether a stored name can become a file below a folder on Windows, and words the verdict.
 * A name is cut at its separators, all parts are tested for leaving the folder, and then each is
 * tested for characters, device names and its ending. CheckStoredName turns the first fault into
 * an exception. No state is shared, but the parts are views into the caller's text, which must
 * outlive them.
 */
#include "archive/StoredName.h"

#include <algorithm>
#include <string>

#include "archive/ArchiveError.h"
#include "platform/AsciiCase.h"

namespace vesk {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Matches `C:` as well as `C:name`. Only the first part is tested; a colon further on is caught as
// a bad character.
bool IsDrive(std::string_view part) {
  return part.size() >= 2 && part[1] == ':' &&
         ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'));
}

// A leading separator shows up as an empty first part, so `\a` is refused here. NameParts returns
// at least one part, even for an empty name, which front() relies on.
bool LeavesFolder(const std::vector<std::string_view>& parts) {
  return IsDrive(parts.front()) ||
         std::any_of(parts.begin(), parts.end(), [](std::string_view part) {
           return part.empty() || part == "." || part == "..";
         });
}

bool IsBadCharacter(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
  // control characters.
  return static_cast<unsigned char>(c) < 0x20 ||
         std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

// Windows opens the device for these whatever extension follows, and ignores spaces before it.
// The digits include the superscripts ¹ ² ³, which Windows takes as 1, 2 and 3 here.
bool IsDeviceName(std::string_view part) {
  // Cut at the first dot, not the last: `con .a.txt` gives `con `, then `con`. Without a dot the
  // whole part is the stem.
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (platform::EqualIgnoringAsciiCase(stem, device)) return true;
  if (stem.size() < 4) return false;
  // All that follows the first three bytes, so `COM10` leaves `10` and is not reserved. A
  // superscript takes two bytes in UTF-8.
  const std::string_view digit = stem.substr(3);
  const bool numbered = (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') ||
                        digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
  return numbered && (platform::EqualIgnoringAsciiCase(stem.substr(0, 3), "COM") ||
                      platform::EqualIgnoringAsciiCase(stem.substr(0, 3), "LPT"));
}

TNameFault PartFault(std::string_view part) {
  if (std::any_of(part.begin(), part.end(), IsBadCharacter)) return TNameFault::nfBadCharacter;
  if (IsDeviceName(part)) return TNameFault::nfDeviceName;
  if (!part.empty() && (part.back() == '.' || part.back() == ' '))
    return TNameFault::nfTrailingDotOrSpace;
  return TNameFault::nfNone;
}

}  // namespace

std::vector<std::string_view> NameParts(std::string_view aName) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto end = std::find_if(aName.begin(), aName.end(), IsSeparator);
    parts.emplace_back(aName.begin(), end);
    if (end == aName.end()) return parts;
    // Drops the part and its separator. After `a\` nothing is left, and the next round adds an
    // empty last part.
    aName.remove_prefix(parts.back().size() + 1);
  }
}

TNameFault FindNameFault(std::string_view aName) {
  const std::vector<std::string_view> parts = NameParts(aName);
  // Comes before the loop so that `a?\..` is reported as leaving the folder, not for its `?`.
  if (LeavesFolder(parts)) return TNameFault::nfLeavesFolder;
  for (std::string_view part : parts)
    if (const TNameFault fault = PartFault(part); fault != TNameFault::nfNone) return fault;
  return TNameFault::nfNone;
}

std::string_view NameFaultReason(TNameFault aFault) {
  switch (aFault) {
    case TNameFault::nfNone:
      return "is a path below a folder";
    case TNameFault::nfLeavesFolder:
      return "is not a path below a folder (it is absolute, names a drive, or has an empty, "
             "\".\" or \"..\" part)";
    case TNameFault::nfBadCharacter:
      return "has a character Windows does not allow in names (a control character or one of "
             "<>:\"|?*)";
    case TNameFault::nfDeviceName:
      return "has a part Windows reserves for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
    case TNameFault::nfTrailingDotOrSpace:
      return "has a part ending in a dot or a space, which Windows drops";
  }
  return {};
}

std::string PrintableName(std::string_view aName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(aName.size());
  for (const char c : aName) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
    if (byte < 0x20 || byte == 0x7F)
      shown.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    else
      shown += c;
  }
  return shown;
}

void CheckStoredName(std::string_view aName) {
  const TNameFault fault = FindNameFault(aName);
  if (fault != TNameFault::nfNone)
    throw EBSArchiveError("File name " + std::string(NameFaultReason(fault)) + ": " +
                          PrintableName(aName));
}

}  // namespace vesk
