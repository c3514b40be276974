/*
 * Gives tests real registry keys below HKEY_LOCAL_MACHINE and deletes them afterwards. SetUp picks
 * a unique base key and proves it can be written; the setters then create subkeys of it on demand,
 * and TearDown deletes the whole tree. Text is converted from UTF-8 and passes through SetText,
 * SetRawValue and SetValue in turn, gaining its terminator and then its size in bytes. TMachineKey
 * works apart from that base, at a path its caller chooses.
 */
#ifdef _WIN32
#include "tests/platform/Win32RegistryFixture.h"

#include "platform/win32/WideString.h"

namespace vesk::test {
namespace {

using platform::Utf8ToWide;

// Owns an open key handle. The constructor creates the key and any missing parents, or opens an
// existing one, in the 64-bit registry view. It keeps the status instead of failing, so SetUp can
// tell denied access from other errors.
class TKey {
 public:
  explicit TKey(const std::string& path) {
    fStatus = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Utf8ToWide(path).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &fKey, nullptr);
  }
  ~TKey() {
    // After a failed open there is no handle to close.
    if (fStatus == ERROR_SUCCESS) RegCloseKey(fKey);
  }
  // A copy would close the same handle a second time.
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  LSTATUS Status() const { return fStatus; }
  HKEY Get() const { return fKey; }

 private:
  HKEY fKey = nullptr;
  LSTATUS fStatus;
};

}  // namespace

void RegistryKeysTest::SetUp() {
  TempDirTest::SetUp();
  // Set before the first registry call, so TearDown knows the key even when the test is skipped or
  // fails below.
  fBase = "SOFTWARE\\VeskFileTool Test " + UniqueName();
  const TKey base(fBase);
  if (base.Status() == ERROR_ACCESS_DENIED)
    GTEST_SKIP() << "writing below HKEY_LOCAL_MACHINE needs administrator rights";
  ASSERT_EQ(base.Status(), ERROR_SUCCESS) << "cannot create HKEY_LOCAL_MACHINE\\" << fBase;
}

void RegistryKeysTest::TearDown() {
  // An empty base means SetUp never chose a key; without this check the deletion would be aimed at
  // the hive itself.
  if (!fBase.empty()) RegDeleteTreeW(HKEY_LOCAL_MACHINE, Utf8ToWide(fBase).c_str());
  TempDirTest::TearDown();
}

void RegistryKeysTest::CreateKey(std::string_view key) {
  const TKey created(fBase + "\\" + std::string(key));
  ASSERT_EQ(created.Status(), ERROR_SUCCESS) << key;
}

// The size is in bytes, and for text it includes whatever terminator the caller put into the data.
void RegistryKeysTest::SetValue(std::string_view key, std::string_view name, DWORD type,
                                const void* data, DWORD size) {
  const TKey target(fBase + "\\" + std::string(key));
  ASSERT_EQ(target.Status(), ERROR_SUCCESS) << key;
  ASSERT_EQ(RegSetValueExW(target.Get(), Utf8ToWide(name).c_str(), 0, type,
                           static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS)
      << key << " " << name;
}

void RegistryKeysTest::SetRawValue(std::string_view key, std::string_view name, DWORD type,
                                   std::wstring_view data) {
  // Units become bytes here: with two-byte wchar_t, 16 units are stored as 32 bytes.
  SetValue(key, name, type, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

void RegistryKeysTest::SetText(std::string_view key, std::string_view name, std::string_view utf8) {
  std::wstring text = Utf8ToWide(utf8);
  // Makes the terminator part of the string's size, so it is stored too: "x" becomes two units, 4
  // bytes.
  text += L'\0';
  SetRawValue(key, name, REG_SZ, text);
}

void RegistryKeysTest::SetDword(std::string_view key, std::string_view name, std::uint32_t value) {
  SetValue(key, name, REG_DWORD, &value, sizeof value);
}

// Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
// allow.
TMachineKey::TMachineKey(std::string path, std::string_view name, std::string_view utf8)
    : fPath(std::move(path)) {
  const TKey key(fPath);
  std::wstring text = Utf8ToWide(utf8);
  text += L'\0';
  EXPECT_EQ(key.Status(), ERROR_SUCCESS) << fPath;
  EXPECT_EQ(RegSetValueExW(key.Get(), Utf8ToWide(name).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size() * sizeof(wchar_t))),
            ERROR_SUCCESS)
      << fPath;
}

TMachineKey::~TMachineKey() {
  // Removes everything below the path, including what was there before the object, so the path
  // must belong to the test alone.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, Utf8ToWide(fPath).c_str());
}

}  // namespace vesk::test
#endif
