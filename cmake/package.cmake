# What 'cmake --install' puts under the prefix, and the Debian package CPack makes of it
# (scripts/package.sh). Only the program and its data: no tests, benchmarks, fuzzers or tools.
include(GNUInstallDirs)

install(TARGETS tessaly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The sample demo, found by the program relative to its own folder. Scene caches written by
# playing it in the source tree stay out: the installed demo builds its scenes in memory.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demos/sample/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tessaly/demos/sample
  PATTERN scenesbin EXCLUDE)

# Debian keeps manual pages compressed.
find_program(TESSALY_GZIP gzip REQUIRED)
set(man_page ${CMAKE_BINARY_DIR}/man/tessaly.1.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${TESSALY_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/tessaly.1 > ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/tessaly.1
  COMMENT "Compressing the manual page")
add_custom_target(tessaly_man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
# The program is "tessaly" in every installed path (the project name is capitalised).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${doc_pages} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tessaly)

install(FILES ${PROJECT_SOURCE_DIR}/data/tessaly.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${TESSALY_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tessaly.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Tessaly developers <tessaly@invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tessaly developers <tessaly@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual demo engine and player")
# The summary heads the package's description; CPack indents the text below it.
set(CPACK_PACKAGE_DESCRIPTION "Tessaly plays a demo - a timeline script, 3D scenes, material scripts,
pictures, texts and music - in step with a clock, drawing sixteen layers of
effects through a post-processing filter on its own software graphics device.
It also renders a demo to a video or to pictures, checks a demo for mistakes,
and imports 3D models for authors. A one-minute sample demo is included.")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the libraries the program links; ffmpeg encodes rendered videos.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
