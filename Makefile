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

# Builds the fuzz targets and their seed corpora (made from the built-in pictures and sample
# books), then runs each target over its corpus for FUZZ_SECONDS. Every target runs even when
# an earlier one finds something; the findings of this run (kept in $(FUZZ_DIR)/artifacts)
# are listed at the end, and make then fails. The system libraries' exit-time caches are no
# findings: tools/fuzz/lsan.supp.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS := decode_image_fuzz project_file_fuzz
fuzz: setup
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-16 \
	  -DCMAKE_C_COMPILER=clang-16 -DVX_TESTS=OFF -DVX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@mkdir -p $(FUZZ_DIR)/artifacts
	@stamp=$(FUZZ_DIR)/artifacts/.run; touch $$stamp; failed=""; \
	for t in $(FUZZ_TARGETS); do \
	  echo "== $$t for $(FUZZ_SECONDS) s over $(FUZZ_DIR)/corpus/$$t"; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/fuzz/lsan.supp:print_suppressions=0 \
	  $(FUZZ_DIR)/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- $(FUZZ_DIR)/corpus/$$t || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then \
	  echo "== Findings in:$$failed"; \
	  find $(FUZZ_DIR)/artifacts -type f -newer $$stamp ! -name .run | sort; \
	  exit 1; \
	fi; \
	echo "== No findings in: $(FUZZ_TARGETS)"

clean:
	rm -rf $(TEST_DIR) $(RUN_DIR) $(BENCH_DIR) $(FUZZ_DIR)
