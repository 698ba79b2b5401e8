# The two commands of the README:
#   make demo   build and run the example program on the bundled sample data
#   make test   build and run the whole test suite, then again under
#               AddressSanitizer and UndefinedBehaviorSanitizer
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 5
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build test test-release test-sanitize test-fuzz fuzz-build fuzz demo bench clean

all: build

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

test-release: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZU_SANITIZE=ON \
	      -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-fuzz -j $(JOBS)

# A short run of every fuzz target on its seeds and a few seconds of new inputs.
test-fuzz: fuzz-build
	bash scripts/run-fuzzers 0
	bash scripts/run-fuzzers $(FUZZ_SMOKE_SECONDS)

# The long run: FUZZ_SECONDS per target (default 10 minutes).
fuzz: fuzz-build
	bash scripts/run-fuzzers $(FUZZ_SECONDS)

test: test-release test-sanitize test-fuzz

demo: build
	./build/showcase

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZU_BENCH=ON -DZU_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@echo "benchmarks are in build-bench/bench/"

clean:
	rm -rf build build-sanitize build-bench build-fuzz
