# make play: install what is missing, build, and play varn10 locally.
# make test: install what is missing, build both configurations, run every test.
# make install: build, then install under PREFIX (default /usr/local), into DESTDIR if set.
# make deb: build, then the Debian package build/varnok_<version>_<arch>.deb.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: deps build build-asan test play bench format clean install deb

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNOK_WERROR=ON -DVARNOK_SANITIZE=ON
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
