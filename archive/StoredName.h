#pragma once
// The one rule for the names stored in archives, kept by packing and by extraction alike: a name
// is a path below a folder that Windows, where the games run, can hold as it stands. An archive
// never gets a name that it could not give back as a file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

enum class TNameFault : std::uint8_t {
  nfNone,
  nfLeavesFolder,        // absolute, a drive, or an empty, "." or ".." part
  nfBadCharacter,        // a control character (NUL among them) or one of <>:"|?*
  nfDeviceName,          // CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension
  nfTrailingDotOrSpace,  // Windows drops them, so the file would get another name
};

// The parts between the separators ("\" and "/" alike), empty ones included.
std::vector<std::string_view> NameParts(std::string_view aName);

// The first fault of the name, judged part by part; leaving the folder weighs more than any
// other fault.
TNameFault FindNameFault(std::string_view aName);

// What is wrong, to follow "File name " or "a file whose name ": "has a part ending in a dot or
// a space".
std::string_view NameFaultReason(TNameFault aFault);

// The name as a message shows it: control characters as \xNN, so that a NUL or a line break can
// neither cut the message nor hide what the name holds.
std::string PrintableName(std::string_view aName);

// Throws EBSArchiveError "File name <reason>: <name>" for a name with a fault.
void CheckStoredName(std::string_view aName);

}  // namespace vesk
