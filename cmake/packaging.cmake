# Installation and the Debian package (CPack DEB), Linux only. Included by the
# top-level CMakeLists.txt; the macOS app bundle is made in src/ui/CMakeLists.txt.
#
#   cmake --preset release && cmake --build --preset release --target package
#
# installs under /usr: bin/pellomar, bin/pellomar-cli, the desktop entry, the
# AppStream metadata, the icon (SVG + 256 px PNG), the manual pages, and
# doc/pellomar/{copyright,changelog.gz}. The label-configuration files
# (cmake/embed_files.cmake, into pellomar_core) and the fonts (assets/fonts/fonts.qrc,
# a Qt resource of pellomar_ui) are built into the programs, so no data file is
# installed for them.
include(GNUInstallDirs)

set(PELLOMAR_APP_ID io.pellomar.Pellomar)
# The package's maintainer, "NAME <ADDRESS>", named only here: the Debian
# control field, the trailer lines of the Debian changelog and the
# Upstream-Contact of the copyright file are all made from it.
set(PELLOMAR_PACKAGE_MAINTAINER "Pellomar maintainers <maintainers@pellomar.io>"
    CACHE STRING "Maintainer of the Debian package, as NAME <ADDRESS>")
if(NOT PELLOMAR_PACKAGE_MAINTAINER MATCHES "^[^<>@]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "PELLOMAR_PACKAGE_MAINTAINER is '${PELLOMAR_PACKAGE_MAINTAINER}': "
                      "it must read NAME <USER@DOMAIN> (for example Pellomar maintainers <maintainers@pellomar.io>)")
endif()
set(PELLOMAR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PELLOMAR_PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)

# The Debian changelog and copyright file name the maintainer through
# @PELLOMAR_PACKAGE_MAINTAINER@; configuring fills it in.
configure_file(${PELLOMAR_PACKAGING_DIR}/linux/changelog
               ${PELLOMAR_PACKAGING_BINARY_DIR}/configured/changelog @ONLY)
configure_file(${PELLOMAR_PACKAGING_DIR}/linux/copyright
               ${PELLOMAR_PACKAGING_BINARY_DIR}/configured/copyright @ONLY)

# Folders made by the install step are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS pellomar pellomar-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PELLOMAR_PACKAGING_DIR}/linux/${PELLOMAR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PELLOMAR_PACKAGING_DIR}/linux/${PELLOMAR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PELLOMAR_PACKAGING_DIR}/icons/pellomar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PELLOMAR_PACKAGING_BINARY_DIR}/configured/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The 256 px PNG icon, rendered from the SVG (rsvg-convert: Debian librsvg2-bin,
# installed by scripts/install-deps.sh).
find_program(PELLOMAR_RSVG_CONVERT rsvg-convert)
if(PELLOMAR_RSVG_CONVERT)
  set(png ${PELLOMAR_PACKAGING_BINARY_DIR}/icons/256x256/pellomar.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLOMAR_PACKAGING_BINARY_DIR}/icons/256x256
    COMMAND ${PELLOMAR_RSVG_CONVERT} --width 256 --height 256 --format png
            --output ${png} ${PELLOMAR_PACKAGING_DIR}/icons/pellomar.svg
    DEPENDS ${PELLOMAR_PACKAGING_DIR}/icons/pellomar.svg
    COMMENT "Rendering the 256 px icon"
    VERBATIM)
  add_custom_target(pellomar_icon_png ALL DEPENDS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
else()
  message(WARNING "rsvg-convert not found (Debian package librsvg2-bin, see scripts/install-deps.sh): "
                  "the 256 px PNG icon is left out of the install and the package")
endif()

# Manual pages and the changelog, compressed as Debian wants them: gzip -9n
# (no name, no time stamp, so the same bytes every build).
find_program(PELLOMAR_GZIP gzip REQUIRED)
set(gzipped)
foreach(entry "${PELLOMAR_PACKAGING_DIR}/linux/pellomar.1|man" "${PELLOMAR_PACKAGING_DIR}/linux/pellomar-cli.1|man"
              "${PELLOMAR_PACKAGING_BINARY_DIR}/configured/changelog|doc")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 kind)
  get_filename_component(name ${source} NAME)
  set(copy ${PELLOMAR_PACKAGING_BINARY_DIR}/${kind}/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${PELLOMAR_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND gzipped ${copy}.gz)
  if(kind STREQUAL "man")
    install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endforeach()
add_custom_target(pellomar_packaging_docs ALL DEPENDS ${gzipped})

# The Debian package: build/pellomar_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellomar)
set(CPACK_PACKAGE_VENDOR "Pellomar")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELLOMAR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder of students' client logs for support engineers")
set(CPACK_PACKAGE_DESCRIPTION
    "Given a student's user ID and a day, Pellomar fetches that day's diagnostic
logs of the Dorvane, Strell and Belisk client apps (iOS and Android), decodes
them into typed records and groups them by live-class session.

This package holds the desktop window (pellomar, with a menu entry) and the
command-line tool (pellomar-cli), which prints the decoded records as JSON.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELLOMAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the libraries the programs link (dpkg-shlibdeps, Debian dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Chinese text in the window falls back to the system's CJK font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
include(CPack)
