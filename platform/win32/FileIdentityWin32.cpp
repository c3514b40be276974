/*
 * Tells whether two paths lead to one file or folder: it opens the path's target without asking
 * for data access and returns the volume serial number with the file index. Failure gives no
 * identity and sets the error.
 */
#ifdef _WIN32
#include <windows.h>

#include "platform/FileIdentity.h"
#include "platform/win32/LongPath.h"

namespace vesk::platform {

std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& path,
                                            std::error_code& error) {
  // Backup semantics open folders too; without FILE_FLAG_OPEN_REPARSE_POINT links and junctions
  // are followed to what they lead to.
  HANDLE handle =
      CreateFileW(LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    // The error is read before CloseHandle, which could overwrite it.
    error.assign(static_cast<int>(GetLastError()), std::system_category());
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return std::nullopt;
  }
  CloseHandle(handle);
  error.clear();
  // A high half of 1 and a low half of 5 make 4294967301.
  return TFileIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace vesk::platform
#endif
