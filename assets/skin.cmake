# The skin sheets "img/active.img" and "img/inactive.img", drawn by mkskin.
vindral_tool(mkskin ${PROJECT_SOURCE_DIR}/tools/mkskin.cpp LIBS vindral_gfx PkgConfig::FREETYPE)

find_path(VINDRAL_DEJAVU_DIR DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu)
set(skin_out ${VINDRAL_PACK_STAGING}/img/active.img ${VINDRAL_PACK_STAGING}/img/inactive.img)
vindral_pack_member(img/active.img ${VINDRAL_PACK_STAGING}/img/active.img)
vindral_pack_member(img/inactive.img ${VINDRAL_PACK_STAGING}/img/inactive.img)
add_custom_command(OUTPUT ${skin_out}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VINDRAL_PACK_STAGING}/img
                   COMMAND mkskin ${VINDRAL_DEJAVU_DIR} ${VINDRAL_PACK_STAGING}
                   DEPENDS mkskin
                   COMMENT "Drawing the skin sheets"
                   VERBATIM)
