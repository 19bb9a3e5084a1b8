# What a Linux desktop needs to offer the game: the menu entry, the program's
# icon at the usual sizes (painted by mkpictures from the same shapes as the
# game's own icon) and the type of box files, so that a file manager hands a
# ".pzl" file to the game. Installed under the prefix's share directory.
set(icons_dir ${PROJECT_BINARY_DIR}/icons)
set(icon_sizes 32 48 64 128 256)
set(icons_out)
set(icons_mkdir)
foreach(size ${icon_sizes})
  list(APPEND icons_out ${icons_dir}/${size}x${size}/vindral.png)
  list(APPEND icons_mkdir COMMAND ${CMAKE_COMMAND} -E make_directory ${icons_dir}/${size}x${size})
endforeach()
add_custom_command(OUTPUT ${icons_out}
                   ${icons_mkdir}
                   COMMAND mkpictures --icons - ${icons_dir}
                   DEPENDS mkpictures
                   COMMENT "Painting the desktop icons"
                   VERBATIM)
add_custom_target(vindral_icons ALL DEPENDS ${icons_out})

foreach(size ${icon_sizes})
  install(FILES ${icons_dir}/${size}x${size}/vindral.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/vindral.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/vindral-box.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# The data pack beside the help and the samples.
install(FILES ${VINDRAL_PACK} DESTINATION ${CMAKE_INSTALL_DATADIR}/vindral)
