# make run      - install what building needs, build, and show the built-in document
# make test     - install what testing needs too, build, and run the whole test suite: the
#                 tests, the same tests built with AddressSanitizer and
#                 UndefinedBehaviorSanitizer, and a short fuzzing run
# make fuzz     - each fuzz target for FUZZ_SECONDS (default 60)
# make install  - the programs, man pages and package documents under PREFIX (default /usr/local)
# make deb      - the Debian package, in $(BUILD)/
# make web      - the web page: build-web/tour.html, the built-in tour as one HTML file that opens
#                 offline in a browser, and build-web/viewer.wasm, the viewer it runs
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 25
SHELL := /bin/bash
FUZZ_TARGETS = image_reader converter key_decoder viewer viewer_cli pack_cli export cp437 tabs markup frame_diff
# An input that takes longer than FUZZ_TIMEOUT seconds (the sanitizers make a run about 15 times
# slower: some 4 s without them) or more than FUZZ_RSS_MB of memory is a finding; inputs reach
# past the image's 64 KB limit. A document that searches itself on every page of a timed run
# takes some 15 s under the sanitizers, within the guard's bounds: the limit leaves it room on a
# loaded machine.
FUZZ_TIMEOUT ?= 60
FUZZ_RSS_MB ?= 2048
FUZZ_MAX_LEN ?= 140000
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp

.PHONY: all build run web test test-tools test-configure format-check unit-test sanitizer-test fuzz bench compare \
	install deb clean format
PREFIX ?= /usr/local

all: build

# $(call CONFIGURE,FLAGS): the flags come before CMAKE_FLAGS, which can override them.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(1) $(CMAKE_FLAGS)

$(BUILD)/build.ninja:
	scripts/bootstrap build
	$(call CONFIGURE)

# The test tools; each target that needs them asks, and the script installs only what is missing.
test-tools:
	scripts/bootstrap test

# A tree first configured by `make run` left the tests out; configuring again now finds the tools.
# The tests build with warnings as errors, as CI does.
test-configure: test-tools
	$(call CONFIGURE,-DVIEWER_WERROR=ON)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/viewer

web: build
	mkdir -p build-web
	$(BUILD)/viewer --export web -o build-web/tour.html
	cp $(BUILD)/web/wasm/web/viewer.wasm build-web/viewer.wasm
	@ls -l build-web/tour.html build-web/viewer.wasm

test: format-check unit-test sanitizer-test
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

# --no-tests=error: a tree without the tests must not pass for a green run.
unit-test: test-configure
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

sanitizer-test: test-tools
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIEWER_SANITIZE=address,undefined \
		-DVIEWER_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(BUILD)-asan --output-on-failure --no-tests=error -j $(JOBS)

# The same files as the Debian package: stripped programs, man pages gzipped, copyright, changelog.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package, in $(BUILD)/; dpkg-shlibdeps finds its Depends, file its binaries.
deb: build
	scripts/bootstrap deb
	cd $(BUILD) && cpack -G DEB

# libFuzzer, with clang's runtime; each target starts from its seeds in tests/fuzz/corpus.
# The artifact path is absolute: the command-line targets run inside a scratch directory. A
# failing target prints the end of its log, so that a CI log says why.
fuzz: test-tools
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DVIEWER_FUZZ=ON -DVIEWER_SANITIZE=address,undefined
	cmake --build $(BUILD)-fuzz -j $(JOBS) $(addprefix --target ,$(addsuffix _fuzz,$(FUZZ_TARGETS)))
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD)-fuzz/corpus/$$t && \
	  $(SANITIZER_ENV) $(BUILD)-fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=$(FUZZ_RSS_MB) -max_len=$(FUZZ_MAX_LEN) \
	    -artifact_prefix=$(abspath $(BUILD))-fuzz/$$t- $(BUILD)-fuzz/corpus/$$t tests/fuzz/corpus/$$t 2>&1 \
	    | tee $(BUILD)-fuzz/$$t.log | grep -E '^(stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)|Test unit written' ; \
	  test $${PIPESTATUS[0]} -eq 0 || { grep -v -E '^#[0-9]+\s' $(BUILD)-fuzz/$$t.log | tail -n 60; exit 1; }; \
	done

bench: test-tools
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIEWER_BENCH=ON -DVIEWER_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/viewer_bench
	bench/idle_cpu.sh $(BUILD)-bench
	bench/site.sh $(BUILD)-bench

# The viewer and less side by side in a pseudo-terminal, all on one core (COMPARE_CORE, default
# the idlest; -1 any), start-ups COMPARE_ROUNDS times each (default 40), and the goals as ratios;
# the web page in headless Chromium.
compare: bench
	$(BUILD)-bench/terminal_compare $(BUILD)-bench/viewer $(BUILD)-bench/viewer-pack less $(BUILD)-bench/empty_program \
	  $(BUILD)-bench/key_floor $(BUILD)-bench/work_floor
	node bench/web_page.mjs $(BUILD)-bench

format: test-tools
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: test-tools
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-fuzz build-web
