# Every third-party library comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Lua 5.2 EXACT REQUIRED)
add_library(kesto_lua INTERFACE)
target_include_directories(kesto_lua INTERFACE ${LUA_INCLUDE_DIR})
target_link_libraries(kesto_lua INTERFACE ${LUA_LIBRARIES})

pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
find_package(RapidJSON CONFIG REQUIRED)
add_library(kesto_rapidjson INTERFACE)
target_include_directories(kesto_rapidjson INTERFACE ${RAPIDJSON_INCLUDE_DIRS})

find_path(LODEPNG_INCLUDE_DIR lodepng.h REQUIRED)
find_library(LODEPNG_LIBRARY lodepng REQUIRED)
add_library(lodepng::lodepng UNKNOWN IMPORTED)
set_target_properties(lodepng::lodepng PROPERTIES IMPORTED_LOCATION ${LODEPNG_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${LODEPNG_INCLUDE_DIR})

pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
find_package(OpenAL REQUIRED)
find_path(CONCURRENTQUEUE_INCLUDE_DIR concurrentqueue/concurrentqueue.h REQUIRED)
add_library(kesto_concurrentqueue INTERFACE)
target_include_directories(kesto_concurrentqueue INTERFACE ${CONCURRENTQUEUE_INCLUDE_DIR})

find_package(Freetype REQUIRED)
find_package(harfbuzz CONFIG REQUIRED)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
find_package(CURL REQUIRED)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
# The desktop's notification service (optional: without it delivered notifications go to the log).
pkg_check_modules(LIBNOTIFY QUIET IMPORTED_TARGET libnotify)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_package(Vulkan REQUIRED COMPONENTS glslc)
find_package(SDL2 CONFIG REQUIRED)
find_package(spirv_cross_c_shared CONFIG REQUIRED)
# The SPIR-V validator (static libraries only), run on every shader before its reflection.
find_package(SPIRV-Tools CONFIG REQUIRED)

if(KESTO_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KESTO_BENCH)
  find_package(benchmark REQUIRED)
endif()
