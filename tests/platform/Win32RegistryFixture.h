#pragma once
// Registry keys of a test's own below HKEY_LOCAL_MACHINE\SOFTWARE, removed again afterwards.
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/TestSupport.h"

namespace vesk::test {

class RegistryKeysTest : public TempDirTest {
 protected:
  // Skips the test where the hive cannot be written (Windows without administrator rights).
  void SetUp() override;
  void TearDown() override;

  // "SOFTWARE\VeskFileTool Test <random>", below HKEY_LOCAL_MACHINE.
  const std::string& Base() const { return fBase; }

  // Stores exactly these UTF-16 units (terminators included) as a value of Base()\<key>, creating
  // the key.
  void SetRawValue(std::string_view key, std::string_view name, DWORD type, std::wstring_view data);
  // A REG_SZ with its one terminator, as the registry editor stores it.
  void SetText(std::string_view key, std::string_view name, std::string_view utf8);
  void SetDword(std::string_view key, std::string_view name, std::uint32_t value);
  void CreateKey(std::string_view key);

 private:
  void SetValue(std::string_view key, std::string_view name, DWORD type, const void* data,
                DWORD size);

  std::string fBase;
};

// A key written straight below HKEY_LOCAL_MACHINE, where installers write theirs, with one text
// value; deleted again with the object. For tests of programs that read the machine's own keys.
class TMachineKey {
 public:
  TMachineKey(std::string path, std::string_view name, std::string_view utf8);
  ~TMachineKey();
  TMachineKey(const TMachineKey&) = delete;
  TMachineKey& operator=(const TMachineKey&) = delete;

 private:
  std::string fPath;
};

}  // namespace vesk::test
#endif
