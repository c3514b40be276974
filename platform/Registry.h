#pragma once
// Read-only access to text values of the local-machine registry hive, where the games record their
// installation folders. An interface, so a game can be pointed at any registry (a test's Wine
// prefix, for one) without touching the process environment.
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::platform {

enum class TRegistryStatus {
  rsNoKey,    // the key does not exist (or cannot be opened for reading)
  rsNoValue,  // the key exists but has no value of that name
  rsText,     // a string value (REG_SZ or REG_EXPAND_SZ, unexpanded)
  rsNotText   // a value of another type
};

struct TRegistryValue {
  TRegistryStatus Status = TRegistryStatus::rsNoKey;
  std::string Text;        // the value for rsText, empty otherwise
  std::uint32_t Type = 0;  // the registry's type number when a value was found (REG_SZ = 1, ...)
};

// A key path without its leading and trailing "\" (both optional below a hive).
std::string_view TrimKeyPath(std::string_view keyPath);

// "REG_DWORD" and so on, for messages about values of the wrong type.
std::string RegistryTypeName(std::uint32_t type);

class IRegistry {
 public:
  virtual ~IRegistry() = default;

  // keyPath lies below HKEY_LOCAL_MACHINE; a leading and a trailing "\" are ignored, and key and
  // value names are compared ignoring case.
  virtual TRegistryValue ReadText(std::string_view keyPath, std::string_view valueName) const = 0;

  // A Windows path read from a value ("C:\Games\Skyrim"), as a path of this system.
  virtual std::string ToNativePath(std::string_view windowsPath) const = 0;
};

// The machine's own registry: HKEY_LOCAL_MACHINE on Windows, the Wine prefix's system.reg
// elsewhere (none, and so no keys, when there is no prefix).
const IRegistry& SystemRegistry();

}  // namespace vesk::platform
