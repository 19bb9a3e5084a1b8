# The sample puzzles: boxes painted and packed by mksamples with the game's own
# box writer, shipped beside the program in "samples" and copied onto the
# shelf of a new player at the first start.
vindral_tool(mksamples ${PROJECT_SOURCE_DIR}/tools/mksamples.cpp LIBS vindral_rooms)

set(samples_dir ${PROJECT_BINARY_DIR}/kernel/samples)
set(samples_stamp ${CMAKE_CURRENT_BINARY_DIR}/samples.stamp)
add_custom_command(OUTPUT ${samples_stamp}
                   COMMAND mksamples ${samples_dir}
                   COMMAND ${CMAKE_COMMAND} -E touch ${samples_stamp}
                   DEPENDS mksamples
                   COMMENT "Painting the sample puzzles"
                   VERBATIM)
add_custom_target(vindral_samples ALL DEPENDS ${samples_stamp})
# Whatever waits for the data pack (the game, the tests) finds the samples too.
cmake_language(DEFER CALL add_dependencies vindral_data_pack vindral_samples)
install(DIRECTORY ${samples_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vindral/samples
        FILES_MATCHING PATTERN "*.pzl")
