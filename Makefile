# The two commands: `make run` and `make test`. Both install what is missing first.
PRESET ?= debug
BUILD_DIR := build/$(PRESET)

.PHONY: all deps ui native build run test bench lint clean

all: build

deps:
	@scripts/install-deps

ui: deps
	@cd ui && npm run --silent build

native: deps ui
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

build: native

run: build
	@BUILD_DIR=$(BUILD_DIR) scripts/run

test: build
	@BUILD_DIR=$(BUILD_DIR) scripts/test-all

bench: deps
	@scripts/bench

clean:
	rm -rf build ui/dist
