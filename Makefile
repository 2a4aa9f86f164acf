# QOR: the two commands that set everything up on a fresh machine.
#   make run   installs what is missing, builds, starts QOR in this terminal
#   make test  the same set-up, then every test, plain and under the sanitizers

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
ARGS       ?=

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_FLAGS  := -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_BENCH=OFF

.PHONY: run test deps build build-asan test-plain test-asan clean

deps:
	@./scripts/ensure-packages

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# ARGS is split into words as the shell splits them, without expanding file
# names (set -f); QOR's own exit code is shown, not taken for a failure.
run: build
	@set -f; $(BUILD)/bin/qor $(ARGS) || echo "qor ended with exit code $$?"

test-plain: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(ASAN_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-plain test-asan

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
