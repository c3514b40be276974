// The program the piped-process tests start: its first argument on standard output, "err" on
// standard error, then its working folder, and exit code 3.
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  std::printf("%s\n", argc > 1 ? argv[1] : "");
  std::fflush(stdout);
  std::fprintf(stderr, "err\n");
  const std::u8string folder =
      std::filesystem::current_path().u8string();  // UTF-8 whatever the code page
  std::printf("%.*s\n", static_cast<int>(folder.size()),
              reinterpret_cast<const char*>(folder.data()));
  return 3;
}
