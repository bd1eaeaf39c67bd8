# The README's two commands call `make run` and `make test`; each installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)
# Compiler warnings fail the native build (`make run WERROR=OFF` only shows them). One setting for
# every target, so that switching between them never rebuilds the whole program.
WERROR ?= ON

.PHONY: deps build pages server native run test stage version package lint-deps lint format format-check \
	test-native test-server test-pages test-mcp test-drift test-stage test-package test-sanitize

deps:
	bash scripts/install-deps.sh

pages:
	bash scripts/build-pages.sh

server:
	bash scripts/build-server.sh

native: pages
	cmake -S apps/desktop/native -B $(BUILD)/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSKRA_WERROR=$(WERROR)
	cmake --build $(BUILD)/native -j $(JOBS)

build: deps pages server native

run: build
	bash scripts/run.sh

# Installs, builds, checks formatting and lint, then runs every suite below, each stage timed
# (scripts/test.sh). A file that drifts from the formatters' style, or that a linter finds fault
# with, fails the run before any suite starts.
test:
	bash scripts/test.sh

# One suite at a time, after building what it needs (deps are assumed installed).
test-native: native server
	bash scripts/test-native.sh

test-server: server
	bash scripts/test-server.sh

test-pages: native server
	bash scripts/test-pages.sh

test-mcp: server
	bash scripts/test-mcp.sh

test-drift: native
	bash scripts/test-drift.sh

test-stage: native server
	bash scripts/test-stage.sh

# The native tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in $(BUILD)/native-asan.
test-sanitize: pages server
	bash scripts/test-sanitize.sh

# An installation layout under build/stage; `build` does not need it.
stage: native server
	bash scripts/stage.sh

# Writes the version in VERSION into every package file and the MCP server (the native build reads
# VERSION itself). The test command fails while one of them disagrees.
version:
	node tools/version/version.mjs

# Formatting and linting; the tools come from `bash scripts/install-deps.sh lint` and the root
# package.json. `make format` rewrites files in place; `make format-check` only reports.
CXX_SOURCES = $(shell git ls-files 'apps/desktop/native/*.cpp' 'apps/desktop/native/*.hpp')
JS_SOURCES = $(shell git ls-files '*.js' '*.mjs') packages/mcp/oskra-mcp
SH_SOURCES = $(shell git ls-files '*.sh') .ci/run

lint-deps:
	bash scripts/install-deps.sh lint
	bash scripts/npm-ci.sh .

format: lint-deps
	clang-format-16 -i $(CXX_SOURCES)
	npx prettier --write --log-level warn $(JS_SOURCES)

format-check: lint-deps
	clang-format-16 --dry-run -Werror $(CXX_SOURCES)
	npx prettier --check --log-level warn $(JS_SOURCES)

# The type check resolves the service's imports against its installed packages, hence `server`.
lint: lint-deps native server
	npx eslint .
	npx tsc -p tsconfig.json
	node tools/lint/dead-exports.mjs
	shellcheck -x -S warning $(SH_SOURCES)
	bash scripts/lint-native.sh

# The Debian package under build/package (with OSKRA_SIGNING_KEY also the updater's signed
# archive); see docs/updates.md.
package: native server
	bash scripts/package.sh

test-package: native server
	bash scripts/test-package.sh
