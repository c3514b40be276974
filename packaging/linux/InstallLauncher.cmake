# Runs at install time, when the final prefix is known: the desktop entry names its launcher by
# absolute path (menus do not search PATH reliably), and the launcher names the program.
# Expects VESK_BINDIR, VESK_LIBEXECDIR, VESK_DATAROOTDIR (relative to the prefix or absolute),
# VESK_TEMPLATES (the source folder of the templates) and VESK_STAGING (a scratch folder).

function(vesk_install_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

vesk_install_path(bindir "${VESK_BINDIR}")
vesk_install_path(libexecdir "${VESK_LIBEXECDIR}")
vesk_install_path(datarootdir "${VESK_DATAROOTDIR}")
set(launcher_dir "${libexecdir}/veskfiletool")

# The program as one shell word: single quotes, each quote inside closed, escaped and reopened.
string(REPLACE "'" "'\\''" VESK_PROGRAM_WORD "${bindir}/VeskFileTool")
set(VESK_PROGRAM_WORD "'${VESK_PROGRAM_WORD}'")

# The launcher as one argument of the desktop entry's Exec key: double-quoted, with the entry's
# escapes inside the quotes, then the escapes of its string values (backslash doubled) and of its
# field codes (percent doubled).
set(exec "${launcher_dir}/veskfiletool-launcher")
string(REPLACE "\\" "\\\\" exec "${exec}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(VESK_LAUNCHER_EXEC "\"${exec}\"")

configure_file("${VESK_TEMPLATES}/veskfiletool-launcher.in" "${VESK_STAGING}/veskfiletool-launcher"
               @ONLY)
configure_file("${VESK_TEMPLATES}/veskfiletool.desktop.in" "${VESK_STAGING}/veskfiletool.desktop"
               @ONLY)
file(INSTALL DESTINATION "${launcher_dir}" TYPE PROGRAM FILES "${VESK_STAGING}/veskfiletool-launcher")
file(INSTALL DESTINATION "${datarootdir}/applications" TYPE FILE
     FILES "${VESK_STAGING}/veskfiletool.desktop")
