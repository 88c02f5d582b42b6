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

# Compiles the sources of `target` several to a unit (a jumbo build): the headers, half of each
# compile, are parsed once a unit. A unit is up to BATCH sources of one folder (0: all the target's
# sources in one), counted before the skipped ones are taken out, so that skipping a source leaves
# the other units as they were.
function(tablewise_unity target)
  cmake_parse_arguments(arg "" "BATCH" "" ${ARGN})
  if(NOT TABLEWISE_UNITY)
    return()
  endif()
  if(NOT DEFINED arg_BATCH)
    set(arg_BATCH ${TABLEWISE_UNITY_BATCH})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  list(SORT srcs)
  set(dir_before "")
  foreach(src ${srcs})
    get_filename_component(dir "${src}" DIRECTORY)
    if(NOT dir STREQUAL dir_before)
      set(n 0)
      set(dir_before "${dir}")
    endif()
    if(arg_BATCH EQUAL 0)
      set(group ${target})
    else()
      math(EXPR chunk "${n} / ${arg_BATCH}")
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
      string(MAKE_C_IDENTIFIER "${target}_${rel}_${chunk}" group)
    endif()
    math(EXPR n "${n} + 1")
    get_source_file_property(skip "${src}" SKIP_UNITY_BUILD_INCLUSION)
    if(NOT skip)
      set_source_files_properties("${src}" PROPERTIES UNITY_GROUP ${group})
    endif()
  endforeach()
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
    tablewise_unity(${name})
  endif()
  set(kits)
  foreach(dep ${ARGN})
    list(APPEND kits ${TABLEWISE_KITS_${dep}})
  endforeach()
  if(kit_srcs)
    add_library(${name}_testing STATIC ${kit_srcs})
    target_link_libraries(${name}_testing PUBLIC ${name} ${kits})
    tablewise_unity(${name}_testing)
    list(PREPEND kits ${name}_testing)
  endif()
  list(REMOVE_DUPLICATES kits)
  set(TABLEWISE_KITS_${name} ${kits} PARENT_SCOPE)
endfunction()

# Sources kept out of the jumbo units: their file-local names (helpers in anonymous namespaces,
# static functions) clash with a neighbour's, or they define macros before their includes.
set(TABLEWISE_UNITY_SKIP
  engine/render/stb_impl.cpp
  engine/backends/desktop/window.cpp
  core/screen/screen_utility.cpp
  engine/physics/physics_queries.cpp
  engine/physics/physics_world.cpp
  engine/platform/platform_analytics.cpp
  engine/platform/player_prefs.cpp
  engine/platform/remote_config.cpp
  engine/platform/splash_screen.cpp
  engine/render/render_settings.cpp
  tests/core/transform_replay/replay_test.cpp
  tests/engine/backends/desktop/gl_render_test.cpp
  tests/engine/tween/sequence_timing_test.cpp
  tests/engine/tween/tween_kinds_test.cpp
  ui/cameras/camera_manager.cpp
  ui/config.cpp
  ui/text/markup_parser.cpp
  ui/views/base_message_box.cpp
  ui/views/base_popup.cpp
  ui/text/text_effects.cpp
  ui/views/base_page.cpp
  publisher_sdk/platform/video_player.cpp
  shell/save/settings.cpp
  shell/services/debug_tools.cpp
  shell/services/vibration_manager.cpp
  tests/publisher_sdk/analytics_http_test.cpp
  tests/shell/widgets/drag_reentrancy_test.cpp
  tests/shell/widgets/emoji_timer_test.cpp
  tests/minigames/serving/chef/products_test.cpp
)
list(TRANSFORM TABLEWISE_UNITY_SKIP PREPEND "${CMAKE_SOURCE_DIR}/")
set_source_files_properties(${TABLEWISE_UNITY_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
