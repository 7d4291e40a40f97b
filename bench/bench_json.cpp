// The JSON layer on a 50 MB document of base64 pictures, beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "core/model/base64.h"
#include "core/model/json.h"
#include "core/model/stroke.h"

namespace vx {

struct BenchPicture {
  std::string name;
  SharedText data_b64;
  std::vector<StrokePoint> points;
};
template <class V, RecordOf<BenchPicture> R> void json_fields(V& v, R& r) {
  v.required("name", r.name);
  v.required("dataB64", r.data_b64);
  v.required("points", r.points);
}
constexpr const char* json_record_name(const BenchPicture*) { return "BenchPicture"; }

static const std::vector<BenchPicture>& pictures() {
  static std::vector<BenchPicture> all = [] {
    std::mt19937 rng(7);
    std::vector<BenchPicture> v;
    for (int i = 0; i < 50; ++i) {
      std::string raw(750'000, '\0');  // 1 MB of base64 each
      for (auto& c : raw) c = static_cast<char>(rng());
      BenchPicture p{"picture " + std::to_string(i), SharedText(base64_encode(raw)), {}};
      for (int k = 0; k < 200; ++k) p.points.push_back({k * 0.7f, k * 1.3f, 0.5f + k % 7 * 0.1f});
      v.push_back(std::move(p));
    }
    return v;
  }();
  return all;
}

static const std::string& document() {
  static std::string text = *to_json(pictures(), 60'000'000);
  return text;
}

static void BM_JsonWrite(benchmark::State& state) {
  const auto& pics = pictures();
  for (auto _ : state) {
    auto text = to_json(pics, document().size() + 1024);
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

static void BM_JsonRead(benchmark::State& state) {
  const auto& text = document();
  for (auto _ : state) {
    auto v = parse_json<std::vector<BenchPicture>>(text);
    benchmark::DoNotOptimize(v->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

// The limit: copying the document's bytes once.
static void BM_MemcpyDocument(benchmark::State& state) {
  const auto& text = document();
  std::string copy(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemcpyDocument)->Unit(benchmark::kMillisecond);

// The limit for reading: the same bytes copied into fresh buffers of the pictures' sizes,
// paying the page faults that any reader producing new strings pays.
static void BM_CopyIntoFreshBuffers(benchmark::State& state) {
  const auto& pics = pictures();
  for (auto _ : state) {
    std::vector<std::string> copies;
    for (const auto& p : pics) copies.emplace_back(p.data_b64.str());
    benchmark::DoNotOptimize(copies.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_CopyIntoFreshBuffers)->Unit(benchmark::kMillisecond);

}  // namespace vx
