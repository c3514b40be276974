/*
 * Two stateless helpers for registry code: one strips the optional backslashes around a key path,
 * the other turns a value's type number into text for messages.
 */
#include "platform/Registry.h"

#include <array>

namespace vesk::platform {

// The result is a view into the caller's characters, so it is valid only as long as they are. A
// path of nothing but backslashes ends up empty.
std::string_view TrimKeyPath(std::string_view keyPath) {
  while (keyPath.starts_with('\\')) keyPath.remove_prefix(1);
  while (keyPath.ends_with('\\')) keyPath.remove_suffix(1);
  return keyPath;
}

std::string RegistryTypeName(std::uint32_t type) {
  // The index is the registry's type number, so the order must stay: 4 gives REG_DWORD and 11
  // REG_QWORD, while 12 falls through to "type 12".
  static constexpr std::array<const char*, 12> kNames = {"REG_NONE",
                                                         "REG_SZ",
                                                         "REG_EXPAND_SZ",
                                                         "REG_BINARY",
                                                         "REG_DWORD",
                                                         "REG_DWORD_BIG_ENDIAN",
                                                         "REG_LINK",
                                                         "REG_MULTI_SZ",
                                                         "REG_RESOURCE_LIST",
                                                         "REG_FULL_RESOURCE_DESCRIPTOR",
                                                         "REG_RESOURCE_REQUIREMENTS_LIST",
                                                         "REG_QWORD"};
  if (type < kNames.size()) return kNames[type];
  return "type " + std::to_string(type);
}

}  // namespace vesk::platform
