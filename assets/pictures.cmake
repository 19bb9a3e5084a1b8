# The game's pictures, painted by mkpictures: the table, the splash picture,
# the logo, the sparkle, the colour field, the gallery's floor, ceiling and
# wall, the pointing-hand cursor, the program icon and the options dialog's
# mouse picture.
vindral_tool(mkpictures ${PROJECT_SOURCE_DIR}/tools/mkpictures.cpp LIBS vindral_gfx PkgConfig::FREETYPE JPEG::JPEG)
find_path(VINDRAL_DEJAVU_DIR DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu)

set(pictures img/background.jpg img/intro.jpg img/zave_rovo.img img/connected.img img/colors.img
    img/gallery/floor.jpg img/gallery/ceiling.jpg img/gallery/wall.jpg img/cursor.img img/icon.img
    img/fbmouse.img)
set(pictures_out)
foreach(name ${pictures})
  list(APPEND pictures_out ${VINDRAL_PACK_STAGING}/${name})
  vindral_pack_member(${name} ${VINDRAL_PACK_STAGING}/${name})
endforeach()
add_custom_command(OUTPUT ${pictures_out}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VINDRAL_PACK_STAGING}/img/gallery
                   COMMAND mkpictures ${VINDRAL_DEJAVU_DIR} ${VINDRAL_PACK_STAGING}
                   DEPENDS mkpictures
                   COMMENT "Painting the pictures"
                   VERBATIM)
