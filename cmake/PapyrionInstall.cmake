# What `cmake --install` puts where (GNUInstallDirs): the programs in bin/,
# the shipped data in share/papyrion/ (found there through ../share/papyrion
# beside the executable), the application icon, the desktop entry, the
# AppStream metainfo, man pages and the watch-folder user service. Nothing the
# tests need is installed.
include(GNUInstallDirs)

set(PAPYRION_PROGRAMS papyrion-cli papyrion-pdf)
if(TARGET papyrion)
  list(PREPEND PAPYRION_PROGRAMS papyrion)
endif()
install(TARGETS ${PAPYRION_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

# Man pages from each program's --help and --version, compressed as Debian
# wants them. papyrion answers both without a display.
find_program(PAPYRION_HELP2MAN help2man)
find_program(PAPYRION_GZIP gzip)
if(PAPYRION_HELP2MAN AND PAPYRION_GZIP)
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
else()
  message(WARNING "help2man or gzip not found (Debian: help2man): no man pages are made")
endif()
