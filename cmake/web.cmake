# The browser build (configured with emcmake): the same layers compiled to WebAssembly with
# Debian's Emscripten. Emscripten has no network here, so its downloading "ports" are out; the
# header-only libraries come from Debian's packages and GL from Emscripten's own WebGL headers.

# One exception model for every object: WebAssembly's own, which Chromium and Node run
# natively (Emscripten's default would abort on the first throw, and the scene loader and the
# frame timer throw).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# Node runs the test programs and the lab; this Node has fetch(), which Emscripten 3.1.6 would
# take for a browser's and fail to load the .wasm with.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING "" FORCE)

# Eigen's own package description names only its header folder.
set(Eigen3_DIR /usr/share/eigen3/cmake CACHE PATH "" FORCE)

# nlohmann-json's description names all of /usr/include, which would put the host's C library
# ahead of Emscripten's: a folder holding only its headers stands in for it.
set(ikdemo_web_packages ${CMAKE_BINARY_DIR}/web-packages)
file(MAKE_DIRECTORY ${ikdemo_web_packages}/include)
file(CREATE_LINK /usr/include/nlohmann ${ikdemo_web_packages}/include/nlohmann SYMBOLIC)
file(WRITE ${ikdemo_web_packages}/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ikdemo_web_packages}/include)\n"
  "endif()\n")
file(WRITE ${ikdemo_web_packages}/nlohmann_jsonConfigVersion.cmake
  "include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)\n")
set(nlohmann_json_DIR ${ikdemo_web_packages} CACHE PATH "" FORCE)

# urdfdom's model classes (header-only) without the rest of /usr/include, for the same reason.
set(IKDEMO_WEB_URDF_HEADERS ${CMAKE_BINARY_DIR}/web-urdf-headers)
file(MAKE_DIRECTORY ${IKDEMO_WEB_URDF_HEADERS})
foreach(folder urdf_model urdf_exception)
  file(CREATE_LINK /usr/include/${folder} ${IKDEMO_WEB_URDF_HEADERS}/${folder} SYMBOLIC)
endforeach()

# GoogleTest from the sources Debian's googletest package ships, built with these flags.
macro(ikdemo_web_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endmacro()

# Test programs read the source tree's scene files and write temporary folders through Node.
set(IKDEMO_WEB_NODE_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)

# Programs that run under Node: its file system, and no processes to start.
function(ikdemo_web_node_program target)
  target_link_options(${target} PRIVATE ${IKDEMO_WEB_NODE_LINK_OPTIONS})
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/web/no_processes.c)
endfunction()
