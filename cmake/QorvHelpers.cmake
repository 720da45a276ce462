# add_unit_test(<source.cc> [LIBS <targets...>] [NAME <name>] [LABELS <labels...>])
# Builds one GoogleTest program from a single source file and registers its tests
# with CTest. The test name defaults to the source file's name without extension.
function(add_unit_test source)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "LIBS;LABELS;SOURCES" ${ARGN})
  get_filename_component(default_name ${source} NAME_WE)
  if(ARG_NAME)
    set(name ${ARG_NAME})
  else()
    set(name ${default_name})
  endif()
  add_executable(${name} ${source} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QORV_BUILD_DIR=${CMAKE_BINARY_DIR};QORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# qorv_export_library(<target>): a shared library whose exports are marked with
# QORV_EXPORT; everything else stays hidden.
function(qorv_shared_library target output_name)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name})
  target_compile_definitions(${target} PRIVATE QORV_BUILDING_${target})
endfunction()

# qorv_no_undefined(<shared library>): refuse unresolved symbols at link time, except
# in sanitizer builds, whose runtimes clang links into programs only.
function(qorv_no_undefined target)
  if(NOT QORV_SANITIZE AND NOT QORV_TSAN)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# qorv_sqlite3(<variable>): sets <variable> to what links SQLite (the pkg-config
# target when there is one, else the library file); found once per build.
function(qorv_sqlite3 variable)
  if(NOT TARGET qorv_sqlite3)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(QORV_SQLITE3 QUIET IMPORTED_TARGET GLOBAL sqlite3)
    endif()
    add_library(qorv_sqlite3 INTERFACE IMPORTED GLOBAL)
    if(TARGET PkgConfig::QORV_SQLITE3)
      target_link_libraries(qorv_sqlite3 INTERFACE PkgConfig::QORV_SQLITE3)
    else()
      find_library(QORV_SQLITE3_LIBRARY sqlite3 REQUIRED)
      target_link_libraries(qorv_sqlite3 INTERFACE ${QORV_SQLITE3_LIBRARY})
    endif()
  endif()
  set(${variable} qorv_sqlite3 PARENT_SCOPE)
endfunction()
