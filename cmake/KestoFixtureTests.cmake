# One CTest test per GoogleTest test suite (fixture) of a test program.
#
# Starting a sanitized test program costs far more than most of its cases, so a program runs once per
# fixture (--gtest_filter=Fixture.*) instead of once per case. A failure names the program and the
# fixture ("test_engine_files/FileMgr"), and the program's own output, shown on failure, lists the
# failed cases. The fixtures are listed when CTest starts and listed again only after the program was
# rebuilt, so a fixture added to a program needs no new configure.
#
# Included twice: by the build (kesto_add_fixture_tests, at configure time) and by CTest through the
# include file it generates (kesto_write_fixture_tests, at test time).

set(KESTO_FIXTURE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# kesto_add_fixture_tests(<target> [LABELS <label>...] [ENVIRONMENT <NAME=value>...])
function(kesto_add_fixture_tests target)
  cmake_parse_arguments(_arg "" "" "LABELS;ENVIRONMENT" ${ARGN})
  set(_base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(_tests_file ${_base}_fixtures.cmake)
  set(_include_file ${_base}_fixtures_include.cmake)
  string(CONCAT _content
    "set(_kesto_exe [==[$<TARGET_FILE:${target}>]==])\n"
    "set(_kesto_tests [==[${_tests_file}]==])\n"
    "if(EXISTS \"\${_kesto_exe}\")\n"
    "  if(NOT EXISTS \"\${_kesto_tests}\" OR NOT \"\${_kesto_tests}\" IS_NEWER_THAN \"\${_kesto_exe}\" OR\n"
    "     NOT \"\${_kesto_tests}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${KESTO_FIXTURE_TESTS_SCRIPT}]==])\n"
    "    kesto_write_fixture_tests([==[${target}]==] \"\${_kesto_exe}\" \"\${_kesto_tests}\"\n"
    "                              [==[${_arg_LABELS}]==] [==[${_arg_ENVIRONMENT}]==])\n"
    "  endif()\n"
    "  include(\"\${_kesto_tests}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${_include_file} CONTENT "${_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include_file})
endfunction()

# Lists the program's fixtures and writes one add_test per fixture into <output>. A program that
# cannot list its cases becomes one test that runs it whole, so that its failure shows.
function(kesto_write_fixture_tests name exe output labels environment)
  execute_process(COMMAND env ${environment} ${exe} --gtest_list_tests
                  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _status TIMEOUT 120)
  set(_command "[==[${exe}]==]")
  set(_properties " ENVIRONMENT [==[${environment}]==]")
  if(labels)
    string(APPEND _properties " LABELS [==[${labels}]==]")
  endif()

  set(_script "")
  if(NOT _status EQUAL 0)
    message(WARNING "${name} could not list its tests (${_status}); it runs as one test\n${_errors}")
    string(APPEND _script "add_test([==[${name}]==] ${_command})\n")
    string(APPEND _script "set_tests_properties([==[${name}]==] PROPERTIES${_properties})\n")
  else()
    # Suite lines start in the first column and end with a dot, before an optional type comment
    # ("Typed/0.  # TypeParam = int"); case lines are indented.
    string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\.[^\n]*" _lines "${_listing}")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^\n" "" _line "${_line}")
      if(NOT _line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( *#.*)?$")
        continue()
      endif()
      set(_suite ${CMAKE_MATCH_1})
      string(APPEND _script "add_test([==[${name}/${_suite}]==] ${_command} [==[--gtest_filter=${_suite}.*]==])\n")
      string(APPEND _script "set_tests_properties([==[${name}/${_suite}]==] PROPERTIES${_properties})\n")
    endforeach()
  endif()
  file(WRITE ${output} "${_script}")
endfunction()
