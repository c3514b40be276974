#ifdef _WIN32
// windows.h first: the shell headers rely on its definitions.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/KnownFolders.h"
#include "platform/win32/WideString.h"

namespace vesk::platform {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = WideToUtf8(path);
  CoTaskMemFree(path);  // owed even when the call fails
  return result;
}

class TWin32KnownFolders final : public IKnownFolders {
 public:
  TWin32KnownFolders()
      : fDocuments(KnownFolder(FOLDERID_Documents)),
        fLocalAppData(KnownFolder(FOLDERID_LocalAppData)) {}

  std::string Documents() const override { return fDocuments; }
  std::string LocalAppData() const override { return fLocalAppData; }

 private:
  std::string fDocuments;
  std::string fLocalAppData;
};

}  // namespace

const IKnownFolders& SystemKnownFolders() {
  static const TWin32KnownFolders folders;
  return folders;
}

}  // namespace vesk::platform
#endif
