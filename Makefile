# make run   - set up, build, and show the built-in document
# make test  - set up, build, and run the whole test suite: the tests, the same tests built
#              with AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run
# make fuzz  - each fuzz target for FUZZ_SECONDS (default 60)
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 30
SHELL := /bin/bash
FUZZ_TARGETS = image_reader converter key_decoder viewer frame_diff
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp

.PHONY: all build run test format-check unit-test sanitizer-test fuzz bench compare install deb clean format
PREFIX ?= /usr/local

all: build

$(BUILD)/build.ninja:
	scripts/bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/viewer

test: format-check unit-test sanitizer-test
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

unit-test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitizer-test: $(BUILD)/build.ninja
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIEWER_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in $(BUILD)/.
deb: build
	cd $(BUILD) && cpack -G DEB

# libFuzzer, with clang's runtime; each target starts from its seeds in tests/fuzz/corpus.
fuzz: $(BUILD)/build.ninja
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DVIEWER_FUZZ=ON -DVIEWER_SANITIZE=address,undefined
	cmake --build $(BUILD)-fuzz -j $(JOBS) $(addprefix --target ,$(addsuffix _fuzz,$(FUZZ_TARGETS)))
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD)-fuzz/corpus/$$t && \
	  $(SANITIZER_ENV) $(BUILD)-fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(BUILD)-fuzz/$$t- $(BUILD)-fuzz/corpus/$$t tests/fuzz/corpus/$$t 2>&1 \
	    | grep -E '^(stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)|Test unit written' ; \
	  test $${PIPESTATUS[0]} -eq 0 || exit 1; \
	done

bench:
	scripts/bootstrap
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIEWER_BENCH=ON -DVIEWER_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/viewer_bench
	bench/idle_cpu.sh $(BUILD)-bench

# The viewer and less side by side in a pseudo-terminal.
compare: bench
	$(BUILD)-bench/terminal_compare $(BUILD)-bench/viewer $(BUILD)-bench/viewer-pack less

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	scripts/bootstrap
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-fuzz
