// Throughput of the DWG bit reader on a stream of mixed primitives at odd bit
// offsets, and of the R2004 and R2007 decompressors on generated pages.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "io/dwg/decompressor_ac18.h"
#include "io/dwg/decompressor_ac21.h"
#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/dwg_stream_writers/bit_writer.h"

namespace {

using namespace kestrand;

constexpr int kRecords = 20000;

std::vector<std::uint8_t> mixed_stream() {
  BitWriter w(DwgVersion::AC1018, CodePage::windows_1252());
  w.write_bit(true);
  for (int i = 0; i < kRecords; ++i) {
    w.write_bit_short(static_cast<std::int16_t>(i));
    w.write_bit_long(i * 1000);
    w.write_bit_double(i * 0.5);
    w.write_bd_point(i, -i, 0.25);
    w.write_handle_reference(5, static_cast<std::uint64_t>(i) + 0x100);
    w.write_variable_text("LAYER_NAME");
  }
  return std::move(w).into_bytes();
}

void BM_BitReaderMixedPrimitives(benchmark::State& state) {
  const DwgBytes data = make_dwg_bytes(mixed_stream());
  for (auto _ : state) {
    BitReader r(data, DwgVersion::AC1018);
    r.read_bit();
    double sum = 0;
    for (int i = 0; i < kRecords; ++i) {
      sum += r.read_bit_short() + r.read_bit_long() + r.read_bit_double();
      const auto p = r.read_3bd();
      sum += p[0] + r.read_handle_value(r.read_raw_char() & 0x0F);
      benchmark::DoNotOptimize(r.read_variable_text());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data->size()));
}
BENCHMARK(BM_BitReaderMixedPrimitives);

void BM_BitReaderRawRunsAtOffset(benchmark::State& state) {
  const DwgBytes data = make_dwg_bytes(std::vector<std::uint8_t>(1 << 20, 0x5A));
  std::vector<std::uint8_t> out(4096);
  for (auto _ : state) {
    BitReader r(data, DwgVersion::AC1018);
    r.read_bit();
    for (int i = 0; i < 255; ++i) r.read_raw_bytes(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 255 * 4096);
}
BENCHMARK(BM_BitReaderRawRunsAtOffset);

// An R2004 stream: 18-byte literal runs, each followed by a 16-byte back
// reference, expanding to about 1 MiB.
std::vector<std::uint8_t> ac18_stream(std::size_t& expected) {
  std::vector<std::uint8_t> in;
  expected = 0;
  for (int block = 0; block < 30000; ++block) {
    in.push_back(0x0F);  // 18 literals
    for (int i = 0; i < 18; ++i) in.push_back(static_cast<std::uint8_t>(block * 7 + i));
    in.push_back(0x2E);  // near reference, length 16
    in.push_back(0x20);  // offset field 8: distance 9, no trailing literals
    in.push_back(0x00);
    expected += 34;
  }
  in.push_back(0x11);
  return in;
}

void BM_DecompressAc18(benchmark::State& state) {
  std::size_t expected = 0;
  const std::vector<std::uint8_t> in = ac18_stream(expected);
  for (auto _ : state) benchmark::DoNotOptimize(decompress_ac18(in, expected));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(expected));
}
BENCHMARK(BM_DecompressAc18);

// An R2007 stream: 32-byte literal runs, each followed by a 15-byte reference.
void BM_DecompressAc21(benchmark::State& state) {
  std::vector<std::uint8_t> in;
  std::size_t produced = 0;
  in.push_back(0x0F);  // first literal run: 0x17 + 9 = 32 bytes
  in.push_back(0x09);
  for (int block = 0; block < 20000; ++block) {
    for (int i = 0; i < 32; ++i) in.push_back(static_cast<std::uint8_t>(block + i));
    produced += 32;
    in.push_back(0xF0);  // short form: 15 bytes from distance 1
    in.push_back(0x00);
    produced += 15;
    in.push_back(0x0F);  // the next literal run of 32 bytes
    in.push_back(0x09);
  }
  std::vector<std::uint8_t> out(produced + 64);
  for (auto _ : state) {
    decompress_ac21(in, 0, static_cast<std::uint32_t>(in.size()), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(produced));
}
BENCHMARK(BM_DecompressAc21);

}  // namespace
