# vesk_add_windows_resources(<target> <description>): gives a Windows program the project's icon
# and a version resource carrying the project's version.
function(vesk_add_windows_resources target description)
  set(VESK_ICON_FILE ${PROJECT_SOURCE_DIR}/resources/veskfiletool.ico)
  set(VESK_VERSION ${PROJECT_VERSION})
  set(VESK_RC_NAME ${target})
  set(VESK_RC_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/VeskProgram.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# vesk_windows_program(<target>): every Windows program of the project, tests included, declares
# itself long-path aware, so paths past 260 characters work where Windows has long paths enabled.
function(vesk_windows_program target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/LongPaths.rc)
  endif()
endfunction()
