# Vigilor console: the commands. `make demo` runs the console on a demo site, `make test` checks
# the formatting, builds with the sanitizers and runs every test, then compiles the Release build;
# `make lint` runs clang-tidy (LINT_BASE=<commit>: only what changed since it); `make coverage`
# reports line and branch coverage of the tests per file.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# Tests run side by side beyond the cores: many of them wait most of the time (for a follower's
# poll, a terminal's screen, a server) and would hold a core's share of the run idle.
CTEST_JOBS ?= $(shell echo $$(( 2 * $(JOBS) + 1 )))
CMAKE_GEN := -G Ninja

.PHONY: all deps build test test-unit fuzz fuzz-smoke demo install uninstall deb bench \
  format format-check lint coverage clean screens

all: build

# Every target's Debian packages; each target below checks only its own (scripts/deps.sh).
deps:
	@scripts/deps.sh

build:
	@scripts/deps.sh build
	@cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVIGILOR_TESTS=OFF \
	  -DVIGILOR_BENCH=OFF >/dev/null
	@cmake --build build/release -j $(JOBS) --target vigilor vigilor-report vigilor_help tools_all
	@# install unlinks the old file and writes a new one instead of writing into it, so a console
	@# started from build/ keeps running its copy instead of failing the build with "Text file busy".
	@install -m 0755 build/release/shell/vigilor build/vigilor
	@install -m 0755 build/release/cli/vigilor-report build/vigilor-report
	@install -m 0644 build/release/tools/VIGILOR.HLP build/VIGILOR.HLP

# The sanitizer tree of make test and make screens: clang, the tests, and the fuzz targets built
# from the same libraries (one compile of everything instead of a second tree for the fuzzers).
# A tree an earlier version configured for another compiler is made again from nothing: CMake
# would otherwise configure it once more with the old compiler before it notices the change.
ASAN_CONFIGURE := { [ ! -f build/asan/CMakeCache.txt ] || \
  grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$$' build/asan/CMakeCache.txt || rm -rf build/asan; } && \
  cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVIGILOR_SANITIZE=ON \
  -DVIGILOR_FUZZ_TARGETS=ON -DVIGILOR_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

test: format-check
	@scripts/deps.sh test
	@$(ASAN_CONFIGURE) >/dev/null
	@cmake --build build/asan -j $(JOBS)
	@cd build/asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(CTEST_JOBS) --timeout 600
	@scripts/fuzz_smoke.sh build/asan/tests/fuzz tests/fuzz/corpus
	@$(MAKE) --no-print-directory build

# Rewrites the whole-screen golden files (tests/data/screens/) from what the console shows now;
# look at the diff before committing it.
screens:
	@scripts/deps.sh test
	@$(ASAN_CONFIGURE) >/dev/null
	@cmake --build build/asan -j $(JOBS) --target screen_goldens
	@cd build/asan && VIGILOR_UPDATE_SCREENS=1 TZ=UTC LC_ALL=C tests/screens/screen_goldens >/dev/null
	@git status --short tests/data/screens

fuzz:
	@scripts/deps.sh test
	@cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVIGILOR_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz_all

# A short run of every fuzz target over its seed corpus.
fuzz-smoke: fuzz
	@scripts/fuzz_smoke.sh build/fuzz/tests/fuzz tests/fuzz/corpus

demo: build
	@scripts/make_demo.sh build

# Both take the files of scripts/install_files.txt, with the same PREFIX and DESTDIR.
install: build
	@DESTDIR=$(DESTDIR) PREFIX=$(PREFIX) scripts/install.sh install

uninstall:
	@DESTDIR=$(DESTDIR) PREFIX=$(PREFIX) scripts/install.sh uninstall

# The Debian package, built from a copy of the tree under build/deb/: build/vigilor_<ver>_<arch>.deb.
deb:
	@scripts/deps.sh deb
	@scripts/make_deb.sh $(JOBS)

bench:
	@scripts/deps.sh bench
	@cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVIGILOR_TESTS=OFF -DVIGILOR_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@scripts/run_benchmarks.sh build/bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

LINT_BASE ?=
lint:
	@scripts/deps.sh lint
	@scripts/lint.sh build/lint $(JOBS) $(LINT_BASE)

# Line and branch coverage of every test (fuzz smoke not included), per file, with the tests,
# tools and benchmarks left out. It reports and never fails on a figure.
coverage:
	@scripts/deps.sh coverage
	@cmake -S . -B build/coverage $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVIGILOR_COVERAGE=ON \
	  -DVIGILOR_BENCH=OFF >/dev/null
	@cmake --build build/coverage -j $(JOBS)
	@find build/coverage -name '*.gcda' -delete
	@cd build/coverage && ctest -j $(JOBS) --timeout 600 >ctest.log || \
	  echo "coverage: some tests failed (build/coverage/ctest.log); figures are of what ran"
	@scripts/coverage_report.sh build/coverage $(JOBS)

clean:
	rm -rf build
