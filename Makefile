# Vexlen: `make run` starts the program on the built-in sample book, `make test` runs every test.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
RUN_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
XVFB := xvfb-run -a -s '-screen 0 1600x1000x24'

.PHONY: setup test run bench fuzz clean

setup:
	@bash scripts/setup

test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVX_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 600

run: setup
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)
	@if [ -x $(RUN_DIR)/ui/vexlen ]; then $(RUN_DIR)/ui/vexlen; \
	else echo "The Vexlen program is not built yet: the core library and its tools are."; fi

bench: setup
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@$(XVFB) bash -c 'for b in $(BENCH_DIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true'

fuzz: setup
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-16 \
	  -DCMAKE_C_COMPILER=clang-16 -DVX_TESTS=OFF -DVX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@echo "Fuzz targets are in $(FUZZ_DIR); run one with a corpus folder, e.g. $(FUZZ_DIR)/decode_image_fuzz -max_total_time=60"

clean:
	rm -rf $(TEST_DIR) $(RUN_DIR) $(BENCH_DIR) $(FUZZ_DIR)
