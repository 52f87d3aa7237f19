# The trails' atlas: the title characters' trail band, direction arrows, death mark and particle
# pictures drawn into resIOS/gfx/trails/trails.png, cut by resIOS/gfx/trails/trails.xml.
add_executable(trails_atlas ${CMAKE_CURRENT_LIST_DIR}/TrailsAtlas.cpp)
target_compile_options(trails_atlas PRIVATE ${KESTO_WARNINGS})
target_link_libraries(trails_atlas PRIVATE lodepng::lodepng)

set(_trails_stamp ${CMAKE_CURRENT_BINARY_DIR}/trails_atlas.stamp)
add_custom_command(OUTPUT ${_trails_stamp}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:trails_atlas> ${KESTO_RESOURCE_ROOT}/gfx/trails/trails.png ${_trails_stamp}
  DEPENDS trails_atlas
  COMMENT "Drawing the trails atlas into the resource tree" VERBATIM)
add_custom_target(trails_atlas_picture ALL DEPENDS ${_trails_stamp})
