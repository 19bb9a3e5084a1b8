# The game's sounds, synthesised by mksound: "connect.wav".
vindral_tool(mksound ${PROJECT_SOURCE_DIR}/tools/mksound.cpp)

set(sound_out ${VINDRAL_PACK_STAGING}/connect.wav)
vindral_pack_member(connect.wav ${sound_out})
add_custom_command(OUTPUT ${sound_out}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VINDRAL_PACK_STAGING}
                   COMMAND mksound ${VINDRAL_PACK_STAGING}
                   DEPENDS mksound
                   COMMENT "Making the sounds"
                   VERBATIM)
