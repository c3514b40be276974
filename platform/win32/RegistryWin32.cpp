#ifdef _WIN32
#include "platform/win32/RegistryWin32.h"

#include <windows.h>

#include <vector>

#include "platform/win32/WideString.h"

namespace vesk::platform {
namespace {

// Closes the key on every way out.
class TRegKey {
 public:
  TRegKey() = default;
  ~TRegKey() {
    if (fKey) RegCloseKey(fKey);
  }
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;
  HKEY* Out() { return &fKey; }
  HKEY Get() const { return fKey; }

 private:
  HKEY fKey = nullptr;
};

// A string ends at its first NUL, as every Windows program reads it: installers often store the
// terminator inside the data, or count it twice. One without a terminator is taken whole.
std::string StringData(const std::vector<wchar_t>& data, DWORD size) {
  std::wstring_view text(data.data(), size / sizeof(wchar_t));
  return WideToUtf8(text.substr(0, text.find(L'\0')));
}

}  // namespace

TWin32Registry::TWin32Registry(std::string base) : fBase(TrimKeyPath(base)) {}

TRegistryValue TWin32Registry::ReadText(std::string_view keyPath,
                                        std::string_view valueName) const {
  std::string path = fBase;
  if (const std::string_view below = TrimKeyPath(keyPath); !below.empty())
    path.append(path.empty() ? "" : "\\").append(below);
  // The 64-bit view names every key literally, WOW6432Node included, whatever this build's
  // bitness.
  TRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Utf8ToWide(path).c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                    key.Out()) != ERROR_SUCCESS)
    return {TRegistryStatus::rsNoKey, "", 0};

  const std::wstring name = Utf8ToWide(valueName);
  DWORD type = 0;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size);
  if (status != ERROR_SUCCESS) return {TRegistryStatus::rsNoValue, "", 0};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {TRegistryStatus::rsNotText, "", type};

  std::vector<wchar_t> data;
  do {  // the value may grow between the two queries
    data.resize(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
  } while (status == ERROR_MORE_DATA);
  if (status != ERROR_SUCCESS) return {TRegistryStatus::rsNoValue, "", 0};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {TRegistryStatus::rsNotText, "", type};
  return {TRegistryStatus::rsText, StringData(data, size), type};
}

std::string TWin32Registry::ToNativePath(std::string_view windowsPath) const {
  return std::string(windowsPath);
}

const IRegistry& SystemRegistry() {
  static const TWin32Registry registry;
  return registry;
}

}  // namespace vesk::platform
#endif
