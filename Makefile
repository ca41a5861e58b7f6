# make run   - set up, build, and show the built-in document
# make test  - set up, build, and run the whole test suite
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all build run test bench compare clean format

all: build

$(BUILD)/build.ninja:
	scripts/bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/viewer

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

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

clean:
	rm -rf $(BUILD) $(BUILD)-bench
