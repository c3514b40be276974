#pragma once
// The local-machine hive as Wine keeps it: the text file system.reg at the top of a prefix.
#include <filesystem>
#include <string>

#include "platform/Registry.h"

namespace vesk::platform {

class TWineRegistry final : public IRegistry {
 public:
  // Reads <prefix>/system.reg once; an empty prefix, or one without that file, has no keys.
  explicit TWineRegistry(std::filesystem::path prefix);

  TRegistryValue ReadText(std::string_view keyPath, std::string_view valueName) const override;

  // "X:\a\b" becomes the target of the prefix's dosdevices/x: link followed by "/a/b" (drive_c
  // stands in for an unlinked C:), spelt as the disk spells it, since Wine ignores case; any other
  // path only gets "/" separators.
  std::string ToNativePath(std::string_view windowsPath) const override;

 private:
  std::filesystem::path DriveFolder(char drive) const;

  std::filesystem::path fPrefix;
  std::string fSystemReg;
};

}  // namespace vesk::platform
