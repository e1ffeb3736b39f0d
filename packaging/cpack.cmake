# The Debian package of the whole family: the six programs in bin and a manual page for each
# in section 1. From the build directory: cpack -G DEB
set(VNB_PROGRAMS tesskar dovel dovel14 kordu kaldor vnotebook)
set(VNB_TARGETS tesskar dovel dovel14 kordu kaldor vnotebook_cli)

install(TARGETS ${VNB_TARGETS} RUNTIME DESTINATION bin COMPONENT programs)

# Debian keeps manual pages compressed, without a time stamp in the gzip header.
find_program(VNB_GZIP gzip REQUIRED)
set(VNB_MAN_PAGES)
foreach(program ${VNB_PROGRAMS})
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${VNB_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/man/${program}.1 > ${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${program}.1
    VERBATIM)
  list(APPEND VNB_MAN_PAGES ${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${VNB_MAN_PAGES})
install(FILES ${VNB_MAN_PAGES} DESTINATION share/man/man1 COMPONENT programs)

# The package's documents, where Debian keeps them: the copyright, the changelog (compressed,
# as a native package's is), the README; then the bash completion of vnotebook and the
# lintian overrides for the screen texts the tools reproduce as they are.
set(VNB_DOC share/doc/vnotebook-tools)
set(VNB_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${VNB_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${VNB_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${VNB_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${VNB_CHANGELOG})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${VNB_CHANGELOG}
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${VNB_DOC} COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vnotebook.bash-completion
        DESTINATION share/bash-completion/completions RENAME vnotebook COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION share/lintian/overrides RENAME vnotebook-tools COMPONENT programs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vnotebook-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ostrel")
set(CPACK_PACKAGE_CONTACT "Ostrel service tools <service-tools@ostrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "notebook product-data service tools on a virtual notebook")
# Lines of the extended description, each under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "tesskar, dovel, dovel14, kordu and kaldor read, show and change the\n"
       "product-identity data of a notebook (serial number, asset tag, model, GUID,\n"
       "UUID, option bytes) as factory and service staff use them. Here they run on\n"
       "a virtual notebook kept in a machine directory, which the vnotebook command\n"
       "creates, inspects, snapshots and compares.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(VNB_SHLIBDEPS dpkg-shlibdeps)
# ncurses and libx86emu are opened by the programs when they are used, not named to the
# loader, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6, libx86emu3")
if(VNB_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6, libstdc++6, libgcc-s1, libtinfo6")
endif()
# Packages built from a scratch directory (cpack -B DIR) leave the build tree as it was.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
