# Two commands matter: `make run` and `make test`. Both install what is missing first.
BUILD_DIR := build/cmake
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)
# Where the machine's own Node.js is outside the range the project needs, the set-up installs a
# pinned one here (tools/setup/node.sh); everything below runs with it first on PATH.
export PATH := $(CURDIR)/tools/setup/node/node_modules/node/bin:$(PATH)

.PHONY: all deps configure build run test lint format clean install deb

all: build

deps:
	@bash tools/setup/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash tools/run.sh

# The lint runs inside the suite, so that a lint error fails `make test` but every suite still runs.
test: build
	@bash tests/run-all.sh

# Installs the application, the server, their desktop files, manual pages and service units.
# PREFIX=/usr puts the service's settings in /etc; DESTDIR stages the whole install elsewhere.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# build/velora_<version>_<arch>.deb, packed by CPack from the same build.
deb: build
	@cpack --config $(BUILD_DIR)/CPackConfig.cmake -B build/package >/dev/null
	@mv build/package/velora_*.deb build/
	@ls build/velora_*.deb

lint: deps
	@bash tools/lint.sh

format: deps
	@git ls-files '*.cpp' '*.h' '*.hpp' | xargs -r clang-format -i
	@git ls-files '*.js' '*.mjs' '*.cjs' | xargs -r node_modules/.bin/prettier --write --log-level=warn

clean:
	rm -rf build
