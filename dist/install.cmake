# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packaging: the program and its data where a distribution
# puts them, the launcher entry, icons drawn from the game's own figure, the
# AppStream description and the manual page. debian/ makes the packages of
# it: the program and the data, which is the same on every architecture.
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
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/debian/changelog > ${DIST_OUT}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog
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
install(DIRECTORY ${GAME_DIR}/Gmx ${GAME_DIR}/Graphics ${GAME_DIR}/Menu ${GAME_DIR}/Sounds ${GAME_DIR}/po
        DESTINATION ${HLIDKA_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${DIST_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/${HLIDKA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${DIST_OUT}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${DIST_OUT}/${HLIDKA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DIST_OUT}/hlidka.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${DIST_OUT}/cs/hlidka.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/cs/man6)
