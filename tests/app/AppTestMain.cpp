// Runs the window test classes: "vesk_app_tests <Class> [QtTest options]" runs one class.
#include <QApplication>
#include <QTest>
#include <cstring>

#include "tests/app/AppTests.h"

namespace vesk::test {

std::map<std::string, TAppTestFactory>& AppTestClasses() {
  static std::map<std::string, TAppTestFactory> classes;
  return classes;
}

}  // namespace vesk::test

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const auto& classes = vesk::test::AppTestClasses();
  std::string only;
  if (argc > 1 && argv[1][0] != '-') {
    only = argv[1];
    --argc;
    std::memmove(argv + 1, argv + 2, sizeof(char*) * static_cast<std::size_t>(argc));
  }
  int failures = 0;
  bool ran = false;
  for (const auto& [name, factory] : classes) {
    if (!only.empty() && name.find(only) == std::string::npos) continue;
    ran = true;
    const std::unique_ptr<QObject> test = factory();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  if (!ran) {
    std::fprintf(stderr, "no test class matches %s\n", only.c_str());
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
