// The base text toolkit on 16 MiB of text: UTF-8 validation (mostly ASCII and
// mixed), lossy repair, and Unicode white-space trimming of short values.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace {

// Whole blocks are appended until 16 MiB is reached, so the text can run slightly over: the
// 22-byte ASCII block ends at 16,777,222 bytes. The rates are therefore computed from the real
// size.
std::string make_text(bool mixed) {
  std::string text;
  text.reserve(16u << 20);
  while (text.size() < (16u << 20)) {
    text += "  10\n123.456\n  0\nLINE\n";
    if (mixed) text += "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\xE6\x96\x87\n";
  }
  return text;
}

void validate(benchmark::State& state) {
  // The argument registered below selects the text: 0 for pure ASCII, 1 for mixed.
  const std::string text = make_text(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(vorn::utf8_is_valid(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(validate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void repair(benchmark::State& state) {
  std::string text = make_text(true);
  // FF is invalid anywhere in UTF-8, so about one repair is forced per 4096 bytes, more where it
  // splits a character.
  for (std::size_t i = 1000; i < text.size(); i += 4096) text[i] = '\xFF';
  for (auto _ : state) benchmark::DoNotOptimize(vorn::utf8_repair(text).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(repair)->Unit(benchmark::kMillisecond);

void trim_values(benchmark::State& state) {
  const std::vector<std::string> values = {"  LINE", "123.456  ", "\xC2\xA0name\xE3\x80\x80", "plain", " \t 0 \r"};
  for (auto _ : state) {
    std::size_t total = 0;
    // Cycles through the five values, 40,000 times each; summing the sizes keeps the calls from
    // being optimized away.
    for (int k = 0; k < 200'000; ++k) total += vorn::trim_unicode_space(values[k % values.size()]).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 200'000);
}
BENCHMARK(trim_values)->Unit(benchmark::kMillisecond);

}  // namespace
