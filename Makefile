# Set-up and everyday commands. `make run` builds the router and the checker
# (nothing else) and routes the bundled example; `make test` builds and runs
# every test, normally and under the address and undefined-behaviour
# sanitizers.

JOBS ?= 2
RELEASE_DIR := build/release
ASAN_DIR := build/asan
EXAMPLE := examples/tiny

.PHONY: all release binaries asan run test test-release test-asan bench clean

all: release

release:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Only the router and the checker, for a first run.
binaries:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target Tarvo Tarvo-check

asan:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)

# Routes the example, writes its route solution and congestion picture, and
# checks the route file with the independent checker.
run: binaries
	./$(RELEASE_DIR)/Tarvo $(EXAMPLE)/tiny.aux -plSol $(EXAMPLE)/tiny.pl -o build/tiny.route.out \
		-plot build/tiny
	./$(RELEASE_DIR)/Tarvo-check $(EXAMPLE)/tiny.aux -plSol $(EXAMPLE)/tiny.pl build/tiny.route.out

test-release: release
	(cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS))

test-asan: asan
	(cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS))

# Both suites run even when the first has failures; the target fails if either did.
test: release asan
	@status=0; \
	(cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)) || status=1; \
	(cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)) || status=1; \
	exit $$status

# Every bench/*_benchmark.cpp is a program measuring one phase; other files
# under bench/ are helpers (generators) and are not run here.
bench: release
	@set -e; for src in bench/*_benchmark.cpp; do \
		[ -e "$$src" ] || continue; \
		name=$$(basename $$src .cpp); \
		echo "== $$name"; ./$(RELEASE_DIR)/$$name; \
	done

clean:
	rm -rf build
