# Quick start: `make demo` installs what is missing, builds the driver and queries the local
# Divero service with isql; `make test` builds and runs every test.
#
# Two build folders: BUILD_DIR (Debug, every test) for development, and RELEASE_BUILD_DIR
# (-O2 -DNDEBUG, see CMakeLists.txt), the library that make install installs, make demo runs,
# make bench measures and make test runs the integration tests on.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
TSAN_BUILD_DIR ?= build-tsan
RELEASE_BUILD_DIR ?= build-release
# Rows per fetch case, rows of the memory case, rounds over the cases, and the parts (make bench);
# `make bench BENCH_ROWS=100000 BENCH_MEMORY_ROWS=1000000` is a quick run.
BENCH_ROWS ?= 1000000
BENCH_MEMORY_ROWS ?= 10000000
BENCH_ROUNDS ?= 3
BENCH_CASES ?= floor,connect,first,divero,memory,peer,pyodbc,threads,instructions
# A second build of the library that the threads case also measures, side by side (none when empty).
BENCH_COMPARE_LIB ?=
# Seconds per fuzz target, and the targets (all when empty).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
# The handle fuzzer's run (make fuzz-handles): seconds, threads, a seed to repeat (random when empty),
# and the build folder whose test program it runs.
FUZZ_HANDLES_SECONDS ?= 1800
FUZZ_HANDLES_THREADS ?= 8
FUZZ_HANDLES_SEED ?=
# Both runs, each FUZZ_HANDLES_SECONDS, when empty; 1 only the one with asynchronous runs, 0 only the other.
FUZZ_HANDLES_ASYNC ?=
# Rules reported as known (and what leaves out a known hang): see HandleFuzzTest.cpp.
FUZZ_HANDLES_KNOWN ?= none
FUZZ_HANDLES_BUILD_DIR ?= $(BUILD_DIR)
CLANG_FLAGS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
JOBS ?= $(shell nproc)
# make install puts the driver in $(DESTDIR)$(PREFIX)/lib/divero, and the list of what it put in
# INSTALL_MANIFEST, which make uninstall reads. The tests give one of their own.
PREFIX ?= /usr/local
DESTDIR ?=
INSTALL_MANIFEST ?= $(RELEASE_BUILD_DIR)/install_manifest.txt
CMAKE_FLAGS ?=

# A newer botocore and moto_server (which cross-checks the suite's own AWS peer) live in the
# machine's pyenv Python where there is one; put it first so CMake and the tests find the same
# Python. Elsewhere Debian's /usr/bin/python3 serves, and pipx puts moto_server in ~/.local/bin.
PYENV_SHIMS := $(wildcard $(HOME)/.pyenv/shims)
ifneq ($(PYENV_SHIMS),)
export PATH := $(PYENV_SHIMS):$(PATH)
endif
LOCAL_BIN := $(wildcard $(HOME)/.local/bin)
ifneq ($(LOCAL_BIN),)
export PATH := $(PATH):$(LOCAL_BIN)
endif

# The optimised driver alone, registered in ini files under build-release/demo, queried by isql.
demo: library
	bash scripts/demo.sh $(RELEASE_BUILD_DIR)

# The demo's local service left running, with the DSN rewritten for its ports; demo-stop ends it.
demo-service: library
	bash scripts/demo.sh --service $(RELEASE_BUILD_DIR)

demo-stop:
	bash scripts/demo.sh --stop $(RELEASE_BUILD_DIR)

.PHONY: demo demo-service demo-stop library install uninstall test test-asan test-tsan fuzz fuzz-handles bench build \
	configure configure-release deps clean

# What make install needs and no more: the optimised library (and cacerts.pem, taken at configure).
# Run it as yourself before `sudo make install`, so that the build folder stays yours.
library: configure-release
	cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS) --target diveroodbc

# The library, stripped, with what it finds beside itself: cacerts.pem, en-US/ and
# orlek.diveroodbc.ini. Builds only the library, and nothing when it is up to date. A component
# install writes its manifest under a name of its own, moved to INSTALL_MANIFEST afterwards: with
# another INSTALL_MANIFEST, the build folder's install_manifest.txt (root's, after a sudo make
# install) is never written. A leftover of an install that stopped halfway goes first, as
# cmake could not write over it if it is root's.
install: library
	rm -f $(RELEASE_BUILD_DIR)/install_manifest_driver.txt
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD_DIR) --prefix "$(PREFIX)" --strip --component driver
	mv -f $(RELEASE_BUILD_DIR)/install_manifest_driver.txt "$(INSTALL_MANIFEST)"

# Removes what the last make install put, as its manifest lists it (give the same DESTDIR and
# INSTALL_MANIFEST), and the driver's folders it leaves empty. Registration is odbcinst's:
# odbcinst -u -d -n Divero.
uninstall:
	cmake -DMANIFEST="$(INSTALL_MANIFEST)" -DDESTDIR="$(DESTDIR)" -P cmake/DiveroUninstall.cmake

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

# Configured once, with its tests (a folder that an earlier make bench configured without them is
# configured again); never again after that, so that `sudo make install` writes nothing in it but
# the install manifest.
configure-release: deps
	@grep -qs '^DIVERO_TESTS:BOOL=ON' $(RELEASE_BUILD_DIR)/CMakeCache.txt || \
		cmake -S . -B $(RELEASE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIVERO_TESTS=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Every test on the Debug build, then the integration tests again on the library make install
# installs, but for the two-thread call pairs, which the Debug pass runs with the lock-order check
# on; both run whatever the first gives. Ends with one line on the tests that could not run for want
# of moto_server, if any, and then the names of the tests that failed in either pass, last, where a
# log that keeps only its tail still shows them.
test: build configure-release
	cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS) --target integration-tests
	status=0; failed=; \
	(cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300 --output-junit ctest-junit.xml) || { status=1; failed="$(BUILD_DIR)"; }; \
	(cd $(RELEASE_BUILD_DIR) && ctest -L integration -E '^test_integration_Pairs' --output-on-failure -j $(JOBS) --timeout 300 --output-junit ctest-junit.xml) || { status=1; failed="$$failed $(RELEASE_BUILD_DIR)"; }; \
	(cd $(BUILD_DIR) && python3 $(CURDIR)/scripts/skipped-peers.py ctest-junit.xml); \
	for dir in $$failed; do python3 $(CURDIR)/scripts/failed-tests.py $$dir/ctest-junit.xml; done; \
	for dir in $$failed; do \
		echo "make test: failed in $$dir:"; sed 's/^[0-9]*:/  /' $$dir/Testing/Temporary/LastTestsFailed.log 2>/dev/null; \
	done; exit $$status

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIVERO_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The tests labelled tsan (work on several threads) under ThreadSanitizer, built with clang.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIVERO_TSAN=ON $(CLANG_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	cd $(TSAN_BUILD_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		ctest -L tsan --output-on-failure -j $(JOBS) --timeout 600

# Every parser's libFuzzer target for FUZZ_SECONDS each, under ASan and UBSan.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIVERO_FUZZ=ON $(CLANG_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz-targets
	bash scripts/run-fuzz.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The handle fuzzer of `make test` (random calls of every kind from several threads on shared handles,
# each bounded; it prints its seed, figures and findings) for FUZZ_HANDLES_SECONDS on the Debug build;
# FUZZ_HANDLES_SEED=<seed> repeats each thread's choices (the head of
# tests/integration/HandleFuzz/HandleFuzzTest.cpp lists the switches that narrow a run down to a
# finding, such as FUZZ_HANDLES_ACTIONS; FUZZ_HANDLES_ASYNC=1 makes only the run with asynchronous runs). Under the sanitizers, on a build folder that
# make test-tsan or make test-asan configured: `make fuzz-handles FUZZ_HANDLES_BUILD_DIR=build-tsan` (it
# runs with TSAN_OPTIONS=halt_on_error=1) or `FUZZ_HANDLES_BUILD_DIR=build-asan`. On two CPUs:
# `taskset -c 0,1 make fuzz-handles`.
fuzz-handles: configure
	cmake --build $(FUZZ_HANDLES_BUILD_DIR) -j $(JOBS) --target test_integration_HandleFuzz_direct
	cd $(FUZZ_HANDLES_BUILD_DIR)/tests/integration && LANG=C.UTF-8 LC_ALL=C.UTF-8 \
		TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 $(TSAN_OPTIONS)" \
		FUZZ_HANDLES_SECONDS=$(FUZZ_HANDLES_SECONDS) FUZZ_HANDLES_THREADS=$(FUZZ_HANDLES_THREADS) \
		FUZZ_HANDLES_SEED=$(FUZZ_HANDLES_SEED) FUZZ_HANDLES_ASYNC=$(FUZZ_HANDLES_ASYNC) \
		FUZZ_HANDLES_KNOWN=$(FUZZ_HANDLES_KNOWN) \
		./test_integration_HandleFuzz_direct

# The fetch benchmark on the library make install installs: the table, the targets met or missed,
# $(RELEASE_BUILD_DIR)/bench/results.csv and results.png.
bench: configure-release
	@bash scripts/install-deps.sh --bench
	cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS) --target diveroodbc fetch_bench fetch_floor threads_bench
	python3 bench/run_bench.py --build-dir $(RELEASE_BUILD_DIR) --source-dir $(CURDIR) --out $(abspath $(RELEASE_BUILD_DIR))/bench \
		--rows $(BENCH_ROWS) --memory-rows $(BENCH_MEMORY_ROWS) --rounds $(BENCH_ROUNDS) --cases $(BENCH_CASES) \
		$(if $(BENCH_COMPARE_LIB),--compare-lib $(abspath $(BENCH_COMPARE_LIB)))

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR) $(TSAN_BUILD_DIR) $(RELEASE_BUILD_DIR)
