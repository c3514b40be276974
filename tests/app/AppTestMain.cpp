// Runs the window test classes: "vesk_app_tests <Class> [QtTest options]" runs one class;
// "--child <name> [arguments]" runs a child program instead (AppTests.h).
#include <QApplication>
#include <QTest>
#include <cstring>

#include "tests/app/AppTests.h"

namespace vesk::test {

// Registrations run from static initialisers of other source files, in no fixed order, so the map
// is created on first use.
std::map<std::string, TAppTestFactory>& AppTestClasses() {
  static std::map<std::string, TAppTestFactory> classes;
  return classes;
}

std::map<std::string, TAppChildProgram>& AppChildPrograms() {
  static std::map<std::string, TAppChildProgram> programs;
  return programs;
}

}  // namespace vesk::test

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
    const auto program = vesk::test::AppChildPrograms().find(argv[2]);
    if (program == vesk::test::AppChildPrograms().end()) {
      std::fprintf(stderr, "no child program %s\n", argv[2]);
      return 1;
    }
    return program->second(std::vector<std::string>(argv + 3, argv + argc));
  }
  const auto& classes = vesk::test::AppTestClasses();
  std::string only;
  if (argc > 1 && argv[1][0] != '-') {
    only = argv[1];
    --argc;
    // The shrunken argc also counts the terminating null pointer: with {program, class, "-v2"} it
    // is now 2, and "-v2" and the null both move down one place.
    std::memmove(argv + 1, argv + 2, sizeof(char*) * static_cast<std::size_t>(argc));
  }
  int failures = 0;
  bool ran = false;
  for (const auto& [name, factory] : classes) {
    // Registered names carry their namespace, so "ArchivesTest" has to match inside
    // "vesk::test::ArchivesTest"; a shorter word may run several classes.
    if (!only.empty() && name.find(only) == std::string::npos) continue;
    ran = true;
    const std::unique_ptr<QObject> test = factory();
    // qExec returns the number of failed tests, so the sum is zero only when every class that ran
    // passed.
    failures += QTest::qExec(test.get(), argc, argv);
  }
  if (!ran) {
    std::fprintf(stderr, "no test class matches %s\n", only.c_str());
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
