# Two entry points for a fresh Debian 12 machine:
#   make demo  - install, build, run the mirror and write demo-out/dongle.png
#   make test  - install, build and run every test
# and the reliability builds that CI runs after it (docs/reliability.md):
#   make test-asan   - everything under AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer
#   make test-i386   - module, host, emulator and their tests built for 32-bit x86
#   make test-fuzz   - short libFuzzer runs of the configuration edits and the EDID decoder
#   make nightly     - the soak and the random-input runs at nightly size, sanitized,
#                      and every x11perf test at depths 24, 16 and 8 in a real Xorg
#   make test-xorg   - the module in a real Xorg 21.1 with real clients (docs/xorg.md)
BUILD      ?= build
ASAN_BUILD ?= build-asan
I386_BUILD ?= build-i386
FUZZ_BUILD ?= build-fuzz
XORG_BUILD ?= build-xorg
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 20

.PHONY: deps configure build test demo bench clean \
        build-asan test-asan test-i386 test-fuzz nightly build-xorg test-xorg

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)

bench: build
	bash scripts/bench.sh $(BUILD)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVIX_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# What the soak, the random-input runs and the fuzzers printed, from a build's test log.
COUNTS = grep -h -E '^(soak|hostile) depth|stat::number_of_executed_units' \
  $(1)/Testing/Temporary/LastTest.log || true

# cmake/lsan.supp: known leaks awaiting their fix elsewhere (docs/reliability.md).
test-asan: build-asan
	cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp ctest --output-on-failure -j$(JOBS)
	@$(call COUNTS,$(ASAN_BUILD))

test-i386: deps
	cmake -S . -B $(I386_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake
	cmake --build $(I386_BUILD) -j$(JOBS)
	cd $(I386_BUILD) && ctest --output-on-failure -j$(JOBS)

test-fuzz: deps
	cmake -S tests/fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j$(JOBS)
	@$(call COUNTS,$(FUZZ_BUILD))

nightly: build-asan build-xorg
	cd $(ASAN_BUILD) && RAVIX_NIGHTLY=1 LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp \
	  ctest --output-on-failure -V -L 'soak|hostile'
	cd $(XORG_BUILD) && RAVIX_NIGHTLY=1 ctest --output-on-failure -L x11perf-sweep
	@grep -h -E '^x11perf depth' $(XORG_BUILD)/Testing/Temporary/LastTest.log || true

# The Xorg build brings its own emulator to preload; its session tests skip
# when Xorg cannot start here (not root, no Xorg).
build-xorg: deps
	cmake -S . -B $(XORG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVIX_PLATFORM=xorg
	cmake --build $(XORG_BUILD) -j$(JOBS)

test-xorg: build-xorg
	cd $(XORG_BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(I386_BUILD) $(FUZZ_BUILD) demo-out
