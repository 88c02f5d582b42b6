# The layers' libraries and the precompiled headers they share.

# Standard and third-party headers most sources include; parsing them once per target instead of once
# per source saves a good part of every build (JSON, GoogleTest and GoogleMock take 2-3 s each).
set(TABLEWISE_PCH_HEADERS <algorithm> <functional> <map> <memory> <optional> <string> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)
set(TABLEWISE_TEST_PCH_HEADERS ${TABLEWISE_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# Precompiles `headers` for `target`, or reuses the precompiled headers of REUSE when given. Small
# targets skip it unless ALWAYS: building the header costs more than it saves them.
function(tablewise_precompile target headers)
  cmake_parse_arguments(arg "ALWAYS" "REUSE" "" ${ARGN})
  if(NOT TABLEWISE_PCH)
    return()
  endif()
  if(arg_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE})
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(LENGTH srcs count)
  if(arg_ALWAYS OR count GREATER_EQUAL 6)
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# One static library per layer: every .cpp under the layer's folder except its `testing/` folders.
# Those (the test worlds, the players of the modes) make the layer's test kit, `<layer>_testing`, which
# only the tests, the benchmarks and the playthroughs link. TABLEWISE_KITS_<layer> lists the kits a
# user of the layer links: its own and those of the layers it stands on.
function(tablewise_layer name dir)
  file(GLOB_RECURSE all RELATIVE "${CMAKE_SOURCE_DIR}/${dir}" CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  set(srcs ${all})
  set(kit_srcs ${all})
  list(FILTER srcs EXCLUDE REGEX "(^|/)testing/")
  list(FILTER kit_srcs INCLUDE REGEX "(^|/)testing/")
  list(TRANSFORM srcs PREPEND "${CMAKE_SOURCE_DIR}/${dir}/")
  list(TRANSFORM kit_srcs PREPEND "${CMAKE_SOURCE_DIR}/${dir}/")
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    tablewise_precompile(${name} "${TABLEWISE_PCH_HEADERS}")
  endif()
  set(kits)
  foreach(dep ${ARGN})
    list(APPEND kits ${TABLEWISE_KITS_${dep}})
  endforeach()
  if(kit_srcs)
    add_library(${name}_testing STATIC ${kit_srcs})
    target_link_libraries(${name}_testing PUBLIC ${name} ${kits})
    list(PREPEND kits ${name}_testing)
  endif()
  list(REMOVE_DUPLICATES kits)
  set(TABLEWISE_KITS_${name} ${kits} PARENT_SCOPE)
endfunction()
