# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packaging: the program and its data where a distribution
# puts them, the launcher entry, icons drawn from the game's own figure, the
# AppStream description and the manual page; CPack wraps it all in a .deb.
set(HLIDKA_APP_ID cz.vravoravahlidka.hlidka)
set(DIST_OUT ${CMAKE_BINARY_DIR}/dist)

add_custom_command(
  OUTPUT ${DIST_OUT}/.icons-stamp
  COMMAND assetgen --icons ${GAME_DIR} ${DIST_OUT}/icons
  COMMAND ${CMAKE_COMMAND} -E touch ${DIST_OUT}/.icons-stamp
  DEPENDS assetgen
  COMMENT "Drawing the launcher icons")
# -n leaves the time and name out, so the page packs to the same bytes every time.
add_custom_command(
  OUTPUT ${DIST_OUT}/hlidka.6.gz
  COMMAND gzip -9nkf ${DIST_OUT}/hlidka.6
  DEPENDS ${DIST_OUT}/hlidka.6
  COMMENT "Packing the manual page")
# Debian keeps a native package's changelog, packed, as changelog.gz.
add_custom_command(
  OUTPUT ${DIST_OUT}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/CHANGELOG > ${DIST_OUT}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG
  COMMENT "Packing the changelog")
configure_file(${CMAKE_SOURCE_DIR}/dist/hlidka.6.in ${DIST_OUT}/hlidka.6 @ONLY)
# The manual page in Czech too, where man finds it for a Czech locale.
configure_file(${CMAKE_SOURCE_DIR}/dist/hlidka.cs.6.in ${DIST_OUT}/cs/hlidka.6 @ONLY)
add_custom_command(
  OUTPUT ${DIST_OUT}/cs/hlidka.6.gz
  COMMAND gzip -9nkf ${DIST_OUT}/cs/hlidka.6
  DEPENDS ${DIST_OUT}/cs/hlidka.6
  COMMENT "Packing the Czech manual page")
configure_file(${CMAKE_SOURCE_DIR}/dist/${HLIDKA_APP_ID}.metainfo.xml.in
               ${DIST_OUT}/${HLIDKA_APP_ID}.metainfo.xml @ONLY)
add_custom_target(distfiles ALL DEPENDS ${DIST_OUT}/.icons-stamp ${DIST_OUT}/hlidka.6.gz ${DIST_OUT}/cs/hlidka.6.gz
                  ${DIST_OUT}/changelog.gz)
# A target-level edge, not the stamp file: naming another target's output
# here would let make run the data generator twice at once.
add_dependencies(distfiles gamedata)

install(TARGETS hlidka RUNTIME DESTINATION ${HLIDKA_GAMESDIR})
# A stripped program also loses the compiler's notes, as Debian's own
# packaging tools strip it.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${HLIDKA_GAMESDIR}/hlidka COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(DIRECTORY ${GAME_DIR}/Gmx ${GAME_DIR}/Graphics ${GAME_DIR}/Menu ${GAME_DIR}/Sounds ${GAME_DIR}/po
        DESTINATION ${HLIDKA_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${DIST_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/${HLIDKA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${DIST_OUT}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${DIST_OUT}/${HLIDKA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DIST_OUT}/hlidka.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${DIST_OUT}/cs/hlidka.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/cs/man6)

set(HLIDKA_MAINTAINER "Vrávoravá hlídka developers <hlidka@example.org>" CACHE STRING
    "Maintainer written into the package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hlidka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${HLIDKA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "party game for one to ten players at one PC, one key each")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Every player controls a staggering drunk policeman with a single key that
fires his rubber-bullet pistol; the recoil is the only way to move. Training,
versus and co-operation modes in a gym and a pub, with a high-score table.
It speaks Czech, English, Slovak, German, Polish, French and Spanish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the face the texts are drawn in is
# looked up by name at run time, so it is named here, and so are FFmpeg's
# libraries, which the game opens only when it makes a clip.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(hlidka_ffmpeg_depends "")
foreach(lib avcodec avformat avutil)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
  string(APPEND hlidka_ffmpeg_depends ", lib${lib}${major}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core${hlidka_ffmpeg_depends}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
