#pragma once
// The window test classes register themselves; the test program runs the one named on its
// command line (one CTest test per class), or all of them.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vesk::test {

using TAppTestFactory = std::function<std::unique_ptr<QObject>()>;

std::map<std::string, TAppTestFactory>& AppTestClasses();

struct TAppTestRegistration {
  TAppTestRegistration(const char* name, TAppTestFactory factory) {
    AppTestClasses().emplace(name, std::move(factory));
  }
};

}  // namespace vesk::test

#define VESK_REGISTER_APP_TEST(Class)                                \
  static const vesk::test::TAppTestRegistration appTestRegistration( \
      #Class, [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); });
