#include "platform/TemporaryFile.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/UnfinishedFiles.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;
using TNativeName = fs::path::string_type;

// So much of the target's name is kept (in the system's code units) that a user can tell whose
// file it is; with the suffix it stays far below the 255 units any common file system allows.
constexpr std::size_t kKeptNameLength = 64;
// The suffix: a dot, eight hexadecimal digits of a random number and the extension.
constexpr std::size_t kRandomDigits = 8;
constexpr std::string_view kExtension = ".tmp";
constexpr std::size_t kSuffixLength = 1 + kRandomDigits + kExtension.size();
// A name that is taken is passed over; so many taken in a row means something else is wrong.
constexpr int kAttempts = 100;

// A code unit that continues a character begun before it: a name is never cut there.
template <typename TUnit>
bool ContinuesCharacter(TUnit unit) {
  if constexpr (sizeof(TUnit) == 1)
    return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;  // a UTF-8 continuation byte
  else
    return unit >= 0xDC00 && unit <= 0xDFFF;  // the second half of a UTF-16 surrogate pair
}

TNativeName KeptName(const fs::path& target) {
  TNativeName name = target.filename().native();
  if (name.size() <= kKeptNameLength) return name;
  std::size_t end = kKeptNameLength;
  while (end > 0 && ContinuesCharacter(name[end])) --end;
  name.resize(end);
  return name;
}

bool IsHexDigit(fs::path::value_type unit) {
  return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f');
}

// `message` with the temporary file's path replaced by the target's.
std::string NamingTheTarget(std::string message, const fs::path& temporary,
                            const fs::path& target) {
  const std::string temporaryText = FromFsPath(temporary);
  if (const auto at = message.find(temporaryText); at != std::string::npos)
    message.replace(at, temporaryText.size(), FromFsPath(target));
  return message;
}

}  // namespace

fs::path TemporaryBeside(const fs::path& target) {
  std::random_device random;
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
  fs::path name(KeptName(target));
  name += "." + std::string(digits) + std::string(kExtension);
  return target.parent_path() / name;
}

fs::path CreateTemporaryBeside(const fs::path& target,
                               const std::function<void(const fs::path&)>& create) {
  for (int attempt = 1;; ++attempt) {
    const fs::path temporary = TemporaryBeside(target);
    try {
      CreateUnfinished(temporary, [&] { create(temporary); });
      return temporary;
    } catch (const EFileError& e) {
      if (e.Code() == std::errc::file_exists && attempt < kAttempts) continue;
      throw EFileError(NamingTheTarget(e.what(), temporary, target), e.Code());
    }
  }
}

bool IsTemporaryNameFor(const fs::path& file, const fs::path& target) {
  const TNativeName name = file.filename().native();
  const TNativeName kept = KeptName(target);
  if (name.size() != kept.size() + kSuffixLength || name.compare(0, kept.size(), kept) != 0)
    return false;
  const auto digits = name.begin() + static_cast<std::ptrdiff_t>(kept.size()) + 1;
  return name[kept.size()] == '.' && std::all_of(digits, digits + kRandomDigits, IsHexDigit) &&
         std::equal(kExtension.begin(), kExtension.end(), digits + kRandomDigits);
}

}  // namespace vesk::platform
