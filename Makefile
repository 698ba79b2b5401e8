# The commands of the README:
#   make demo        build and run the example program on the bundled sample data
#   make test        build and run the whole test suite, then again under
#                    AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
#                    targets, and the library's tests built for aarch64 under qemu
#   make experiment  run hushmark on the sample playlist, on this display
#   make install     build, then install under PREFIX (/usr/local by default), the
#                    Python package zu included
FUZZ_SECONDS ?= 600
# make test's fuzzing: a fixed number of new inputs per target from a fixed
# seed, so that the same commit gives the same result on every machine.
FUZZ_FIXED_RUNS ?= 50000
FUZZ_FIXED_SEED ?= 1
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all deps configure build install test test-release test-sanitize test-fuzz test-aarch64 fuzz-build fuzz demo experiment bench clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build build -j $(JOBS)

# Headers, libzu.a, the programs, the CMake package and zu.pc under $(PREFIX),
# and the Python package zu in the folder the build's interpreter installs
# packages in (/usr/local/lib/python3.X/dist-packages for Debian's); for a
# prefix that interpreter does not search, the install prints the PYTHONPATH
# line to use.
install: build
	cmake --install build --prefix $(PREFIX)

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

# Every fuzz target on its seeds, then on FUZZ_FIXED_RUNS new inputs drawn
# from FUZZ_FIXED_SEED.
test-fuzz: fuzz-build
	bash scripts/run-fuzzers 0
	bash scripts/run-fuzzers --runs $(FUZZ_FIXED_RUNS) $(FUZZ_FIXED_SEED)

# The long run: FUZZ_SECONDS per target (default 10 minutes), random seeds.
fuzz: fuzz-build
	bash scripts/run-fuzzers $(FUZZ_SECONDS)

# The library, its C programs and the GoogleTest programs that need neither
# SDL nor Python, built for aarch64 (cmake/aarch64-linux-gnu.cmake) and run
# under qemu: the scalar paths on another processor. GoogleTest is built
# from libgtest-dev's sources with the same compiler. Under qemu-user,
# setrlimit(RLIMIT_AS) does not reach the kernel and a program that aborts
# gets a line of qemu's on stderr, so the tests of allocations refused under
# an address-space cap and of the exact text of an abort are left to the
# native runs, as are tests/scripts/, which build on the host. Then
# tests/c/exact_results must print the same text at every vector level here
# and on aarch64.
AARCH64_DIR = build-aarch64
AARCH64_TOOLCHAIN = $(CURDIR)/cmake/aarch64-linux-gnu.cmake
AARCH64_GTEST = $(CURDIR)/$(AARCH64_DIR)/googletest-installed
# A new test that caps the address space (setrlimit RLIMIT_AS) joins the
# first list.
QEMU_ADDRESS_SPACE_TESTS = BlockCacheDeathTest.ARefusedRequestIsRetriedWithoutTheCache:HostileSizesDeathTest.*:\
  VecStorageDeathTest.GrowthBeyondMemoryEndsWithAnError:VecStorageDeathTest.GrowthIsCountedBeyond32BitsAndEndsAtTheLargestLength:\
  ConvolutionalCodeInputsDeathTest.TablesBeyondMemoryGiveNull:HistogramDeathTest.MoreBinsThanMemoryGiveNull:\
  WaveletIntoDeathTest.RowTablesMemoryCannotHoldAreReported
QEMU_ABORT_TEXT_TESTS = DiagnosticsDeathTest.FailedAssertionWritesTheCallersLocationAndAborts:\
  ObjectModelDeathTest.CastToTheWrongInterfaceAbortsWithFileLineAddressAndType:ObjectModelDeathTest.ForeignRecordsAndNullAreNotObjects
# Error-rate statistics over thousands of long frames: minutes of emulated
# scalar decoding that the short turbo tests already cover on aarch64.
QEMU_LONG_STATISTICS_TESTS = TurboErrorRates.LteK6144AtPointSixDecibelsIsThatOfAnIndependentDecoder:\
  BersimTurbo.LteK6144FrameErrorRateAtPointSixDecibelsIsThatOfAnIndependentDecoder
nothing :=
space := $(nothing) $(nothing)
QEMU_SKIPPED_TESTS = $(subst $(space),,$(QEMU_ADDRESS_SPACE_TESTS):$(QEMU_ABORT_TEXT_TESTS):$(QEMU_LONG_STATISTICS_TESTS))
test-aarch64: build
	cmake -S /usr/src/googletest -B $(AARCH64_DIR)/googletest -DCMAKE_TOOLCHAIN_FILE=$(AARCH64_TOOLCHAIN) \
	      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(AARCH64_GTEST) -DCMAKE_INSTALL_MESSAGE=NEVER
	cmake --build $(AARCH64_DIR)/googletest -j $(JOBS) --target install
	cmake -S . -B $(AARCH64_DIR)/zu -DCMAKE_TOOLCHAIN_FILE=$(AARCH64_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	      -DZU_APPS=OFF -DZU_PYTHON=OFF -DGTest_DIR=$(AARCH64_GTEST)/lib/cmake/GTest
	cmake --build $(AARCH64_DIR)/zu -j $(JOBS)
	GTEST_FILTER=-$(QEMU_SKIPPED_TESTS) ctest --test-dir $(AARCH64_DIR)/zu --output-on-failure -j $(JOBS) -E '^script_'
	build/tests/exact_results > $(AARCH64_DIR)/exact_results.txt
	for level in scalar sse2 avx2; do ZU_SIMD=$$level build/tests/exact_results | diff $(AARCH64_DIR)/exact_results.txt - || exit 1; done
	cmake/qemu-aarch64-run $(AARCH64_DIR)/zu/tests/exact_results | diff $(AARCH64_DIR)/exact_results.txt -
	@echo "aarch64: the tests pass under qemu and the exact results are those of x86-64"

test: test-release test-sanitize test-fuzz test-aarch64

# wavedemo reads test.wav and test.pgm in its working directory and writes
# its six files next to them: a fresh out/demo/ with copies of the samples.
# Only the library and wavedemo are built for it.
DEMO_DIR = out/demo
demo: configure
	cmake --build build --target wavedemo -j $(JOBS)
	rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	cp data/test.wav data/test.pgm $(DEMO_DIR)/
	cd $(DEMO_DIR) && ../../build/apps/wavedemo/wavedemo
	@echo
	@echo "wavedemo wrote, in $(DEMO_DIR)/:"
	@echo "  wavelet.wav            channel 0 as 4-level 5/3 wavelet coefficients / 32"
	@echo "  out.wav                the sound rebuilt by the inverse transform"
	@echo "  wavelet_separable.pgm  separable one-level 9/7 coefficients + 128"
	@echo "  separable.pgm          the picture rebuilt by the separable inverse"
	@echo "  wavelet.pgm            5-level 9/7 wavelet pyramid + 128"
	@echo "  out.pgm                the picture rebuilt by the 2D inverse"

# hushmark reads its playlist, pictures and screens in its working directory
# and writes its results next to them: a fresh out/experiment/ with copies of
# data/hushmark/. It needs a display (DISPLAY set).
EXPERIMENT_DIR = out/experiment
experiment: configure
	@test -n "$$DISPLAY" || { echo "make experiment opens a full-screen window: DISPLAY is not set"; exit 1; }
	cmake --build build --target hushmark -j $(JOBS)
	rm -rf $(EXPERIMENT_DIR) && mkdir -p $(EXPERIMENT_DIR)
	cp data/hushmark/* $(EXPERIMENT_DIR)/
	cd $(EXPERIMENT_DIR) && ../../build/apps/hushmark/hushmark playlist.txt
	@echo
	@echo "hushmark wrote, in $(EXPERIMENT_DIR)/:"
	@echo "  _output/output_<date>_<time>.log   the coefficients you accepted"
	@echo "  _marked/output_<date>_<time>/marked_sb.<level>.<orientation>_<picture>   the pictures as accepted"
	@echo "  dwt_<picture>.tim, _sb/sb_<picture>_<level>_4.tim   the analysis dumps"
	@echo
	@echo "More observers: cd $(EXPERIMENT_DIR) && ../../build/apps/hushmark/hushmark playlist.txt (each session adds a log;"
	@echo "make experiment starts afresh). What the sessions found, written outside that folder:"
	@echo "  build/apps/hushmark-report/hushmark-report --csv table.csv --summary summary.csv \\"
	@echo "      --plot thresholds.png --sheet sheet.png $(EXPERIMENT_DIR)"
	@echo "  table.csv       one row per accepted picture: session, time, curve, picture, subband, coefficients"
	@echo "  summary.csv     per picture, subband and curve: observers, quartiles of the coefficients"
	@echo "                  and of the noise amplitude in grey levels"
	@echo "  thresholds.png  that amplitude per subband, one point per observer, median marked"
	@echo "  sheet.png       each picture beside itself marked at the median threshold"

bench:
	bash scripts/install-deps bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZU_BENCH=ON -DZU_TESTS=OFF -DZU_PYTHON=OFF
	cmake --build build-bench -j $(JOBS)
	@echo "benchmarks are in build-bench/bench/"

clean:
	rm -rf build build-sanitize build-bench build-fuzz $(AARCH64_DIR)
