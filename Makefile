# The README's two commands call `make run` and `make test`; each installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build pages server native run test test-native test-server test-pages stage

deps:
	bash scripts/install-deps.sh

pages:
	bash scripts/build-pages.sh

server:
	bash scripts/build-server.sh

native: pages
	cmake -S apps/desktop/native -B $(BUILD)/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)/native -j $(JOBS)

build: deps pages server native

run: build
	bash scripts/run.sh

test: build
	bash scripts/test.sh

# An installation layout under build/stage; `build` does not need it.
stage: native server
	bash scripts/stage.sh
