# make play: install what building needs, build, and play varn10 locally.
# make test: install what building and the tests need, build both configurations, run
#            every test.
# make install: install what building needs, build, then install under PREFIX (default
#            /usr/local), into DESTDIR if set.
# make deb: install what building needs, build, then the Debian package
#            build/varnok_<version>_<arch>.deb.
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

.PHONY: deps build build-asan test play bench format clean install deb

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

# The directories it creates are 0755 whatever the caller's umask.
install: build
	umask 022 && DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: build
	cd $(BUILD) && cpack -G DEB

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
	rm -rf $(BUILD) $(BUILD_ASAN)
