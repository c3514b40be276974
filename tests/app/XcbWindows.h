#pragma once
// A second client of the X display, doing what a window manager does to the program's windows:
// finding a process's main window and asking it to close (WM_DELETE_WINDOW).
#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace vesk::test {

class TXcbWindows {
 public:
  // Connects to $DISPLAY; throws std::runtime_error when there is no display to connect to.
  TXcbWindows();
  ~TXcbWindows();
  TXcbWindows(const TXcbWindows&) = delete;
  TXcbWindows& operator=(const TXcbWindows&) = delete;

  // The mapped top-level window of that process with that title, if there is one yet.
  std::optional<std::uint32_t> FindWindow(std::int64_t processId, const std::string& title);
  // The close request a window manager sends when the user closes the window.
  void RequestClose(std::uint32_t window);

 private:
  std::uint32_t Atom(const char* name);
  std::optional<std::string> Property(std::uint32_t window, std::uint32_t property,
                                      std::uint32_t type);

  xcb_connection_t* fConnection = nullptr;
  std::uint32_t fRoot = 0;
};

}  // namespace vesk::test
