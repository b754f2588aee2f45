# What `cmake --install` puts where (GNUInstallDirs): the programs in bin/,
# the engine's modules in lib/papyrion/, the shipped data in share/papyrion/ (found there through ../share/papyrion
# beside the executable), the application icon, the desktop entry, the
# AppStream metainfo, man pages and the watch-folder user service. Nothing the
# tests need is installed.
include(GNUInstallDirs)

set(PAPYRION_PROGRAMS papyrion-cli papyrion-pdf)
if(TARGET papyrion)
  list(PREPEND PAPYRION_PROGRAMS papyrion)
endif()
install(TARGETS ${PAPYRION_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The engine's rendering, printing and crypto modules, loaded on first use
# from ../lib/papyrion beside the programs.
install(TARGETS pdfengine_render pdfengine_print pdfengine_crypto LIBRARY DESTINATION lib/papyrion)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/papyrion)

set(PAPYRION_GENERATED ${PROJECT_BINARY_DIR}/install)

# The application icon: the SVG itself and PNGs of the usual sizes for the
# desktops and tools that take no SVG, drawn from it at build time.
set(PAPYRION_ICON ${PROJECT_SOURCE_DIR}/data/icons/papyrion.svg)
set(PAPYRION_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PAPYRION_ICON} DESTINATION ${PAPYRION_ICON_DIR}/scalable/apps)
find_program(PAPYRION_RSVG_CONVERT rsvg-convert)
if(PAPYRION_RSVG_CONVERT)
  set(pngs "")
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${PAPYRION_GENERATED}/icons/${size}x${size}/papyrion.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PAPYRION_GENERATED}/icons/${size}x${size}
      COMMAND ${PAPYRION_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PAPYRION_ICON}
      DEPENDS ${PAPYRION_ICON}
      COMMENT "Drawing the ${size}x${size} application icon")
    install(FILES ${png} DESTINATION ${PAPYRION_ICON_DIR}/${size}x${size}/apps)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_target(papyrion_icons ALL DEPENDS ${pngs})
else()
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): only the SVG icon is installed")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/papyrion.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(PAPYRION_METAINFO ${PAPYRION_GENERATED}/example.papyrion.Papyrion.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/papyrion.metainfo.xml ${PAPYRION_METAINFO} @ONLY)
install(FILES ${PAPYRION_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The watch folder as a systemd user service, one instance per folder.
# Its ExecStart names the program where it is installed, which for a
# package (CPack installs under /usr) is only known at install time.
set(PAPYRION_WATCH_UNIT ${PAPYRION_GENERATED}/unit/papyrion-watch@.service)
install(CODE "
  set(PAPYRION_INSTALLED_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/papyrion-watch@.service.in\"
                 \"${PAPYRION_WATCH_UNIT}\" @ONLY)
  file(INSTALL \"${PAPYRION_WATCH_UNIT}\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\")
")

# Man pages from each program's --help and --version, compressed as Debian
# wants them. papyrion answers both without a display. A sanitizer build is
# never installed, and its programs' leak check at exit could fail the build.
find_program(PAPYRION_HELP2MAN help2man)
find_program(PAPYRION_GZIP gzip)
set(PAPYRION_SANITIZED OFF)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(PAPYRION_SANITIZED ON)
endif()
if(PAPYRION_HELP2MAN AND PAPYRION_GZIP AND NOT PAPYRION_SANITIZED)
  set(pages "")
  set(papyrion_summary "stamp the company stationery onto documents")
  set(papyrion-cli_summary "stamp the company stationery onto documents without windows")
  set(papyrion-pdf_summary "read, write, stamp, render and print PDF files")
  foreach(program ${PAPYRION_PROGRAMS})
    set(page ${PAPYRION_GENERATED}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PAPYRION_GENERATED}/man
      COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
              ${PAPYRION_HELP2MAN} --no-info --section=1 --name=${${program}_summary}
              --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${PAPYRION_GZIP} -9nf ${page}
      DEPENDS ${program}
      COMMENT "Writing the man page of ${program}")
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND pages ${page}.gz)
  endforeach()
  add_custom_target(papyrion_man ALL DEPENDS ${pages})
elseif(NOT PAPYRION_SANITIZED)
  message(WARNING "help2man or gzip not found (Debian: help2man): no man pages are made")
endif()

# The Debian package: the files installed above under /usr, the binaries
# stripped, Depends computed from their shared libraries (dpkg-shlibdeps,
# from dpkg-dev), Recommends what the programs start: LibreOffice for office
# files, xdg-utils for mail and the browser, the CUPS client for printers.
# The package's version has no Debian revision (a native package): its
# change log is changelog.gz.
set(PAPYRION_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/papyrion)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${PAPYRION_DOC_DIR})
set(PAPYRION_CHANGELOG ${PAPYRION_GENERATED}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PAPYRION_CHANGELOG} @ONLY)
if(PAPYRION_GZIP)
  add_custom_command(OUTPUT ${PAPYRION_CHANGELOG}.gz
    COMMAND ${PAPYRION_GZIP} -9nkf ${PAPYRION_CHANGELOG}
    DEPENDS ${PAPYRION_CHANGELOG})
  add_custom_target(papyrion_changelog ALL DEPENDS ${PAPYRION_CHANGELOG}.gz)
  install(FILES ${PAPYRION_CHANGELOG}.gz DESTINATION ${PAPYRION_DOC_DIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME papyrion)
set(CPACK_PACKAGE_VENDOR "The Papyrion developers")
set(CPACK_PACKAGE_CONTACT "The Papyrion developers <support@papyrion.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stamp the company stationery onto documents")
set(CPACK_PACKAGE_DESCRIPTION
    "Papyrion lays a company's letterhead and continuation paper over or under
the pages of PDF, word-processing and spreadsheet documents. A small window
takes dropped files and folders and keeps, prints or mails the results;
papyrion-cli runs the same processing without windows, also as a watch
folder under a systemd user service.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.papyrion.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libreoffice-writer-nogui, libreoffice-calc-nogui, xdg-utils, cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package made, unpacked and used as a user would. A build with the
# sanitizers makes no package anyone installs (and its binaries need the
# sanitizer runtimes), so that pass leaves this test out.
if(PAPYRION_BUILD_TESTS AND NOT PAPYRION_SANITIZED)
  add_test(NAME papyrion_package
           COMMAND bash ${PROJECT_SOURCE_DIR}/app/tests/package_test.sh ${PROJECT_BINARY_DIR}
                   ${PAPYRION_SHARED_DIR}/corpus/plain/minimal-document.pdf)
  set_tests_properties(papyrion_package PROPERTIES LABELS integration TIMEOUT 600)
endif()
