# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's archive first (`make run` only what building and
# playing needs, `make test` the test tools too), then configure and build
# into build/. `make install` and `make package` install and package it.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Building and playing: the compiler, CMake, SDL2, and libpng for the tools.
BUILD_PACKAGES := g++ cmake make libsdl2-dev libpng-dev
# The Debian package: dpkg-shlibdeps (dpkg-dev) and file, which CPack uses.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) dpkg-dev file
# The tests: GoogleTest, Google Benchmark, a display server and what drives
# and photographs it, clang's fuzzer, and the package and desktop-entry checks.
TEST_PACKAGES := $(PACKAGE_PACKAGES) libgtest-dev libbenchmark-dev xvfb xdotool imagemagick x11-utils \
                 clang libclang-rt-14-dev desktop-file-utils
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# `make install PREFIX=... DESTDIR=...`; the game looks for its map under PREFIX.
PREFIX ?= /usr/local
DESTDIR ?=
# The version, as the build sets it (the fuzzers are built without CMake).
VERSION := ${shell sed -n 's/^project(burnwatch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt}
VERSION_FLAGS = -DBURNWATCH_VERSION='"$(VERSION)"' -DBURNWATCH_VERSION_SHORT='"$(basename $(VERSION))"'

FUZZ_SECONDS ?= 60
CORE_SOURCES = $(filter-out src/shell/main.cpp src/shell/command_line.cpp src/shell/game_main.cpp,\
                 $(wildcard src/*/*.cpp src/platform/headless/*.cpp))

.PHONY: all deps test-deps package-deps configure configure-tests build build-tests run install package
.PHONY: test unit-test sanitize-test fuzz fuzz-build soak screenshots bench clean
.PHONY: demo-fuzz demo-fuzz-build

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
# with AddressSanitizer and UndefinedBehaviorSanitizer, and short runs of the
# fuzzers.
test: unit-test sanitize-test
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS)
	@$(MAKE) --no-print-directory demo-fuzz

unit-test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

sanitize-test: test-deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBURNWATCH_SANITIZE=ON -DBURNWATCH_TESTS=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS) --target burnwatch_tests mapgen
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 1800 -E '^(e2e|package)_'

# libFuzzer on the map reader and drawer, seeded with the shipped map and
# the awkward files (empty, one byte, one byte short, one byte long).
fuzz-build: test-deps
	@mkdir -p $(BUILD)-fuzz/corpus
	clang++ -std=c++20 -g -O2 -fsanitize=fuzzer,address,undefined -Isrc $(VERSION_FLAGS) \
	  tests/fuzz/map_fuzz.cpp $(CORE_SOURCES) -o $(BUILD)-fuzz/map_fuzz
	@cp fmap.dat $(BUILD)-fuzz/corpus/shipped 2>/dev/null || true
	@: > $(BUILD)-fuzz/corpus/empty
	@printf 'x' > $(BUILD)-fuzz/corpus/one-byte
	@head -c 37119 /dev/zero > $(BUILD)-fuzz/corpus/short
	@head -c 37121 /dev/zero > $(BUILD)-fuzz/corpus/long

# libFuzzer on the demo reader and the playback backend, seeded with demos
# from its own seed maker (every kind of record, one cut off, one empty).
DEMO_FUZZ_SECONDS ?= 20
DEMO_SOURCES = $(wildcard src/platform/demo/*.cpp)
demo-fuzz-build: test-deps
	@mkdir -p $(BUILD)-fuzz/demo-corpus
	clang++ -std=c++20 -g -O2 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc \
	  tests/fuzz/demo_fuzz.cpp $(DEMO_SOURCES) -o $(BUILD)-fuzz/demo_fuzz
	clang++ -std=c++20 -O2 -DDEMO_FUZZ_SEEDS -Isrc tests/fuzz/demo_fuzz.cpp $(DEMO_SOURCES) -o $(BUILD)-fuzz/demo_fuzz_seeds
	./$(BUILD)-fuzz/demo_fuzz_seeds $(BUILD)-fuzz/demo-corpus

demo-fuzz: demo-fuzz-build
	cd $(BUILD)-fuzz && ./demo_fuzz -max_total_time=$(DEMO_FUZZ_SECONDS) -print_final_stats=1 demo-corpus 2>&1 | tail -20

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
	cd $(BUILD)-fuzz && ./map_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=110000 -print_final_stats=1 corpus 2>&1 | tail -20

bench: build-tests
	./$(BUILD)/burnwatch_bench

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-package
