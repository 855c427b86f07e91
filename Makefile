# SPDX-License-Identifier: MIT
# Two entry points for a fresh Debian 12 machine, which install what they need first:
#   make demo  - install, build, run the mirror and write demo-out/dongle.png
#   make test  - install, build and run every test
# Building and installing (no packages are installed; scripts/install-deps.sh install
# installs what they need):
#   make             - build the programs for a real Xorg in $(XORG_BUILD)
#   make install     - install them (DESTDIR=... stages, PREFIX=... moves; docs/packaging.md)
#   make uninstall   - remove what the last make install put into place (the same DESTDIR)
#   make package     - the Debian packages, checked by lintian, in $(DEB_BUILD)
# and the builds that CI runs after make test (docs/reliability.md, docs/packaging.md):
#   make test-xorg     - the module in a real Xorg 21.1 with real clients (docs/xorg.md)
#   make test-asan     - everything under AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer
#   make test-tsan     - the x15 tests under ThreadSanitizer (the deferred mode's sender thread)
#   make test-i386     - module, host, emulator and their tests built for 32-bit x86
#   make test-fuzz     - short libFuzzer runs of the configuration edits and the EDID decoder
#   make test-package  - the packages unpacked and their module loaded by a real Xorg
#   make lint          - shellcheck, licence headers and man pages
#   make nightly       - the soak and the random-input runs at nightly size, sanitized,
#                        and every x11perf test at depths 24, 16 and 8 in a real Xorg
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
I386_BUILD ?= build-i386
FUZZ_BUILD ?= build-fuzz
XORG_BUILD ?= build-xorg
DEB_BUILD  ?= build-deb
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 20
PREFIX     ?=
DESTDIR    ?=

DEPS = bash scripts/install-deps.sh
BUILD_X15 = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build $(BUILD) -j$(JOBS)
BUILD_XORG = cmake -S . -B $(XORG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVIX_PLATFORM=xorg && \
  cmake --build $(XORG_BUILD) -j$(JOBS)
# $(call MISSING,TARGET): what to say when a build that installs no packages fails.
MISSING = { echo "make: the build failed; scripts/install-deps.sh $(1) installs the packages it needs" >&2; exit 1; }

.PHONY: all deps build test demo bench clean install uninstall package test-package lint \
        build-asan test-asan build-tsan test-tsan test-i386 test-fuzz nightly test-xorg

all:
	$(BUILD_XORG) || $(call MISSING,install)

deps:
	$(DEPS) test demo

# The build of the project's own X server host, which make test and make demo use.
build:
	$(BUILD_X15) || $(call MISSING,build)

test:
	$(DEPS) test
	$(BUILD_X15)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

demo:
	$(DEPS) demo
	$(BUILD_X15)
	bash scripts/demo.sh $(BUILD)

bench:
	$(DEPS) bench
	$(BUILD_X15)
	bash scripts/bench.sh $(BUILD)

install:
	$(BUILD_XORG) || $(call MISSING,install)
	DESTDIR="$(DESTDIR)" cmake --install $(XORG_BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build $(XORG_BUILD) --target uninstall

package:
	$(DEPS) package
	bash scripts/package.sh $(DEB_BUILD)

# The packages' module runs in a real Xorg with the Xorg build's emulator in
# place of the dongle; without root or Xorg that part is skipped.
test-package: package
	$(BUILD_XORG)
	bash tests/package/package_test.sh $(DEB_BUILD) $(XORG_BUILD)

lint:
	$(DEPS) lint
	bash scripts/lint.sh

build-asan:
	$(DEPS) asan
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVIX_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# What the soak, the random-input runs and the fuzzers printed, from a build's test log.
COUNTS = grep -h -E '^(soak|hostile) depth|stat::number_of_executed_units' \
  $(1)/Testing/Temporary/LastTest.log || true

# cmake/lsan.supp: known leaks awaiting their fix elsewhere (docs/reliability.md).
test-asan: build-asan
	cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp ctest --output-on-failure -j$(JOBS)
	@$(call COUNTS,$(ASAN_BUILD))

build-tsan:
	$(DEPS) tsan
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVIX_SANITIZE_THREAD=ON
	cmake --build $(TSAN_BUILD) -j$(JOBS)

# A race is a failure. dualwiz's window tests stay out: GTK and fontconfig are
# not instrumented, and race in threads of their own.
test-tsan: build-tsan
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j$(JOBS) -E '^installer\.'

test-i386:
	$(DEPS) i386
	cmake -S . -B $(I386_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake
	cmake --build $(I386_BUILD) -j$(JOBS)
	cd $(I386_BUILD) && ctest --output-on-failure -j$(JOBS)

test-fuzz:
	$(DEPS) fuzz
	cmake -S tests/fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j$(JOBS)
	@$(call COUNTS,$(FUZZ_BUILD))

nightly: build-asan
	cd $(ASAN_BUILD) && RAVIX_NIGHTLY=1 LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp \
	  ctest --output-on-failure -V -L 'soak|hostile'
	$(DEPS) xorg
	$(BUILD_XORG)
	cd $(XORG_BUILD) && RAVIX_NIGHTLY=1 ctest --output-on-failure -L x11perf-sweep
	@grep -h -E '^x11perf depth' $(XORG_BUILD)/Testing/Temporary/LastTest.log || true

# The Xorg build brings its own emulator to preload; its session tests skip
# when Xorg cannot start here (not root, no Xorg).
test-xorg:
	$(DEPS) xorg
	$(BUILD_XORG)
	cd $(XORG_BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(I386_BUILD) $(FUZZ_BUILD) $(XORG_BUILD) $(DEB_BUILD) demo-out
