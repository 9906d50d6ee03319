# Installing and packaging, included at the end of the root CMakeLists.txt.
#
#   cmake --install BUILD --prefix DIR [--strip]   DIR/bin/ragbrawl, which finds DIR/share/ragbrawl/assets
#                                                  by itself, with the desktop entry and the icons
#   cd BUILD && cpack                              ragbrawl_<version>_<arch>.deb of the same tree, under /usr
#
# The package is meant to be made from a Release build; its binary is stripped either way.
include(GNUInstallDirs)

set(RAGBRAWL_VERSION 0.1.0)
set(RAGBRAWL_MAINTAINER "Ragbrawl developers" CACHE STRING "The Maintainer field of the Debian package")

install(TARGETS ragbrawl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The whole asset folder as the game reads it, the interface font (fonts/interface.ttf) and its licence
# among it: the synthesised clips (.ogg) go, the parameter files they are made from stay behind (the game
# never reads them), and so do the WAV clips that builds before the Ogg ones left in the source tree.
# The development scenes (scenes/labs/) stay too: they open in ragbrawl-labs, which is never installed.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${RAGBRAWL_INSTALL_ASSETS_DIR}
        PATTERN "labs" EXCLUDE
        PATTERN "*.sfx" EXCLUDE
        PATTERN "*.song" EXCLUDE
        PATTERN "*.wav" EXCLUDE
        PATTERN "*.tmp" EXCLUDE
        PATTERN ".gitignore" EXCLUDE)

# The desktop entry and its icon: the SVG for desktops that scale, and the fixed sizes the hicolor
# theme lists for those that do not, rasterised from that SVG at build time.
set(RB_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/ragbrawl.svg)
set(RB_ICON_SIZES 16 24 32 48 64 128 256 512)
pkg_check_modules(RB_ICON_SDL REQUIRED IMPORTED_TARGET sdl2 SDL2_image)
add_executable(icon_png ${CMAKE_CURRENT_LIST_DIR}/icon_png.cpp)
target_link_libraries(icon_png PRIVATE PkgConfig::RB_ICON_SDL)
set_target_properties(icon_png PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(RB_ICON_PNGS "")
foreach(size ${RB_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/ragbrawl.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                     COMMAND icon_png ${RB_ICON_SVG} ${size} ${png}
                     DEPENDS icon_png ${RB_ICON_SVG}
                     COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND RB_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(rb_icons ALL DEPENDS ${RB_ICON_PNGS})
# Whatever builds the game can install it.
add_dependencies(ragbrawl rb_icons)
install(FILES ${RB_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ragbrawl.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ragbrawl)
set(CPACK_PACKAGE_VERSION ${RAGBRAWL_VERSION})
set(CPACK_PACKAGE_VENDOR "Ragbrawl developers")
set(CPACK_PACKAGE_CONTACT ${RAGBRAWL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-on brawler of ragdoll stick fighters")
# Wrapped by hand: the Debian control file keeps each line of the long description as it is.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Four stick-figure fighters brawl on small side-on arenas. Every fighter is an"
       "active ragdoll of jointed rigid bodies: no animation, only forces that keep it"
       "standing, swing its legs and drive its punches and kicks. You steer one with"
       "on-screen buttons, keys, a mouse or a gamepad against three computer"
       "opponents, with fists, dropped weapons, grenades, crates, saws, lasers and"
       "falling platforms, through waves and levels; coins buy weapons, upgrades,"
       "outfits and power-ups.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries from the binary itself. The interface font travels with the assets
# (fonts/interface.ttf); the full font it was cut from, where installed, draws only a text from
# outside (a player's name, a remotely configured message) that the cut has no glyph for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened while running rather than linked, so the scan above cannot see them: SDL_mixer by the
# sound device's thread, libcurl at the first web request.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libcurl4 | libcurl3-gnutls")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
# `package_source` would otherwise pack every build folder and the repository's history.
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/")
include(CPack)
