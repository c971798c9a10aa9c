# The commands a newcomer needs. `make play` builds and starts the game; `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= release
BIN := build/$(PRESET)/src/app/tiltyard

.PHONY: play test deps build asan bench clean web serve test-web deb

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

# The browser build: build/web (make serve shows it on 127.0.0.1:8080); test-web plays it in
# headless Chromium with a phone's touch screen.
web:
	@bash scripts/install-deps.sh --browser
	@JOBS=$(JOBS) bash scripts/web-build.sh

serve:
	@node scripts/web-serve.mjs build/web

test-web: web
	@cd tests/web && npm ci --silent
	@cd tests/web && npm test

clean:
	rm -rf build
