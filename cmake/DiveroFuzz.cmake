# Reliability builds: libFuzzer targets of the parsers of untrusted text, their
# replay as ordinary tests, and the ThreadSanitizer build of the threaded tests.
#
#   DIVERO_FUZZ  (clang): coverage-instrumented layers under AddressSanitizer and
#                UndefinedBehaviorSanitizer; builds only the libFuzzer programs
#                (target "fuzz-targets"), run by scripts/run-fuzz.sh.
#   DIVERO_TSAN  (clang): everything under ThreadSanitizer; `ctest -L tsan`.
# In every other build each fuzz harness is linked with a replay main and run
# over its seeds and regression inputs as the CTest test fuzz.<name> (label fuzz).
# Under DIVERO_SANITIZE (the ASan build) this file also sets up the tests whose
# programs are not instrumented, and the exact leak suppressions of system
# libraries (cmake/sanitizers).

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
  "^test_Divero_Unit\\.AOStreamLinesTest\\..*Threads"
  "^test_Divero_Service\\.AOQueryExecutorService\\..*(Stream|Thread)"
  "^test_Divero_Service\\.AOClientQuery\\..*(Cancel|Stop|Mark)"
  "^test_Divero_Service\\..*AOQueryTimeout"
  "^test_Divero_Service\\.AOGlueCatalog\\..*Cancel"
  "^test_ServiceClients_Service\\..*(Callable|Async|Queued)"
  "^test_integration_Interface_direct\\.DirectLoadConcurrencyTest\\."
  "^test_integration_Interface_direct\\.QueryTimeoutWaitRaceTest\\."
  "^test_integration_Service_unixODBC\\.ForkedChildServiceTest\\."
  "^test_integration_Service_iODBC\\.ForkedChildServiceTest\\."
  "^test_integration_Interface_direct\\.AsyncPendingRaceTest\\."
  "^test_integration_Interface_direct\\.AsyncPendingCallsTest\\."
  "^test_integration_Interface_unixODBC\\.AsyncPendingCallsTest\\."
  "^test_integration_Interface_iODBC\\.AsyncPendingCallsTest\\."
  "^test_ODBC_unixODBC\\.HandleMapConcurrencyTest\\."
  "^test_integration_Interface_direct\\.HandleLifetimeTest\\."
  "^test_integration_Interface_unixODBC\\.HandleLifetimeTest\\."
  "^test_integration_Interface_iODBC\\.HandleLifetimeTest\\."
  "^test_integration_Interface_direct\\.SideThreadRecordsTest\\.EveryError"
  "^test_integration_Interface_unixODBC\\.SideThreadRecordsTest\\.EveryError"
  "^test_integration_Interface_iODBC\\.SideThreadRecordsTest\\.EveryError"
  "^test_integration_Interface_direct\\..*(CopyDuringRunTest|TeardownPlanInterfaceTest|DescriptorOfAnAsynchronousRunTest|SharedDescriptorFreeTest|SharedDescriptorTeardownTest|DetachedDescriptorTeardownTest)\\."
  "^test_integration_Interface_unixODBC\\..*(CopyDuringRunTest|TeardownPlanInterfaceTest|DescriptorOfAnAsynchronousRunTest|SharedDescriptorFreeTest|SharedDescriptorTeardownTest|DetachedDescriptorTeardownTest)\\."
  "^test_integration_Interface_iODBC\\..*(CopyDuringRunTest|TeardownPlanInterfaceTest|DescriptorOfAnAsynchronousRunTest|SharedDescriptorFreeTest|SharedDescriptorTeardownTest|DetachedDescriptorTeardownTest)\\."
  "^test_integration_Step_direct\\."
  "^test_integration_Step_unixODBC\\.StepHostTest\\.AThreadHeldInside"
  "^test_integration_Step_iODBC\\.StepHostTest\\.AThreadHeldInside"
  "^test_integration_Interface_direct\\.WaitingTurnConcurrencyTest\\."
  "^test_integration_Interface_unixODBC\\.WaitingTurnConcurrencyTest\\."
  "^test_integration_Interface_iODBC\\.WaitingTurnConcurrencyTest\\."
  "^test_integration_Step_unixODBC\\.WaitingCallServedNextTest\\."
  "^test_integration_Step_iODBC\\.WaitingCallServedNextTest\\."
  "^test_integration_Step_unixODBC\\.ConnectionRecordsStepTest\\."
  "^test_integration_Step_iODBC\\.ConnectionRecordsStepTest\\."
  "^test_integration_Step_unixODBC\\..*AllocationDuringTeardownTest\\."
  "^test_integration_Step_iODBC\\..*AllocationDuringTeardownTest\\."
  "^test_integration_Step_unixODBC\\..*RunStartDuringTeardownStepTest\\."
  "^test_integration_Step_iODBC\\..*RunStartDuringTeardownStepTest\\."
  "^test_integration_Step_unixODBC\\..*StatementFreedDuringTeardownStepTest\\."
  "^test_integration_Step_iODBC\\..*StatementFreedDuringTeardownStepTest\\."
  "^test_integration_Step_unixODBC\\..*(SharedDescriptorWaitStepTest|OtherStatementTeardownStepTest)\\."
  "^test_integration_Step_iODBC\\..*(SharedDescriptorWaitStepTest|OtherStatementTeardownStepTest)\\."
  "^test_Tools_Step\\."
  "^test_integration_Service_unixODBC\\.AsyncServiceTest\\."
  "^test_integration_Service_iODBC\\.AsyncServiceTest\\."
  "^test_integration_Service_unixODBC\\.WaitServiceTest\\."
  "^test_integration_Service_iODBC\\.WaitServiceTest\\."
  "^test_integration_Service_unixODBC\\.TeardownServiceTest\\."
  "^test_integration_Service_iODBC\\.TeardownServiceTest\\."
  "^test_integration_Service_unixODBC\\..*QueryTimeout"
  "^test_integration_Service_iODBC\\..*QueryTimeout"
  "^test_integration_Service_unixODBC\\..*CatalogCancelServiceTest\\."
  "^test_integration_Service_iODBC\\..*CatalogCancelServiceTest\\."
  "^test_integration_Service_unixODBC\\.SqlTextServiceTest\\.TenThousand"
  "^test_integration_Service_iODBC\\.SqlTextServiceTest\\.TenThousand"
  "^test_integration_Teardown_direct\\."
  "^test_integration_Teardown_unixODBC\\."
  "^test_integration_Interface_direct\\.DirectLoadTeardownRaceTest\\."
  "^test_integration_HandleFuzz_direct\\."
  "^test_integration_CancelAtEntry_direct\\."
  "^test_integration_CancelAtEntry_unixODBC\\."
  "^test_integration_CancelAtEntry_iODBC\\."
  "^test_integration_Step_unixODBC\\.CancelAtStartStepTest\\."
  "^test_integration_Step_iODBC\\.CancelAtStartStepTest\\."
  "^test_integration_Step_unixODBC\\..*OwedCancelStepTest\\."
  "^test_integration_Step_iODBC\\..*OwedCancelStepTest\\."
  "^test_integration_Interface_direct\\.TransactionLockOrderConcurrencyTest\\."
  "^test_integration_Interface_unixODBC\\.TransactionLockOrderConcurrencyTest\\."
  "^test_integration_Interface_iODBC\\.TransactionLockOrderConcurrencyTest\\."
  "^test_integration_Step_unixODBC\\.AttributeChangeConcurrencyTest\\."
  "^test_integration_Step_iODBC\\.AttributeChangeConcurrencyTest\\."
  "^test_integration_Interface_direct\\..*SharedArdFetchInterfaceTest\\."
  "^test_integration_Interface_unixODBC\\..*SharedArdFetchInterfaceTest\\."
  "^test_integration_Interface_iODBC\\..*SharedArdFetchInterfaceTest\\."
  "^test_integration_PairsFake_direct\\."
  "^test_integration_PairsFake_unixODBC\\."
  "^test_integration_PairsDivero_direct\\."
  "^test_integration_PairsDivero_unixODBC\\."
  "^test_AwsCore_Transport\\.GivingUp\\.TheContinueHandler"
  "^test_AwsCore_Transport\\.Transport\\.ClientsOnOneCaFileReadItOnce"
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

# Under DIVERO_SANITIZE the driver also runs inside programs built without the
# sanitizers (isql, iusql, Python, Perl, and the shell tools around them): the
# tests that start them preload the ASan runtime, so that a memory error of the
# driver fails them as anywhere else. Leaks are not checked there: those hosts
# keep memory at exit by design (some, like coreutils, then exit non-zero
# without a word, having closed stderr), and a suppression by host would match
# every driver allocation made under it anyway. The driver's leaks are checked
# by the instrumented in-process tests, through both driver managers and against
# the local Divero service.
set(DIVERO_SANITIZER_HOST_ENVIRONMENT "" CACHE INTERNAL "")
if(DIVERO_SANITIZE)
  # The C++ runtime too: a host that is not C++ loads it only with the driver,
  # after ASan has looked for the exception functions it intercepts.
  set(preloaded "")
  foreach(library libasan.so libstdc++.so.6)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
      message(FATAL_ERROR "DIVERO_SANITIZE: the compiler does not find ${library}")
    endif()
    list(APPEND preloaded ${path})
  endforeach()
  list(JOIN preloaded ":" preloaded)
  set(DIVERO_SANITIZER_HOST_ENVIRONMENT
    LD_PRELOAD=${preloaded}
    ASAN_OPTIONS=detect_leaks=0:suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/asan-hosts.supp
    CACHE INTERNAL "")
endif()

# divero_sanitize_host_tests(): the tests this directory added itself (not the
# discovered GoogleTest ones, which are instrumented programs) get the host
# environment above.
function(divero_sanitize_host_tests)
  if(NOT DIVERO_SANITIZE)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT ${DIVERO_SANITIZER_HOST_ENVIRONMENT})
  endforeach()
endfunction()

# Discovered tests whose only leak report comes from inside a system library:
# triples of program, test-name pattern (after "<program>.") and the library's
# suppression file.
set(DIVERO_LEAK_SUPPRESSED_TESTS
  test_integration_Interface_iODBC
  "(ConnectionInterfaceTest[.](AnsiAndWideDriverConnectGiveTheSameNonAsciiText|StringAttributesReadTheSameInBothForms|AMalformedConnectionStringNamesOnlyThePositionOfItsFault)|CatalogInterfaceTest[.]ANullCatalogBecomesTheCurrentCatalogUnlessNamesAreIdentifiers|FakeResultsWithoutCatalogsInterfaceTest[.]ANullCatalogReachesTheDataEngineAsNull)"
  lsan-iodbc.supp
  test_integration_Service_iODBC
  "(WaitServiceTest|QueryTimeoutServiceTest|Runs/QueryTimeoutOfEveryRun|PromisesServiceTest|Methods/CatalogCancelServiceTest|EncryptionOptionServiceTest|SqlTextServiceTest|TextSizeServiceTest)[.].+"
  lsan-iodbc.supp
  test_integration_NoStaticTlsRoom_iODBC
  "NoStaticTlsRoomServiceTest[.].+"
  lsan-iodbc.supp
  test_integration_Step_iODBC
  "(SharedDescriptorWaitStepTest|SharingOrNot/OtherStatementTeardownStepTest)[.].+"
  lsan-iodbc.supp
  CACHE INTERNAL "")

# divero_suppress_library_leaks(<program> <properties-file>): appends to the
# program's post-discovery include file the suppression of its named tests.
function(divero_suppress_library_leaks name extra)
  if(NOT DIVERO_SANITIZE)
    return()
  endif()
  set(entries ${DIVERO_LEAK_SUPPRESSED_TESTS})
  set(rules "")
  while(entries)
    list(POP_FRONT entries program pattern supp)
    if(program STREQUAL name)
      set(environment "${DIVERO_TEST_ENVIRONMENT};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/${supp}")
      string(APPEND rules "  if(\"\${t}\" MATCHES \"^${name}[.]${pattern}$\")\n"
        "    set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${environment}\")\n  endif()\n")
    endif()
  endwhile()
  if(rules)
    file(APPEND ${extra} "foreach(t IN LISTS ${name}_TESTS)\n${rules}endforeach()\n")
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
  # A harness above the data-store interface gets its data source as the tests do.
  divero_link_layers(${target} ${ARG_LAYERS})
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
