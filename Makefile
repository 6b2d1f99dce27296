# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's archive first (`make run` only what building and
# playing needs, `make test` the test tools too), then configure and build
# into build/. `make install` and `make package` install and package it.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
# Only what a user needs to read: no "Entering directory" lines from the
# makes inside.
MAKEFLAGS += --no-print-directory
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Building and playing: the compiler, CMake, SDL2, and libpng and giflib for
# the tools.
BUILD_PACKAGES := g++ cmake make libsdl2-dev libpng-dev libgif-dev
# The Debian package: dpkg-shlibdeps and dpkg-buildflags (dpkg-dev) and
# file, which CPack uses.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file
# The package's own checks: lintian, the AppStream validator, the MIME
# database, bash completion, and a window manager for the window's test.
PACKAGE_TEST_PACKAGES := lintian appstream shared-mime-info bash-completion openbox
# The tests: GoogleTest, Google Benchmark, a display server and what drives
# and photographs it, clang's fuzzer, the package and desktop-entry checks,
# and GNU parallel for the ensemble commands' test.
TEST_PACKAGES := $(PACKAGE_PACKAGES) libgtest-dev libbenchmark-dev xvfb xdotool imagemagick x11-utils \
                 clang libclang-rt-14-dev desktop-file-utils parallel $(PACKAGE_TEST_PACKAGES)
# The ensemble recipes' test on a Slurm cluster and an ssh server of its own
# (tests/cluster): Slurm, munge, the ssh server and client, rsync for GNU
# parallel's --basefile and --return.
CLUSTER_TEST_PACKAGES := slurm-wlm slurm-client munge openssh-server openssh-client rsync
TEST_PACKAGES += $(CLUSTER_TEST_PACKAGES)
# The docs' check (a test of make test) draws the README's replay plot with
# gnuplot, in a font named, so that the picture does not hang on which fonts
# happen to be installed.
DOCS_PACKAGES := gnuplot-nox fonts-dejavu-core
TEST_PACKAGES += $(DOCS_PACKAGES)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# `make install PREFIX=... DESTDIR=...`; the game looks for its map under PREFIX.
PREFIX ?= /usr/local
DESTDIR ?=

# In `make test` (fuzz-test) each fuzz target replays its committed inputs,
# then runs FUZZ_RUNS inputs from the fixed seed FUZZ_SEED (by default each
# target's own count, tests/fuzz/run.sh; FUZZ_CHECK_SECONDS at the most). `make fuzz` is open-ended: FUZZ_SECONDS each with the
# sanitizers from a growing corpus, then FUZZ_SPEED_SECONDS without, to state
# its speed.
FUZZ_SEED ?= 1
FUZZ_RUNS ?= default
FUZZ_CHECK_SECONDS ?= 120
FUZZ_SECONDS ?= 600
FUZZ_SPEED_SECONDS ?= 5
FUZZERS := map_fuzz scenario_fuzz cell_image_fuzz demo_fuzz

.PHONY: all deps test-deps package-deps configure configure-tests build build-tests run install uninstall package check
.PHONY: test unit-test sanitize-test tsan-test fuzz fuzz-build fuzz-test soak screenshots bench clean
.PHONY: web-deps web web-serve web-test web-measure
.PHONY: docs golden

all: build

# $(call apt_install,PACKAGES): installs those that are not installed yet,
# through sudo when not root.
define apt_install
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${db:Status-Status}' $$p 2>/dev/null | grep -qx installed || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ -n "$(SUDO)" ] && ! command -v sudo >/dev/null; then \
	    echo "Missing:$$missing. Install sudo (as root: apt-get install sudo), or run this as root." >&2; exit 1; \
	  fi; \
	  echo "Installing:$$missing"; \
	  log=$$(mktemp "$${TMPDIR:-/tmp}/burnwatch-apt.XXXXXX"); \
	  { $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o Dpkg::Use-Pty=0 \
	      --no-install-recommends $$missing; } >"$$log" 2>&1 || \
	    { cat "$$log" >&2; rm -f "$$log"; echo "apt-get failed (its output above)" >&2; exit 1; }; \
	  rm -f "$$log"; \
	fi
endef

deps:
	$(call apt_install,$(BUILD_PACKAGES))
test-deps:
	$(call apt_install,$(TEST_PACKAGES))
package-deps:
	$(call apt_install,$(PACKAGE_PACKAGES))

# Once the tests are configured into build/ they stay: `make run` after
# `make test` keeps building them.
configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
configure-tests: test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DBURNWATCH_TESTS=ON >/dev/null

# $(call quiet_build,FOLDER,WHAT[,TARGETS]): builds with one line on the
# terminal; the compiler's output is shown only when the build fails.
define quiet_build
	@echo "Building $(2) in $(1)/"
	@cmake --build $(1) -j $(JOBS) $(if $(3),--target $(3)) >$(1)/build.log 2>&1 || \
	  { grep -v '^\[ *[0-9]*%\]' $(1)/build.log | tail -n 60 >&2; echo "The build failed: $(1)/build.log" >&2; exit 1; }
endef

build: configure
	$(call quiet_build,$(BUILD),the game and the tools)
build-tests: configure-tests
	$(call quiet_build,$(BUILD),the game and the tools with their tests)

run: build
	./$(BUILD)/burnwatch

# Into PREFIX (through sudo when it is not ours to write and DESTDIR is empty).
install: build
	@target="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$target" ]; do target=$$(dirname "$$target"); done; \
	sudo=""; [ -w "$$target" ] || sudo="$(SUDO)"; \
	$$sudo env DESTDIR="$(DESTDIR)" cmake --install $(BUILD) | grep -v '^-- Up-to-date' | sed 's/^-- //'

# Removes every file the last `make install` put (CMake lists them in
# build/install_manifest.txt, without the DESTDIR: give the same DESTDIR),
# and the game's own folders left empty.
uninstall:
	@manifest=$(BUILD)/install_manifest.txt; \
	[ -f "$$manifest" ] || { echo "Nothing to uninstall: no $$manifest (make install writes it)" >&2; exit 1; }; \
	target="$(DESTDIR)$$(head -n 1 "$$manifest")"; sudo=""; [ -w "$$(dirname "$$target")" ] || sudo="$(SUDO)"; \
	count=0; while IFS= read -r file || [ -n "$$file" ]; do \
	  file="$(DESTDIR)$$file"; \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then $$sudo rm -f -- "$$file" && count=$$((count + 1)); fi; \
	done <"$$manifest"; \
	for dir in $$(sed 's|/[^/]*$$||; s|^|$(DESTDIR)|' "$$manifest" | sort -ru); do \
	  while [[ "$$dir" == *burnwatch* ]] && [ -d "$$dir" ]; do \
	    $$sudo rmdir -- "$$dir" 2>/dev/null || break; dir=$${dir%/*}; \
	  done; \
	done; \
	echo "Removed $$count files listed in $$manifest"

# The Debian package, built in its own folder for /usr:
# build-package/burnwatch_VERSION_ARCH.deb.
# Built with Debian's hardening flags (BURNWATCH_PACKAGE), stripped.
package: package-deps
	@cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBURNWATCH_PACKAGE=ON >/dev/null
	$(call quiet_build,$(BUILD)-package,the package's programs)
	@cd $(BUILD)-package && rm -f burnwatch_*.deb && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
	@ls $(BUILD)-package/burnwatch_*.deb

# Every test: the optimised build's suite (with the real window under Xvfb,
# the installed game and the package), the same unit and scenario tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, the scenario runner's
# tests (its parallel runs) under ThreadSanitizer, the browser build's tests,
# and each fuzz target's committed inputs and fixed-seed run.
test: unit-test sanitize-test tsan-test web-test
	@$(MAKE) --no-print-directory fuzz-test

unit-test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

# The developer's fast loop: build, then the unit and scenario tests on the
# headless machine (every test but the slow, e2e and package ones: ctest's
# labels), in seconds.
check: build-tests
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -LE '^(slow|e2e|package|cluster)$$'

sanitize-test: test-deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBURNWATCH_SANITIZE=ON -DBURNWATCH_TESTS=ON >/dev/null
	$(call quiet_build,$(BUILD)-asan,the tests with AddressSanitizer and UBSan,burnwatch_test_programs mapgen)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 1800 -E '^(e2e|package|cluster)_'

# The scenario runner's tests built with ThreadSanitizer (only that test
# program), for its runs on many threads.
tsan-test: test-deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBURNWATCH_TSAN=ON -DBURNWATCH_TESTS=ON >/dev/null
	$(call quiet_build,$(BUILD)-tsan,the scenario runner's tests with ThreadSanitizer,burnwatch_sim_tests)
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./burnwatch_sim_tests --gtest_brief=1

# libFuzzer targets (tests/fuzz/): the map reader on real files and in
# memory, the scenario parser, the map workshop's cell image reader, the demo
# reader and playback. Built with clang twice, with AddressSanitizer and
# UndefinedBehaviorSanitizer (fuzz-build) and, for `make fuzz`'s speed runs,
# without; seeded from tests/fuzz/seeds, the examples, the shipped map, the
# demo fuzzer's own seed maker and every input that ever failed
# (tests/fuzz/found).
fuzz-build: test-deps
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBURNWATCH_SANITIZE=ON -DBURNWATCH_FUZZ=ON -DBURNWATCH_TESTS=ON >/dev/null
	$(call quiet_build,$(BUILD)-fuzz,the fuzz targets with the sanitizers,$(FUZZERS))
	@bash tests/fuzz/seeds.sh $(BUILD)-fuzz/seeds
	@$(CXX) -std=c++20 -O1 -DDEMO_FUZZ_SEEDS -Isrc tests/fuzz/demo_fuzz.cpp $(wildcard src/platform/demo/*.cpp) \
	  src/platform/program_end.cpp \
	  -o $(BUILD)-fuzz/demo_fuzz_seeds
	@mkdir -p $(BUILD)-fuzz/seeds/demo_fuzz && ./$(BUILD)-fuzz/demo_fuzz_seeds $(BUILD)-fuzz/seeds/demo_fuzz

# Long randomized games and a long clock soak:
# `make soak SOAK_GAMES=50 SOAK_MINUTES=240 SOAK_CLOCK_HOURS=23`.
SOAK_GAMES ?= 20
SOAK_MINUTES ?= 180
SOAK_CLOCK_HOURS ?= 12
soak: build-tests
	BURNWATCH_MONKEY_GAMES=$(SOAK_GAMES) BURNWATCH_MONKEY_MINUTES=$(SOAK_MINUTES) \
	BURNWATCH_CLOCK_SOAK_HOURS=$(SOAK_CLOCK_HOURS) \
	  ./$(BUILD)/burnwatch_shell_tests --gtest_filter='Monkey.*:ClockSoak.*'

# The README's screens, rendered by the game itself from a scripted game.
screenshots: build
	@mkdir -p docs/screens
	./$(BUILD)/burnwatch-screenshots docs/screens

# Every figure and picture of README.md and docs/*.md, and the golden outputs
# of tests/golden/, made again by the commands the docs show beside them
# (tools/docs/figures.sh); the docs_figures test of `make test` fails where
# one differs from the tree's. `make golden` is the same.
docs: build-tests
	bash tools/docs/figures.sh update --build $(BUILD)
golden: docs

# The same verdict on the same tree: the committed inputs, then a fixed seed.
fuzz-test: fuzz-build
	@bash tests/fuzz/run.sh check $(BUILD)-fuzz $(FUZZ_SEED) $(FUZZ_RUNS) $(FUZZ_CHECK_SECONDS)

# Open-ended fuzzing; a finding fails it and is kept in $(BUILD)-fuzz/findings.
fuzz: fuzz-build
	@cmake -S . -B $(BUILD)-fuzz-plain -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBURNWATCH_FUZZ=ON -DBURNWATCH_TESTS=ON >/dev/null
	@cmake --build $(BUILD)-fuzz-plain -j $(JOBS) --target $(FUZZERS)
	@bash tests/fuzz/run.sh open $(BUILD)-fuzz $(BUILD)-fuzz-plain $(FUZZ_SECONDS) $(FUZZ_SPEED_SECONDS)

# The figures go to docs/figures: Google Benchmark's JSON (bench.json) and
# the instruction counts of the floor's fixed runs under callgrind
# (instructions.json).
BENCH_PACKAGES := valgrind time
BENCH_JSON := --benchmark_out=docs/figures/bench.json --benchmark_out_format=json
# The window's benchmarks need a display: without one, a private Xvfb.
bench: build-tests
	$(call apt_install,$(BENCH_PACKAGES))
	@mkdir -p docs/figures
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
		xvfb-run -a ./$(BUILD)/burnwatch_bench $(BENCH_JSON); \
	else \
		./$(BUILD)/burnwatch_bench $(BENCH_JSON); \
	fi
	bench/instructions.sh $(BUILD) docs/figures/instructions.json

# The browser build. build-web/ is the page, a folder any static web server
# can serve; build-wasm/ is the emcmake tree that writes it and holds the
# browser tests. emcc's optimizer finds Debian's acorn through NODE_PATH.
WEB_SITE := build-web
WEB_BUILD := build-wasm
WEB_APT_PACKAGES := emscripten node-acorn chromium
WEB_PORT ?= 8000
WEB_ENV := NODE_PATH=/usr/share/nodejs

web-deps:
	$(call apt_install,$(WEB_APT_PACKAGES) $(if $(shell command -v npm),,npm))

web: web-deps configure
	@cmake --build $(BUILD) --target burnwatch_icon -j $(JOBS) >/dev/null
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DBURNWATCH_WEB_SITE=$(CURDIR)/$(WEB_SITE) \
	  -DBURNWATCH_ICON_DIR=$(CURDIR)/$(BUILD)/icons \
	  -DBURNWATCH_NATIVE_REPLAY=$(CURDIR)/$(BUILD)/burnwatch-replay \
	  -DBURNWATCH_NPM_DIR=$(CURDIR)/$(WEB_BUILD)/npm >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The page on http://127.0.0.1:$(WEB_PORT)/ for a local look.
web-serve: web
	@echo "BURNWATCH on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_SITE)

# The browser tests' driver, from the committed lock file, without install
# scripts; again only when the lock file changes.
$(WEB_BUILD)/npm/node_modules/.installed: tests/web/package.json tests/web/package-lock.json | web-deps
	@mkdir -p $(WEB_BUILD)/npm
	@cp tests/web/package.json tests/web/package-lock.json $(WEB_BUILD)/npm/
	cd $(WEB_BUILD)/npm && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
	@touch $@

# The browser build's tests: the same scripted game as the desktop build
# under node (identical surfaces), and the page in headless chromium.
web-test: build-tests web $(WEB_BUILD)/npm/node_modules/.installed
	cd $(WEB_BUILD) && ctest --output-on-failure --timeout 900

# Passes per second and CPU of the page, idle and burning, in headless
# chromium, beside the desktop program under Xvfb.
web-measure: build-tests web $(WEB_BUILD)/npm/node_modules/.installed
	node bench/web_measure.cjs $(WEB_SITE) $(WEB_BUILD)/npm ./$(BUILD)/burnwatch

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-fuzz-plain $(BUILD)-package $(WEB_BUILD) $(WEB_SITE)
