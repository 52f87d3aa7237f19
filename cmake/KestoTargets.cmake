# Helpers shared by the project's libraries, tests and benchmarks.

set(KESTO_WARNINGS -Wall -Wextra)
# Warnings of the project's own code become errors only when asked (scripts/test and CI do):
# another compiler or build type may warn where this one does not, and a user's build must still succeed.
if(KESTO_WERROR)
  list(APPEND KESTO_WARNINGS -Werror)
endif()

# A static library made of every .cpp/.c below DIR (new files are picked up at build time).
function(kesto_library name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KESTO_WARNINGS})
endfunction()

# Environment for every test: software Vulkan, the null sound device, a private runtime dir.
set(KESTO_TEST_ENV
  "VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"
  "ALSOFT_DRIVERS=null"
  "GULPER_VALIDATION=1"
  "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
  "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "GULPER_SOURCE_ROOT=${CMAKE_SOURCE_DIR}"
  "GULPER_BINARY_ROOT=${CMAKE_BINARY_DIR}")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
