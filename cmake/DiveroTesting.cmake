# Test conventions: GoogleTest programs discovered by CTest, labelled unit or
# integration, run under LANG=C.UTF-8, with local services as CTest fixtures.

# Each ctest run keeps its services in a folder of its own below this one, named after the ctest
# process (see divero_add_service_fixture), so that two runs in one build folder never stop each
# other's services.
set(DIVERO_SERVICES_DIR ${PROJECT_BINARY_DIR}/services)
# Read by ctest itself before it starts any test: it puts the run's folder in its own environment,
# which every test, fixture and service it starts inherits. /proc/self is the ctest process here.
set(DIVERO_SERVICES_RUN_FILE ${PROJECT_BINARY_DIR}/DiveroServicesRun.cmake)
file(WRITE ${DIVERO_SERVICES_RUN_FILE}
  "file(READ_SYMLINK /proc/self divero_ctest_pid)\n"
  "set(ENV{DIVERO_SERVICES_DIR} \"${DIVERO_SERVICES_DIR}/ctest-\${divero_ctest_pid}\")\n")

# divero_use_services_run(): the tests of the current directory find the run's services.
function(divero_use_services_run)
  get_property(files DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  if(NOT DIVERO_SERVICES_RUN_FILE IN_LIST files)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${DIVERO_SERVICES_RUN_FILE})
  endif()
endfunction()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${DIVERO_SERVICES_RUN_FILE})

# Everything `ctest -L integration` runs, and nothing else: make test builds it in the optimised
# tree, whose unit tests it does not run.
add_custom_target(integration-tests)
set(DIVERO_TEST_ENVIRONMENT
  LANG=C.UTF-8
  LC_ALL=C.UTF-8
  DIVERO_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  DIVERO_BINARY_DIR=${PROJECT_BINARY_DIR}
  DIVERO_MESSAGES_DIR=${PROJECT_SOURCE_DIR}/messages)

# divero_add_gtest(<name> SOURCES <file>... [LABEL unit|integration]
#                  [FIXTURES <fixture>...] [LIBS <lib>...] [LAYERS <layer>...]
#                  [NO_LAYERS])
# NO_LAYERS: a program that reaches the driver only through a library it
# loads at run time links no layer.
function(divero_add_gtest name)
  cmake_parse_arguments(ARG "NO_LAYERS" "LABEL" "SOURCES;FIXTURES;LIBS;LAYERS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  divero_use_services_run()
  # A test of one layer links that layer and what it uses, so it builds while
  # the layers above are in progress; without LAYERS, a test links them all.
  if(NOT ARG_NO_LAYERS)
    divero_link_layers(${name} ${ARG_LAYERS})
    divero_link_service_fakes(${name} ${ARG_LAYERS})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # A value-parameterised test is named by its generator's name or its index, never by the
  # printed value: the bytes of a struct's pointers change from build to build, and a name must
  # stay the same for `ctest -R` to run that case again.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    TEST_LIST ${name}_TESTS
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    NO_PRETTY_VALUES
    PROPERTIES LABELS ${ARG_LABEL})
  if(ARG_LABEL STREQUAL "integration")
    add_dependencies(integration-tests ${name})
  endif()
  # The discovery script flattens list-valued properties, so the environment
  # and fixtures are set on the discovered tests by an include file of our own,
  # read after the discovery's.
  set(extra ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${extra}
    "foreach(t IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${DIVERO_TEST_ENVIRONMENT}\")\n")
  if(ARG_FIXTURES)
    file(APPEND ${extra}
      "  set_tests_properties(\"\${t}\" PROPERTIES FIXTURES_REQUIRED \"${ARG_FIXTURES}\")\n")
  endif()
  file(APPEND ${extra} "endforeach()\n")
  divero_label_tsan_tests(${name} ${ARG_LABEL} ${extra})
  divero_suppress_library_leaks(${name} ${extra})
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${extra})
endfunction()

# divero_link_service_fakes(<target> [<layer>...]): the local service's helpers of
# tests/fakes/ServiceClients for a program whose layers (all when none are given)
# reach the service clients.
function(divero_link_service_fakes target)
  if(NOT TARGET DiveroTestServiceFakes)
    return()
  endif()
  set(layers ${ARGN})
  if(NOT layers)
    get_property(layers GLOBAL PROPERTY DIVERO_LAYERS)
  endif()
  divero_layers_below(reached ${layers})
  if(DiveroServiceClients IN_LIST reached)
    target_link_libraries(${target} PRIVATE DiveroTestServiceFakes)
  endif()
endfunction()

# divero_layer_of_test_folder(<out var> <folder below tests/>): the layer whose
# folder the test folder mirrors (tests/DSI/Catalog tests DiveroDSI), or none.
function(divero_layer_of_test_folder out rel)
  string(REGEX REPLACE "/.*" "" top "${rel}")
  set(${out} "" PARENT_SCOPE)
  get_property(layers GLOBAL PROPERTY DIVERO_LAYERS)
  foreach(layer IN LISTS layers)
    get_property(dirs GLOBAL PROPERTY DIVERO_LAYER_${layer}_DIRS)
    if(top IN_LIST dirs)
      set(${out} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# divero_add_test_folders(<root>): one test program per folder holding *.cpp.
# Folders below tests/integration are labelled integration, the rest unit.
# A folder with a CMakeLists.txt of its own is added with add_subdirectory.
function(divero_add_test_folders root)
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${root}/*.cpp)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  set(custom_dirs "")
  foreach(list_file IN LISTS own_lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    list(APPEND custom_dirs ${dir})
    add_subdirectory(${dir})
  endforeach()
  set(dirs "")
  foreach(src IN LISTS all_sources)
    get_filename_component(dir ${src} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    file(RELATIVE_PATH rel ${root} ${dir})
    if(rel MATCHES "^(fakes|services)(/|$)")
      continue()
    endif()
    set(skip FALSE)
    foreach(custom IN LISTS custom_dirs)
      string(FIND "${dir}/" "${custom}/" at)
      if(at EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    string(REPLACE "/" "_" target "test_${rel}")
    set(label unit)
    if(rel MATCHES "^integration(/|$)")
      set(label integration)
    endif()
    set(fixtures "")
    if(EXISTS ${dir}/fixtures.txt)
      file(STRINGS ${dir}/fixtures.txt fixtures)
    endif()
    divero_layer_of_test_folder(layers ${rel})
    divero_add_gtest(${target} SOURCES ${sources} LABEL ${label} FIXTURES ${fixtures} LAYERS ${layers})
  endforeach()
endfunction()

# divero_add_service_fixture(<fixture> [OPTIONAL] COMMAND <cmd>...)
# Starts a local service before the tests that require <fixture> and stops it
# after them. The command may contain "{port}" (a free loopback port is chosen
# and the service is ready once it accepts connections) or "{dir}" (the
# service writes "ports.json" there when it is ready). Tests find the state
# folder as $DIVERO_SERVICES_DIR/<fixture>, where DIVERO_SERVICES_DIR is the
# ctest run's own folder. OPTIONAL: a program that is not installed makes the
# start report itself skipped, and the tests find no ports.json.
function(divero_add_service_fixture fixture)
  cmake_parse_arguments(ARG "OPTIONAL" "TIMEOUT" "COMMAND" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  set(ctl ${PROJECT_SOURCE_DIR}/tests/services/servicectl.py)
  divero_use_services_run()
  set(optional "")
  if(ARG_OPTIONAL)
    set(optional --skip-if-missing)
  endif()
  add_test(NAME fixture.${fixture}.start
    COMMAND ${Python3_EXECUTABLE} ${ctl} start --fixture ${fixture} --timeout ${ARG_TIMEOUT} ${optional} -- ${ARG_COMMAND})
  add_test(NAME fixture.${fixture}.stop
    COMMAND ${Python3_EXECUTABLE} ${ctl} stop --fixture ${fixture})
  set_tests_properties(fixture.${fixture}.start PROPERTIES
    FIXTURES_SETUP ${fixture} LABELS "unit;integration" ENVIRONMENT "${DIVERO_TEST_ENVIRONMENT}"
    SKIP_RETURN_CODE 77)
  set_tests_properties(fixture.${fixture}.stop PROPERTIES
    FIXTURES_CLEANUP ${fixture} LABELS "unit;integration" ENVIRONMENT "${DIVERO_TEST_ENVIRONMENT}")
endfunction()

# divero_add_python_test(<name> SCRIPT <file> [LABEL ...] [FIXTURES ...])
function(divero_add_python_test name)
  cmake_parse_arguments(ARG "" "SCRIPT;LABEL" "FIXTURES;ARGS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${ARG_SCRIPT} ${ARG_ARGS})
  divero_use_services_run()
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${DIVERO_TEST_ENVIRONMENT}")
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
