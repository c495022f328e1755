# make play: install what building needs, build, and play varn10 locally.
# make test: install what building and the tests need, build both configurations, run
#            every test; on an x86-64 machine also the arm64 and armhf cross builds'
#            tests and armhf's sanitizer build's, under qemu-user.
# make install: install what building needs, build, then install under PREFIX (default
#            /usr/local), into DESTDIR if set.
# make deb: install what building needs, build, then the Debian package
#            build/varnok_<version>_<arch>.deb.
# make cross ARCH=arm64|armhf: the cross build for a Raspberry Pi's Debian in build-ARCH;
#            make cross-test ARCH=... tests it and its sanitizer build under qemu-user;
#            make deb ARCH=... builds build-ARCH/varnok_<version>_ARCH.deb.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=
# The package lists of tools/install-deps.sh (tools/debian-packages-<list>.txt), and
# whether the build has the tests and benchmarks: only what building needs, but the
# test packages and the tests too for the targets that run them.
DEPS       ?= build
TESTS      ?= OFF
test bench build-asan: DEPS = build test
test bench build-asan: TESTS = ON
ARCH       ?=
HOST_ARCH  := $(shell dpkg --print-architecture 2>/dev/null)
# An ARCH other than this machine's own is a cross build, for one of CROSS_ARCHES.
CROSS_ARCHES := arm64 armhf
CROSS_ARCH := $(filter-out $(HOST_ARCH),$(ARCH))
need_arch = $(if $(filter $(CROSS_ARCHES),$(ARCH)),,$(error ARCH=$(ARCH): the cross builds are ARCH=arm64 and ARCH=armhf))
# make test tests the cross builds too on an x86-64 machine (CI); a Raspberry Pi, or
# TEST_CROSS= on the command line, tests the native builds only. Of their sanitizer
# builds only armhf's: 32-bit is where undefined behaviour differs from x86-64, while
# arm64's ASan run repeats the native one on another 64-bit machine, its tests alone take
# longer under qemu-user than all the other cross tests together, and each of its doors
# holds about 450 MB there (qemu 7.2's record of ASan's shadow pages; one test runs 24
# doors at once): make cross-test ARCH=arm64 JOBS=1 runs it in some 12 GB.
TEST_CROSS ?= $(if $(filter amd64,$(HOST_ARCH)),arm64 armhf)
TEST_CROSS_SANITIZE ?= $(filter armhf,$(TEST_CROSS))

.PHONY: deps build build-asan test play bench format clean install deb cross cross-test

deps:
	@tools/install-deps.sh $(DEPS)

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON -DVARNOK_TESTS=$(TESTS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNOK_WERROR=ON -DVARNOK_SANITIZE=ON -DVARNOK_TESTS=$(TESTS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)
	@for arch in $(TEST_CROSS); do $(MAKE) --no-print-directory cross-test-plain-$$arch || exit 1; done
	@for arch in $(TEST_CROSS_SANITIZE); do \
	  $(MAKE) --no-print-directory cross-test-sanitize-$$arch || exit 1; done

# The directories it creates are 0755 whatever the caller's umask.
install: build
	umask 022 && DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: $(if $(CROSS_ARCH),$(need_arch)cross-build-$(CROSS_ARCH),build)
	cd $(if $(CROSS_ARCH),build-$(CROSS_ARCH),$(BUILD)) && cpack -G DEB

play: build
	@mkdir -p play
	@[ -e play/VARN.ANS ] || cp game/VARN.ANS play/VARN.ANS
	@# A day log started today, so the first run goes straight to the game.
	@[ -e play/VARN.USR ] || printf '"%s","SysOp",0\r\n' "$$(date +%m-%d-%Y)" > play/VARN.USR
	cd play && ../$(BUILD)/varn10 LOCAL

bench: build
	tools/run-bench.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-arm64 build-armhf build-asan-arm64 build-ubsan-armhf

# --- Cross builds: Debian's cross toolchain and :ARCH libraries, the tests under qemu-user ---
# build-ARCH holds the shipped configuration, build-asan-arm64 and build-ubsan-armhf the
# sanitizer build (armhf under qemu-user has UBSan only: see cmake/toolchain-armhf.cmake).
cross_sanitize_dir = $(if $(filter armhf,$1),build-ubsan-$1,build-asan-$1)
.PHONY: $(foreach a,$(CROSS_ARCHES),cross-deps-$a cross-build-$a cross-sanitize-$a cross-test-$a \
  cross-test-plain-$a cross-test-sanitize-$a)

cross:
	$(need_arch)
	@$(MAKE) --no-print-directory cross-build-$(ARCH)

cross-test:
	$(need_arch)
	@$(MAKE) --no-print-directory cross-test-$(ARCH)

# The cross trees have the tests (and the packaging test), whatever they are built for.
$(CROSS_ARCHES:%=cross-deps-%): cross-deps-%:
	@tools/install-deps.sh --arch $* build test cross

$(CROSS_ARCHES:%=cross-build-%): cross-build-%: cross-deps-%
	cmake -S . -B build-$* -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$*.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON
	cmake --build build-$* -j $(JOBS)

$(CROSS_ARCHES:%=cross-sanitize-%): cross-sanitize-%: cross-deps-%
	cmake -S . -B $(call cross_sanitize_dir,$*) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$*.cmake -DCMAKE_BUILD_TYPE=Debug \
	  -DVARNOK_WERROR=ON -DVARNOK_SANITIZE=ON
	cmake --build $(call cross_sanitize_dir,$*) -j $(JOBS)

$(CROSS_ARCHES:%=cross-test-plain-%): cross-test-plain-%: cross-build-%
	cd build-$* && ctest --output-on-failure -j $(JOBS)

$(CROSS_ARCHES:%=cross-test-sanitize-%): cross-test-sanitize-%: cross-sanitize-%
	cd $(call cross_sanitize_dir,$*) && ctest --output-on-failure -j $(JOBS)

$(CROSS_ARCHES:%=cross-test-%): cross-test-%: cross-test-plain-% cross-test-sanitize-%
