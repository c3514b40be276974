#pragma once
// A registry hive as Wine keeps it, a text file at the top of a prefix: system.reg for the
// local-machine hive, user.reg for the current user's.
#include <filesystem>
#include <string>

#include "platform/Registry.h"

namespace vesk::platform {

class TWineRegistry final : public IRegistry {
 public:
  // Reads <prefix>/<hiveFile> once; an empty prefix, or one without that file, has no keys.
  explicit TWineRegistry(std::filesystem::path prefix, std::string_view hiveFile = "system.reg");

  TRegistryValue ReadText(std::string_view keyPath, std::string_view valueName) const override;

  // "X:\a\b" becomes the target of the prefix's dosdevices/x: link followed by "/a/b" (drive_c
  // stands in for an unlinked C:), spelt as the disk spells it, since Wine ignores case; any other
  // path only gets "/" separators.
  std::string ToNativePath(std::string_view windowsPath) const override;

 private:
  std::filesystem::path DriveFolder(char drive) const;

  std::filesystem::path fPrefix;
  std::string fHive;
};

}  // namespace vesk::platform
