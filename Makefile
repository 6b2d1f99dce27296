# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's archive first (`make run` only what building and
# playing needs, `make test` the test tools too), then configure and build
# into build/. `make install` and `make package` install and package it.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Building and playing: the compiler, CMake, SDL2, and libpng and giflib for
# the tools.
BUILD_PACKAGES := g++ cmake make libsdl2-dev libpng-dev libgif-dev
# The Debian package: dpkg-shlibdeps (dpkg-dev) and file, which CPack uses.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file
# The tests: GoogleTest, Google Benchmark, a display server and what drives
# and photographs it, clang's fuzzer, the package and desktop-entry checks,
# and GNU parallel for the ensemble commands' test.
TEST_PACKAGES := $(PACKAGE_PACKAGES) libgtest-dev libbenchmark-dev xvfb xdotool imagemagick x11-utils \
                 clang libclang-rt-14-dev desktop-file-utils parallel
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# `make install PREFIX=... DESTDIR=...`; the game looks for its map under PREFIX.
PREFIX ?= /usr/local
DESTDIR ?=

# Each fuzz target runs FUZZ_SECONDS with the sanitizers, then
# FUZZ_SPEED_SECONDS without, to state its speed.
FUZZ_SECONDS ?= 20
FUZZ_SPEED_SECONDS ?= 5
FUZZERS := map_fuzz scenario_fuzz cell_image_fuzz demo_fuzz

.PHONY: all deps test-deps package-deps configure configure-tests build build-tests run install package
.PHONY: test unit-test sanitize-test tsan-test fuzz fuzz-build soak screenshots bench clean
.PHONY: web-deps web web-serve web-test web-measure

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
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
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

build: configure
	@cmake --build $(BUILD) -j $(JOBS)
build-tests: configure-tests
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/burnwatch

# Into PREFIX (through sudo when it is not ours to write and DESTDIR is empty).
install: build
	@target="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$target" ]; do target=$$(dirname "$$target"); done; \
	sudo=""; [ -w "$$target" ] || sudo="$(SUDO)"; \
	$$sudo env DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package, built in its own folder for /usr:
# build-package/burnwatch_VERSION_ARCH.deb.
package: package-deps
	@cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build $(BUILD)-package -j $(JOBS)
	cd $(BUILD)-package && cpack -G DEB
	@ls $(BUILD)-package/burnwatch_*.deb

# Every test: the optimised build's suite (with the real window under Xvfb,
# the installed game and the package), the same unit and scenario tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, the scenario runner's
# tests (its parallel runs) under ThreadSanitizer, the browser build's tests,
# and a short run of each fuzz target.
test: unit-test sanitize-test tsan-test web-test
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_SPEED_SECONDS=$(FUZZ_SPEED_SECONDS)

unit-test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

sanitize-test: test-deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBURNWATCH_SANITIZE=ON -DBURNWATCH_TESTS=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS) --target burnwatch_tests mapgen
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 1800 -E '^(e2e|package)_'

# The scenario runner's tests built with ThreadSanitizer (only that test
# program), for its runs on many threads.
tsan-test: test-deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBURNWATCH_TSAN=ON -DBURNWATCH_TESTS=ON >/dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS) --target burnwatch_sim_tests
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./burnwatch_sim_tests --gtest_brief=1

# libFuzzer targets (tests/fuzz/): the map reader on real files and in
# memory, the scenario parser, the map workshop's cell image reader, the demo
# reader and playback. Built with clang twice, with AddressSanitizer and
# UndefinedBehaviorSanitizer and without; seeded from tests/fuzz/seeds, the
# examples, the shipped map and the demo fuzzer's own seed maker.
fuzz-build: test-deps
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBURNWATCH_SANITIZE=ON -DBURNWATCH_FUZZ=ON -DBURNWATCH_TESTS=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target $(FUZZERS)
	@cmake -S . -B $(BUILD)-fuzz-plain -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBURNWATCH_FUZZ=ON -DBURNWATCH_TESTS=ON >/dev/null
	@cmake --build $(BUILD)-fuzz-plain -j $(JOBS) --target $(FUZZERS)
	@bash tests/fuzz/seeds.sh $(BUILD)-fuzz/seeds
	@$(CXX) -std=c++20 -O1 -DDEMO_FUZZ_SEEDS -Isrc tests/fuzz/demo_fuzz.cpp $(wildcard src/platform/demo/*.cpp) \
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
	  ./$(BUILD)/burnwatch_tests --gtest_filter='Monkey.*:ClockSoak.*'

# The README's screens, rendered by the game itself from a scripted game.
screenshots: build
	@mkdir -p docs/screens
	./$(BUILD)/burnwatch-screenshots docs/screens

fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(BUILD)-fuzz $(BUILD)-fuzz-plain $(FUZZ_SECONDS) $(FUZZ_SPEED_SECONDS)

# The window's benchmarks need a display: without one, a private Xvfb.
bench: build-tests
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
		xvfb-run -a ./$(BUILD)/burnwatch_bench; \
	else \
		./$(BUILD)/burnwatch_bench; \
	fi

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
