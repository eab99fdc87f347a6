# Two commands do everything: `make run` and `make test`.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
DEMO_DIR ?= build/demo-install
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test test-asan fuzz run clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Runs every test; window tests need a display, so a virtual one is started when there is none.
test: build
	@bash scripts/run-tests $(PRESET)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/run-fuzzers build/fuzz

run: build
	@bash scripts/run-demo $(BUILD_DIR) $(DEMO_DIR)

clean:
	rm -rf build
