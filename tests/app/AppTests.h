#pragma once
// The window test classes register themselves; the test program runs the one named on its
// command line (one CTest test per class), or all of them. Tests that watch a whole process
// (how it ends) start the test program again as a child: "--child <name> [arguments]" runs the
// child program registered under that name instead of any test class.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::test {

using TAppTestFactory = std::function<std::unique_ptr<QObject>()>;

std::map<std::string, TAppTestFactory>& AppTestClasses();

struct TAppTestRegistration {
  TAppTestRegistration(const char* name, TAppTestFactory factory) {
    AppTestClasses().emplace(name, std::move(factory));
  }
};

// A child program gets the arguments after its name and returns the process's exit status.
using TAppChildProgram = std::function<int(const std::vector<std::string>& arguments)>;

std::map<std::string, TAppChildProgram>& AppChildPrograms();

struct TAppChildRegistration {
  TAppChildRegistration(const char* name, TAppChildProgram program) {
    AppChildPrograms().emplace(name, std::move(program));
  }
};

}  // namespace vesk::test

#define VESK_REGISTER_APP_TEST(Class)                                \
  static const vesk::test::TAppTestRegistration appTestRegistration( \
      #Class, [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); });

#define VESK_REGISTER_APP_CHILD(Name, Program) \
  static const vesk::test::TAppChildRegistration appChildRegistration(Name, Program);
