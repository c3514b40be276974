# Runs inside CPack once the files are staged, for what Debian asks of a package beyond a plain
# install: a changelog in the documentation folder, and every such file and manual page gzipped
# without a time stamp.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(changelog "${usr}/share/doc/${CPACK_PACKAGE_NAME}/changelog")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${changelog}"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * VeskFileTool ${CPACK_PACKAGE_VERSION}.\n\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
file(GLOB manual_pages "${usr}/share/man/man*/*")
execute_process(COMMAND gzip -9nf "${changelog}" ${manual_pages} COMMAND_ERROR_IS_FATAL ANY)
