# Precompiled headers: two, made once per build folder and reused by every target whose
# compile flags match: one of Qt Core and the standard library for the headless
# libraries, programs and tests, one with Qt Widgets added for the widget layers and
# what links them. GCC only (clang's fuzzing build checks the command-line macros of a
# precompiled header strictly, and its targets differ in them).
option(DREVAN_PCH "Use precompiled headers (GCC)" ON)

# ccache caches the compiles that use a precompiled header only with these settings; a
# ccache launcher given on the command line gets them.
if(DREVAN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache"
   AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "SLOPPINESS")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# After every target is made: each of the project's C++ targets that reaches Qt gets the
# precompiled header of Qt Widgets if it reaches Widgets, else the one of Qt Core.
function(drevan_apply_pch)
  if(NOT DREVAN_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/cmake/pch)
  add_library(drevan_pch_core STATIC ${dir}/empty.cpp)
  target_link_libraries(drevan_pch_core PRIVATE drevan_options Qt6::Core)
  target_precompile_headers(drevan_pch_core PRIVATE ${dir}/core.h)
  add_library(drevan_pch_gui STATIC ${dir}/empty.cpp)
  target_link_libraries(drevan_pch_gui PRIVATE drevan_options Qt6::Widgets)
  target_precompile_headers(drevan_pch_gui PRIVATE ${dir}/gui.h)
  set_target_properties(drevan_pch_core drevan_pch_gui PROPERTIES AUTOMOC OFF)

  drevan_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^drevan_pch_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.cpp(;|$)")
      continue()
    endif()
    # A precompiled header holds the macros of the command line it was made with: only a
    # target whose command line defines them all (QT_WIDGETS_LIB for the widget one) may
    # use it.
    drevan_qt_modules(${target} modules)
    if(modules MATCHES "Qt6::Widgets")
      target_precompile_headers(${target} REUSE_FROM drevan_pch_gui)
    elseif(modules MATCHES "Qt6::")
      target_precompile_headers(${target} REUSE_FROM drevan_pch_core)
    endif()
  endforeach()
endfunction()
