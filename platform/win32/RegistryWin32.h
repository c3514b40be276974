#pragma once
// The local-machine hive through the Win32 registry functions.
#ifdef _WIN32
#include <string>

#include "platform/Registry.h"

namespace vesk::platform {

class TWin32Registry final : public IRegistry {
 public:
  // Keys are looked up below HKEY_LOCAL_MACHINE\<base>; an empty base is the hive itself. A base
  // lets a test give the games keys of its own without touching the machine's.
  explicit TWin32Registry(std::string base = {});

  TRegistryValue ReadText(std::string_view keyPath, std::string_view valueName) const override;

  // Registry paths are already this system's paths.
  std::string ToNativePath(std::string_view windowsPath) const override;

 private:
  std::string fBase;
};

}  // namespace vesk::platform
#endif
