# Two commands do everything: `make run` and `make test`.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
DEMO_DIR ?= build/demo-install
JOBS ?= $(shell nproc)
# Cache settings for the configure step (kept for later builds of the folder), e.g. -DVH_LINE_TABLES=ON.
CMAKE_ARGS ?=

.PHONY: all setup configure build test test-asan test-tsan fuzz run clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake --preset $(PRESET) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Runs every test; window tests need a display, so a virtual one is started when there is none.
test: build
	@bash scripts/run-tests $(PRESET)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The audio tests (the music thread, the mixer, the players, the movie's sound) under ThreadSanitizer;
# on demand, not part of CI, since it builds the whole core a third time. Each program runs all its
# tests in one process, so its markers get a namespace of their own: another copy of the client or
# of the tests running meanwhile would otherwise count as a second instance.
test-tsan: setup
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS) --target test_audio test_platform test_app
	@VH_TEST_MARKER_NAMESPACE=tsan-$$$$- SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy TSAN_OPTIONS=halt_on_error=1 build/tsan/test_audio
	@VH_TEST_MARKER_NAMESPACE=tsan-$$$$- SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy TSAN_OPTIONS=halt_on_error=1 build/tsan/test_platform --gtest_filter='Sound*:Midi*:WorkerThread*'
	@cd build/tsan && VH_TEST_MARKER_NAMESPACE=tsan-$$$$- SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy TSAN_OPTIONS=halt_on_error=1 ./test_app --gtest_filter='Movie*'

fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/run-fuzzers build/fuzz

run: build
	@bash scripts/run-demo $(BUILD_DIR) $(DEMO_DIR)

clean:
	rm -rf build
