# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's archive first, then configure and build into build/.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
APT_PACKAGES := g++ cmake make libsdl2-dev libgtest-dev libbenchmark-dev libpng-dev \
                xvfb xdotool imagemagick x11-utils clang libclang-rt-14-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench clean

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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	./$(BUILD)/burnwatch_bench

clean:
	rm -rf $(BUILD)
