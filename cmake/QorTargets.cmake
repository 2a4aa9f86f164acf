# Common compile settings and the helpers every subsystem folder uses.

add_library(qor_options INTERFACE)
target_compile_options(qor_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough
  -Wmissing-declarations -Wundef -Wcast-align -Wshadow
  -fno-strict-aliasing)
target_include_directories(qor_options INTERFACE ${PROJECT_SOURCE_DIR})
if(QOR_SANITIZE)
  target_compile_options(qor_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(qor_options INTERFACE -fsanitize=address,undefined)
endif()

# qor_library(<name> [ROOMS rooms...] [DEPS libs...])
# One static library from every .cpp directly in the calling folder and
# directly in each of its ROOMS (sub-folders named by the word alone), so a
# new room is a folder and one word in the folder's CMakeLists.txt.
function(qor_library name)
  cmake_parse_arguments(ARG "" "" "ROOMS;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(room ${ARG_ROOMS})
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${room})
      message(FATAL_ERROR "qor_library(${name}): no room ${room}/ in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    file(GLOB room_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
    list(APPEND srcs ${room_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC qor_options ${ARG_DEPS})
endfunction()

# qor_tests(<name> DEPS libs...)
# One test program <name> from every .cpp in the calling folder's tests/,
# linked with the shared test main; each test case is registered with CTest.
function(qor_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE qor_testkit ${ARG_DEPS} GTest::gtest GTest::gmock)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# qor_uses_resources(<targets>...)
# Programs and tests that read the resource files (resources/): the files
# and the tests' fixture files are made before them, QOR_RES_FIXTURE names
# the fixture's directory and QOR_RES_FILES the directory of the real ones.
function(qor_uses_resources)
  foreach(target ${ARGN})
    if(TARGET ${target})
      add_dependencies(${target} qor_resource_files qor_resource_fixture)
      target_compile_definitions(${target} PRIVATE QOR_RES_FIXTURE="${QOR_RES_FIXTURE}"
                                                   QOR_RES_FILES="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    endif()
  endforeach()
endfunction()

# qor_private_library(<target>)
# A shared library the program loads: only its owner may write it (the
# loader refuses one that its group or others may write, whatever the umask
# of the build).
function(qor_private_library target)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND chmod go-w $<TARGET_FILE:${target}> VERBATIM)
endfunction()
