# The help: one HTML page per help file, beside the program in "sfiles/ml"
# (the game's "vindral.hlp" is "vindral.html" on disk), with an anchor for
# every help context the game opens (assets/help/contexts.txt).
set(help_dir ${PROJECT_BINARY_DIR}/kernel/sfiles/ml)
set(help_pages ${CMAKE_CURRENT_SOURCE_DIR}/help/vindral.html)
set(help_out)
foreach(page ${help_pages})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${help_dir}/${name}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${help_dir}
                     COMMAND ${CMAKE_COMMAND} -E copy ${page} ${help_dir}/${name}
                     DEPENDS ${page}
                     COMMENT "Placing the help page ${name}"
                     VERBATIM)
  list(APPEND help_out ${help_dir}/${name})
endforeach()
add_custom_target(vindral_help ALL DEPENDS ${help_out})
# Whatever waits for the data pack (the game, the tests) finds the help too.
cmake_language(DEFER CALL add_dependencies vindral_data_pack vindral_help)
install(FILES ${help_pages} DESTINATION ${CMAKE_INSTALL_DATADIR}/vindral/sfiles/ml)
