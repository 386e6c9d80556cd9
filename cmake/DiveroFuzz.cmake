# Reliability builds: libFuzzer targets of the parsers of untrusted text, their
# replay as ordinary tests, and the ThreadSanitizer build of the threaded tests.
#
#   DIVERO_FUZZ  (clang): coverage-instrumented layers under AddressSanitizer and
#                UndefinedBehaviorSanitizer; builds only the libFuzzer programs
#                (target "fuzz-targets"), run by scripts/run-fuzz.sh.
#   DIVERO_TSAN  (clang): everything under ThreadSanitizer; `ctest -L tsan`.
# In every other build each fuzz harness is linked with a replay main and run
# over its seeds and regression inputs as the CTest test fuzz.<name> (label fuzz).

option(DIVERO_FUZZ "Build the libFuzzer targets (clang) instead of the tests" OFF)
option(DIVERO_TSAN "Build everything with ThreadSanitizer (clang)" OFF)

if(DIVERO_FUZZ AND DIVERO_TSAN)
  message(FATAL_ERROR "DIVERO_FUZZ and DIVERO_TSAN are separate builds")
endif()
if((DIVERO_FUZZ OR DIVERO_TSAN) AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DIVERO_FUZZ and DIVERO_TSAN need clang (-DCMAKE_CXX_COMPILER=clang++)")
endif()

if(DIVERO_FUZZ)
  # Recoverable UBSan checks: the runner sets halt_on_error, so that its
  # suppression file can name the one known report of a system header.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()
if(DIVERO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=thread)
endif()

# Test programs whose tests run work on several threads, by discovered test
# name (<program>.<Suite>.<Test>): they also carry the label tsan.
set(DIVERO_TSAN_TEST_PATTERNS
  "^test_Support_Threading\\."
  "^test_Stress\\."
  "^test_Support_Converters\\.WideStringConverterTest\\.PooledConvertersServeManyThreads$"
  "^test_Support_Numbers\\.DecimalTextToDouble\\.ThreadsConvertAtOnce$"
  "^test_Support_Platform\\.FileHandlerTest\\.LinesFromManyThreadsStayWhole$"
  "^test_Support_Values\\.SharedObjects\\.CountingIsSafeAcrossThreads$"
  "^test_AwsCore_Utils\\.DefaultExecutor\\."
  "^test_DSI_Startup\\.StartupTest\\."
  "^test_DSI_Logging\\.DSIFileLoggerTest\\.TheLevelMayChangeWhileOtherThreadsLog$"
  "^test_ServiceClients_Model\\.DiveroQueuedCalls\\."
  "^test_ServiceClients_Service\\..*(Callable|Async|Queued)"
  "^test_integration_Interface_direct\\.DirectLoadConcurrencyTest\\."
  "^test_integration_Step_direct\\."
  "^test_integration_Step_unixODBC\\.StepHostTest\\.AThreadHeldInside"
  "^test_integration_Step_iODBC\\.StepHostTest\\.AThreadHeldInside"
  "^test_Tools_Step\\."
  "^test_integration_Service_unixODBC\\.AsyncServiceTest\\."
  "^test_integration_Service_iODBC\\.AsyncServiceTest\\."
  CACHE INTERNAL "")

# divero_label_tsan_tests(<program> <label> <properties-file>): appends to the
# program's post-discovery include file the label tsan for its threaded tests.
function(divero_label_tsan_tests name label extra)
  set(patterns "")
  foreach(p IN LISTS DIVERO_TSAN_TEST_PATTERNS)
    string(REGEX MATCH "^[^\\\\]*" head "${p}")
    string(REPLACE "^" "" program "${head}")
    if(program STREQUAL name)
      string(APPEND patterns "  if(\"\${t}\" MATCHES \"${p}\")\n"
        "    set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${label};tsan\")\n  endif()\n")
    endif()
  endforeach()
  if(patterns)
    string(REPLACE "\\" "\\\\" patterns "${patterns}")
    file(APPEND ${extra} "foreach(t IN LISTS ${name}_TESTS)\n${patterns}endforeach()\n")
  endif()
endfunction()

set(DIVERO_FUZZ_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz)

# divero_add_fuzz_target(<name> LAYERS <lib>...): tests/fuzz/<name>/ holds
# <name>Fuzz.cpp (LLVMFuzzerTestOneInput), seeds/, regressions/ and optionally
# <name>.dict.
function(divero_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "LAYERS;SOURCES" ${ARGN})
  set(dir ${DIVERO_FUZZ_DIR}/${name})
  set(target fuzz_${name})
  add_executable(${target} ${dir}/${name}Fuzz.cpp ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${DIVERO_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LAYERS})
  if(DIVERO_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # scripts/run-fuzz.sh finds the programs here by the folder names.
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    if(NOT TARGET fuzz-targets)
      add_custom_target(fuzz-targets)
    endif()
    add_dependencies(fuzz-targets ${target})
  else()
    target_sources(${target} PRIVATE ${DIVERO_FUZZ_DIR}/FuzzReplayMain.cpp)
    add_test(NAME fuzz.${name} COMMAND ${target} ${dir}/seeds ${dir}/regressions)
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "${DIVERO_TEST_ENVIRONMENT}")
  endif()
endfunction()
