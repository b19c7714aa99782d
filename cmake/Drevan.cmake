# Shared build settings and small helpers for every target of the project.

add_library(drevan_options INTERFACE)
target_compile_options(drevan_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(drevan_options INTERFACE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
if(DREVAN_WERROR)
  target_compile_options(drevan_options INTERFACE -Werror)
endif()
# The fuzzing build instruments all of the project's code for coverage, so that a
# fuzzer sees into the libraries it links.
if(DREVAN_FUZZ)
  target_compile_options(drevan_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                  -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  target_link_options(drevan_options INTERFACE -fsanitize=address,undefined)
endif()
if(DREVAN_SANITIZE)
  target_compile_options(drevan_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(drevan_options INTERFACE -fsanitize=address,undefined)
endif()

# drevan_library(<name> SOURCES ... LIBS ...): a static library of one subsystem folder.
function(drevan_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC drevan_options ${ARG_LIBS})
endfunction()

# drevan_test(<name> SOURCES ... LIBS ...): a QtTest executable registered with CTest.
# Every test runs headless and in a private home, so that it never reads or writes
# the user's own settings, registry stand-in or phone book.
function(drevan_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE drevan_options Qt6::Test drevan_test_support ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE DREVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # A skipped test function fails the test: whatever it needs is installed by
  # scripts/deps.sh test or forced another way, so a skip hides a fault.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} FAIL_REGULAR_EXPRESSION "SKIP   : "
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/run;DREVAN_REGISTRY_MACHINE=${home}/machine-registry.ini;DREVAN_TEST_HOME=${home}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# drevan_require_targets(<what> <target>...): stops the configuration when a test folder
# needs a program that is not part of this build (left out by DREVAN_ONLY), so that
# its tests are never dropped without a word.
function(drevan_require_targets what)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${what} need ${target}, which this configuration leaves out "
                          "(add its folder to DREVAN_ONLY, or leave DREVAN_ONLY empty)")
    endif()
  endforeach()
endfunction()

# drevan_wanted(<folder name> <out var>): whether DREVAN_ONLY lets this folder in.
function(drevan_wanted name out)
  if(NOT DREVAN_ONLY OR name IN_LIST DREVAN_ONLY)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
