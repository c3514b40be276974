# The libraries without third-party dependencies beyond zlib, and their tests. Anything added to
# the project later stays out of this build unless it is listed here.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

add_subdirectory(platform)
add_subdirectory(payloads)
add_subdirectory(games)

if(VESK_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  add_subdirectory(tests)
endif()
