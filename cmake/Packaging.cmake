# What an installed game needs, and its Debian package (scripts/package.sh). The layout under a
# prefix is the one Debian gives /usr: the game in games/, the menu entry, icons and metadata in
# share/. The game reads nothing of its own from there: sounds are synthesised, the text uses the
# system's DejaVu fonts, and progress lives in the player's data folder.
set(PP_APP_ID "org.playgroundperil.PlaygroundPeril")
set(PP_HOMEPAGE "https://example.com/playground-peril"
    CACHE STRING "The game's web page, named by its metadata")
set(PP_INSTALL_GAMESDIR "games" CACHE STRING "Where the game goes, relative to the prefix")

set(pp_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(pp_staged ${PROJECT_BINARY_DIR}/packaging)
configure_file(${pp_packaging}/playground-peril.desktop.in ${pp_staged}/${PP_APP_ID}.desktop @ONLY)
configure_file(${pp_packaging}/metainfo.xml.in ${pp_staged}/${PP_APP_ID}.metainfo.xml @ONLY)

install(TARGETS playground-peril RUNTIME DESTINATION ${PP_INSTALL_GAMESDIR})
install(FILES ${pp_staged}/${PP_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${pp_staged}/${PP_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${pp_packaging}/playground-peril.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${PP_APP_ID}.svg)
install(FILES ${pp_packaging}/copyright DESTINATION share/doc/playground-peril)
install(FILES ${PROJECT_SOURCE_DIR}/services/deployment.example.json
        DESTINATION share/doc/playground-peril/examples)

# The bitmap icons are drawn from the one drawing at build time.
set(PP_ICON_SIZES 16 22 24 32 48 64 128 256 512)
find_program(PP_RSVG_CONVERT rsvg-convert)
if(PP_RSVG_CONVERT)
  set(pp_icons "")
  foreach(size IN LISTS PP_ICON_SIZES)
    set(dir ${pp_staged}/icons/${size}x${size}/apps)
    set(png ${dir}/${PP_APP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${PP_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${pp_packaging}/playground-peril.svg
      DEPENDS ${pp_packaging}/playground-peril.svg
      VERBATIM)
    list(APPEND pp_icons ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(pp_icons DEPENDS ${pp_icons})
  # Whatever builds the game can install it.
  add_dependencies(playground-peril pp_icons)
else()
  message(STATUS "rsvg-convert not found: an install carries only the scalable icon "
                 "(scripts/install-deps.sh installs it)")
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "playground-peril")
set(CPACK_PACKAGE_VENDOR "The Playground Peril developers")
set(CPACK_PACKAGE_CONTACT "The Playground Peril developers <games@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "seven deadly playground challenges, and three days as a guard")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PP_HOMEPAGE}")
# CPack puts the summary first and indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A portrait 3D game: red light green light, a kick fight, tug of war, a glass
bridge, carving a honeycomb candy, marbles and a final duel, with three tries
per run and the progress kept in the player's data folder. A second mode puts
the player behind a sniper scope as a guard for three days.")
# The shared libraries give most of it; GL is loaded at run time and the fonts are files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)
