#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/Registry.h"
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

std::string StringData(std::vector<BYTE> data) {
  std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  // Stored strings normally end in their terminator; one that lacks it is taken whole.
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return WideToUtf8(text);
}

class TWin32Registry final : public IRegistry {
 public:
  TRegistryValue ReadText(std::string_view keyPath, std::string_view valueName) const override {
    // The 64-bit view names every key literally, WOW6432Node included, whatever this build's
    // bitness.
    TRegKey key;
    const std::wstring subKey = Utf8ToWide(TrimKeyPath(keyPath));
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                      key.Out()) != ERROR_SUCCESS)
      return {TRegistryStatus::rsNoKey, "", 0};

    const std::wstring name = Utf8ToWide(valueName);
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) return {TRegistryStatus::rsNoValue, "", 0};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {TRegistryStatus::rsNotText, "", type};

    std::vector<BYTE> data;
    do {  // the value may grow between the two queries
      data.resize(size);
      status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.data(), &size);
    } while (status == ERROR_MORE_DATA);
    if (status != ERROR_SUCCESS) return {TRegistryStatus::rsNoValue, "", 0};
    data.resize(size);
    return {TRegistryStatus::rsText, StringData(std::move(data)), type};
  }

  std::string ToNativePath(std::string_view windowsPath) const override {
    return std::string(windowsPath);
  }
};

}  // namespace

const IRegistry& SystemRegistry() {
  static const TWin32Registry registry;
  return registry;
}

}  // namespace vesk::platform
#endif
