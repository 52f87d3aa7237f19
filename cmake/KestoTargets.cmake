# Helpers shared by the project's libraries, tests and benchmarks.
set(KESTO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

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
    set(_src ${KESTO_CMAKE_DIR}/empty.cpp)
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

# kesto_layer_libraries(<name> <dir> <group>... [BELOW <target>...])
# One static library per group of layers (folders below <dir>), lowest first; a group is one folder or
# several adjacent ones joined by "+" ("world+level"). The library of a group is named <name>_<first
# folder>; it links the libraries of the groups before it and the BELOW targets, nothing else. <name>
# becomes an interface library, the sum of them all. Every folder below <dir> that holds sources must
# be listed. The global property KESTO_LAYER_LIBRARIES lists every such library, lowest first.
#
# Linking a static library checks nothing by itself, so each group also gets a link check: a program
# that takes in every object of the group's library (whole archive) and links only the lower
# libraries. A call that climbs (a function declared low and defined in a higher group) leaves an
# undefined symbol, and the build fails on that program.
function(kesto_layer_libraries name dir)
  cmake_parse_arguments(_arg "" "" "BELOW" ${ARGN})
  set(_lower ${_arg_BELOW})
  set(_listed "")
  add_library(${name} INTERFACE)
  foreach(_group IN LISTS _arg_UNPARSED_ARGUMENTS)
    string(REPLACE "+" ";" _folders "${_group}")
    list(GET _folders 0 _first)
    set(_lib ${name}_${_first})
    set(_src "")
    foreach(_folder IN LISTS _folders)
      if(NOT IS_DIRECTORY ${dir}/${_folder})
        message(FATAL_ERROR "kesto_layer_libraries(${name}): ${dir}/${_folder} is not a folder")
      endif()
      file(GLOB_RECURSE _folder_src CONFIGURE_DEPENDS ${dir}/${_folder}/*.cpp ${dir}/${_folder}/*.c)
      list(APPEND _src ${_folder_src})
      list(APPEND _listed ${_folder})
    endforeach()
    if(NOT _src)
      set(_src ${KESTO_CMAKE_DIR}/empty.cpp)
    endif()
    add_library(${_lib} STATIC ${_src})
    target_include_directories(${_lib} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${_lib} PRIVATE ${KESTO_WARNINGS})
    target_link_libraries(${_lib} PUBLIC ${_lower})
    target_link_libraries(${name} INTERFACE ${_lib})
    kesto_link_check(${_lib})
    set_property(GLOBAL APPEND PROPERTY KESTO_LAYER_LIBRARIES ${_lib})
    list(PREPEND _lower ${_lib})
  endforeach()
  # Sources in a folder the list does not name would belong to no library.
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(_f IN LISTS _all)
    file(RELATIVE_PATH _rel ${dir} ${_f})
    string(REGEX REPLACE "/.*" "" _top "${_rel}")
    if(NOT _top IN_LIST _listed)
      message(FATAL_ERROR "kesto_layer_libraries(${name}): ${_f} lies in no listed layer")
    endif()
  endforeach()
endfunction()

# kesto_link_check(<library>): the program link_check_<library> takes in every object of the static
# <library> and links it against the library's own dependencies only; it fails to link when the
# library calls anything they do not define. Part of the default build.
function(kesto_link_check lib)
  add_executable(link_check_${lib} ${KESTO_CMAKE_DIR}/link_check.cpp)
  target_link_libraries(link_check_${lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  target_link_options(link_check_${lib} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-no-pie>)
endfunction()
