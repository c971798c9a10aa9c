# The commands a newcomer needs. `make play` builds and starts the game; `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= release
BIN := build/$(PRESET)/src/app/tiltyard

.PHONY: play test deps build asan bench clean web serve test-web deb fuzz soak

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	@bash scripts/play.sh $(BIN)

test: build
	@bash scripts/run-tests.sh $(PRESET) $(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@bash scripts/run-tests.sh asan $(JOBS)

# The Debian package of the release build: build/deb/tiltyard_<version>_<arch>.deb.
deb: build
	@cd build/$(PRESET) && cpack -G DEB -B $(CURDIR)/build/deb >/dev/null
	@ls build/deb/*.deb

bench: build
	@for b in build/$(PRESET)/bench/bench_*; do echo "== $$b"; $$b; done

# The libFuzzer harnesses of fuzz/ (clang, with AddressSanitizer + UBSan), FUZZ_SECONDS each.
FUZZ_SECONDS ?= 180
fuzz:
	@bash scripts/install-deps.sh --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

# 1,000 seeded runs of every scene with random scripted input under the sanitizers, the report's
# invariants checked all through; one line of summary.
SOAK_MATCHES ?= 1000
soak: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target tiltyard_soak
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 build/asan/tests/tiltyard_soak --matches $(SOAK_MATCHES) --jobs $(JOBS)

# The browser build: build/web (make serve shows it on 127.0.0.1:8080, with a daily board on
# 127.0.0.1:8787 when tiltyard-board is built); test-web plays it in
# headless Chromium with a phone's touch screen.
web:
	@bash scripts/install-deps.sh --browser
	@JOBS=$(JOBS) bash scripts/web-build.sh

serve:
	@bash scripts/serve.sh

# The browser test also replays across builds: the desktop program's recordings in the page, the
# page's with the desktop program and with the command line built as WebAssembly (build/web-cli).
test-web: build
	@bash scripts/install-deps.sh --browser
	@JOBS=$(JOBS) bash scripts/web-build.sh --cli
	@bash scripts/web-test-deps.sh
	@cd tests/web && npm test

clean:
	rm -rf build
