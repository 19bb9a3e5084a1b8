# The glyph sheets "img/font12.img", "img/font15.img", "img/font20.img" and
# their glyph tables ("img/font12.glyphs", ...), rasterised by mkfonts from the
# DejaVu fonts of the fonts-dejavu-core package.
vindral_tool(mkfonts ${PROJECT_SOURCE_DIR}/tools/mkfonts.cpp LIBS vindral_gfx PkgConfig::FREETYPE)

find_path(VINDRAL_DEJAVU_DIR DejaVuSans-Bold.ttf
          PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
          DOC "Directory of the DejaVu fonts (Debian package fonts-dejavu-core)")
if(NOT VINDRAL_DEJAVU_DIR)
  message(FATAL_ERROR "The DejaVu fonts are missing: install fonts-dejavu-core")
endif()

set(fonts_src ${CMAKE_CURRENT_SOURCE_DIR}/fonts/fonts.txt)
set(fonts_out)
foreach(sheet font12 font15 font20)
  foreach(ext img glyphs)
    list(APPEND fonts_out ${VINDRAL_PACK_STAGING}/img/${sheet}.${ext})
    vindral_pack_member(img/${sheet}.${ext} ${VINDRAL_PACK_STAGING}/img/${sheet}.${ext})
  endforeach()
endforeach()
add_custom_command(OUTPUT ${fonts_out}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VINDRAL_PACK_STAGING}/img
                   COMMAND mkfonts ${fonts_src} ${VINDRAL_DEJAVU_DIR} ${VINDRAL_PACK_STAGING}
                   DEPENDS mkfonts ${fonts_src}
                   COMMENT "Rasterising the bitmap fonts"
                   VERBATIM)
