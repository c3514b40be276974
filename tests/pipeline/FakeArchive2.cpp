// Stands in for the texture packer: records its working folder, its file list and its arguments,
// prints its output in pieces with pauses between them, and writes the archive.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the line ends go out as written
#endif
  std::ofstream(std::filesystem::path("packer-folder.txt"), std::ios::binary)
      << std::filesystem::current_path().string() << "\n";
  std::filesystem::copy_file("TempArchiveFileList.txt", "packer-list.txt");
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
  std::ofstream(std::filesystem::path("packer-arguments.txt"), std::ios::binary)
      << arguments << "\n";
  Print(std::string(600, 'x'));
  Pause();
  Print("  line one\r\nline two\r\n");
  Pause();
  Print(" \n ");
  Pause();
  std::ofstream(std::filesystem::path("VeskFile - Textures.ba2"), std::ios::binary) << "BA2";
  return 0;
}
