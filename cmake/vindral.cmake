# Shared compile settings and the helper that turns a folder into a layer library.

set(VINDRAL_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter -Wshadow=local
    -Wno-missing-field-initializers -Wno-format-truncation)

set(VINDRAL_SANITIZE_FLAGS)
if(VINDRAL_SANITIZE)
  set(VINDRAL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  add_compile_options(${VINDRAL_SANITIZE_FLAGS})
  add_link_options(${VINDRAL_SANITIZE_FLAGS})
endif()

# vindral_layer(name [deps...]): one static library from every .cpp of the folder.
function(vindral_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(vindral_${name} STATIC ${sources})
  target_include_directories(vindral_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(vindral_${name} PRIVATE ${VINDRAL_WARNINGS})
  target_link_libraries(vindral_${name} PUBLIC ${ARGN})
endfunction()

# vindral_tool(name sources... [LIBS libs...]): a build-time program.
function(vindral_tool name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VINDRAL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
endfunction()
