# The eight edge curves "curves/c_0.crv" ... "c_7.crv", made by mkcurves from
# the anchor lists in assets/curves/curves.txt.
vindral_tool(mkcurves ${PROJECT_SOURCE_DIR}/tools/mkcurves.cpp)

set(curves_src ${CMAKE_CURRENT_SOURCE_DIR}/curves/curves.txt)
set(curves_out)
foreach(i RANGE 7)
  list(APPEND curves_out ${VINDRAL_PACK_STAGING}/curves/c_${i}.crv)
  vindral_pack_member(curves/c_${i}.crv ${VINDRAL_PACK_STAGING}/curves/c_${i}.crv)
endforeach()
add_custom_command(OUTPUT ${curves_out}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VINDRAL_PACK_STAGING}/curves
                   COMMAND mkcurves ${curves_src} ${VINDRAL_PACK_STAGING}/curves
                   DEPENDS mkcurves ${curves_src}
                   COMMENT "Making the edge curves"
                   VERBATIM)
