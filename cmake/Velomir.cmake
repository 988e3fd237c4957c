# A library made of every source file in one folder; folders stay self-contained so that each
# subsystem builds and tests on its own.
function(velomir_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest executable per test folder, registered with CTest.
function(velomir_test target dir)
  # GL_DRIVER: the tests load the system's GL driver (Mesa), whose allocations LeakSanitizer cannot
  # attribute once the driver is unloaded at exit; leak checking is off for them alone.
  # SERIAL: the tests measure real time and must not share the machine with other tests.
  cmake_parse_arguments(ARG "GL_DRIVER;SERIAL" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} velomir_testsupport GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    VELOMIR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data"
    VELOMIR_SOURCE_ASSETS="${VELOMIR_SOURCE_ASSETS}"
    VELOMIR_GENERATED_ASSETS="${VELOMIR_GENERATED_ASSETS}")
  # Tests read the synthesised clips from the build tree.
  if(TARGET velomir_content_generated)
    add_dependencies(${target} velomir_content_generated)
  endif()
  # SDL's drivers for tests (no display, no sound card) are chosen in tests/support.
  if(ARG_GL_DRIVER)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  elseif(ARG_SERIAL)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
  endif()
endfunction()
