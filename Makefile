# The commands a newcomer needs. `make play` builds and starts the game; `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PRESET ?= release
BIN := build/$(PRESET)/src/app/tiltyard

.PHONY: play test deps build asan bench clean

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

bench: build
	@for b in build/$(PRESET)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
