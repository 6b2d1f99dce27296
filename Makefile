# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's archive first, then configure and build into build/.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
APT_PACKAGES := g++ cmake make libsdl2-dev libgtest-dev libbenchmark-dev libpng-dev libgif-dev \
                xvfb xdotool imagemagick x11-utils clang libclang-rt-14-dev parallel
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Each fuzz target runs FUZZ_SECONDS with the sanitizers, then
# FUZZ_SPEED_SECONDS without, to state its speed.
FUZZ_SECONDS ?= 20
FUZZ_SPEED_SECONDS ?= 5
FUZZERS := map_fuzz scenario_fuzz cell_image_fuzz demo_fuzz

.PHONY: all deps configure build run test unit-test sanitize-test tsan-test fuzz fuzz-build soak screenshots bench clean

all: build

deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/burnwatch

# Every test: the optimised build's suite (with the real window under Xvfb),
# the same unit and scenario tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the scenario runner's tests (its parallel runs)
# under ThreadSanitizer, and a short run of each fuzz target.
test: unit-test sanitize-test tsan-test
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_SPEED_SECONDS=$(FUZZ_SPEED_SECONDS)

unit-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

sanitize-test: deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBURNWATCH_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS) --target burnwatch_tests mapgen
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 1800 -E '^e2e_'

# The scenario runner's tests built with ThreadSanitizer (only that test
# program), for its runs on many threads.
tsan-test: deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBURNWATCH_TSAN=ON >/dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS) --target burnwatch_sim_tests
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./burnwatch_sim_tests --gtest_brief=1

# libFuzzer targets (tests/fuzz/): the map reader on real files and in
# memory, the scenario parser, the map workshop's cell image reader. Built
# with clang twice, with AddressSanitizer and UndefinedBehaviorSanitizer and
# without; seeded from tests/fuzz/seeds, the examples and the shipped map.
fuzz-build: deps
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBURNWATCH_SANITIZE=ON -DBURNWATCH_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target $(FUZZERS)
	@cmake -S . -B $(BUILD)-fuzz-plain -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBURNWATCH_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz-plain -j $(JOBS) --target $(FUZZERS)
	@bash tests/fuzz/seeds.sh $(BUILD)-fuzz/seeds
	@# The demo fuzzer's seeds come from its own seed maker.
	@$(CXX) -std=c++20 -O1 -DDEMO_FUZZ_SEEDS -Isrc tests/fuzz/demo_fuzz.cpp $(wildcard src/platform/demo/*.cpp) \
	  -o $(BUILD)-fuzz/demo_fuzz_seeds
	@mkdir -p $(BUILD)-fuzz/seeds/demo_fuzz && ./$(BUILD)-fuzz/demo_fuzz_seeds $(BUILD)-fuzz/seeds/demo_fuzz

# Long randomized games and a long clock soak:
# `make soak SOAK_GAMES=50 SOAK_MINUTES=240 SOAK_CLOCK_HOURS=23`.
SOAK_GAMES ?= 20
SOAK_MINUTES ?= 180
SOAK_CLOCK_HOURS ?= 12
soak: build
	BURNWATCH_MONKEY_GAMES=$(SOAK_GAMES) BURNWATCH_MONKEY_MINUTES=$(SOAK_MINUTES) \
	BURNWATCH_CLOCK_SOAK_HOURS=$(SOAK_CLOCK_HOURS) \
	  ./$(BUILD)/burnwatch_tests --gtest_filter='Monkey.*:ClockSoak.*'

# The README's screens, rendered by the game itself from a scripted game.
screenshots: build
	@mkdir -p docs/screens
	./$(BUILD)/burnwatch-screenshots docs/screens

fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(BUILD)-fuzz $(BUILD)-fuzz-plain $(FUZZ_SECONDS) $(FUZZ_SPEED_SECONDS)

bench: build
	./$(BUILD)/burnwatch_bench

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-fuzz-plain
