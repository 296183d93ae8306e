// Throughput of the DXF tag reader on a generated ASCII DXF of about 100 MB:
// a header, then lines, circles, texts and light-weight polylines written the
// way CAD programs write them (right-aligned codes, CR LF, full-precision reals).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <span>
#include <string>

#include "vorn/dxf/codepage.h"
#include "vorn/dxf/reader.h"

namespace {

// Measures four ways of going over the same large DXF text: reading all tags, reading with the
// entities handed to a sink, counting pairs and decoding. The writer appends one group at a time
// to a string, and the generator drives it with a fixed number sequence until a target size is
// reached. The text is built on first use and then shared by the benchmarks, each of which fetches
// it before its timed loop, so generation is not measured. Throughput is reported as bytes of text
// per second of wall time.
class DxfWriter {
 public:
  explicit DxfWriter(std::size_t reserve) { m_text.reserve(reserve); }

  void code(int group) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, group);
    const auto length = static_cast<std::size_t>(result.ptr - buffer);
    // Pads to three columns, so 5 becomes two spaces and a 5 while 330 is left alone. The guard
    // also stops the unsigned subtraction from wrapping for longer codes.
    if (length < 3) m_text.append(3 - length, ' ');
    m_text.append(buffer, length);
    m_text += "\r\n";
  }
  void text(int group, std::string_view value) {
    code(group);
    m_text += value;
    m_text += "\r\n";
  }
  void real(int group, double value) {
    code(group);
    char buffer[32];
    // Six fixed decimals without any locale. The values written here don't exceed 10000, so they
    // need at most 12 of the 32 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    m_text.append(buffer, result.ptr);
    m_text += "\r\n";
  }
  void integer(int group, std::int64_t value) {
    code(group);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_text.append(buffer, result.ptr);
    m_text += "\r\n";
  }
  void handle(int group, std::uint64_t value) {
    code(group);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    // to_chars writes hex digits in lower case, so the letters are raised in place: 1ab becomes
    // 1AB.
    for (char* p = buffer; p < result.ptr; ++p)
      if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    m_text.append(buffer, result.ptr);
    m_text += "\r\n";
  }
  std::size_t size() const { return m_text.size(); }
  // Moves the text out without copying 100 MB, so this must be the last call on the writer.
  std::string take() { return std::move(m_text); }

 private:
  std::string m_text;
};

// A deterministic pseudo-random sequence.
struct Lcg {
  // The fixed start value makes each new generator repeat the same sequence, and so the same file.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  double next(double scale) {
    // Unsigned arithmetic wraps modulo 2^64, which the sequence relies on.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The fraction
    // is at least 0 and below 1; a fraction of 0.5 with scale 50 gives 25.
    return static_cast<double>(state >> 11) / 9007199254740992.0 * scale;
  }
};

std::string make_large_dxf(std::size_t target_bytes) {
  // The extra 1 MiB takes the last record, which may pass the target, and the closing groups, so
  // the string never has to regrow.
  DxfWriter out(target_bytes + (1 << 20));
  Lcg random;
  out.text(0, "SECTION");
  out.text(2, "HEADER");
  out.text(9, "$ACADVER");
  out.text(1, "AC1027");
  out.text(9, "$DWGCODEPAGE");
  out.text(3, "ANSI_1252");
  out.text(9, "$EXTMIN");
  out.real(10, 0.0);
  out.real(20, 0.0);
  out.real(30, 0.0);
  out.text(0, "ENDSEC");
  out.text(0, "SECTION");
  out.text(2, "ENTITIES");
  std::uint64_t handle = 0x100;
  const char* layers[] = {"0", "WALLS", "DOORS", "A-ANNO-TEXT", "E-LIGHTING"};
  int kind = 0;
  // The size is checked between records, so no record is cut short and the text ends slightly
  // above the target.
  while (out.size() < target_bytes) {
    // Layers repeat after 5 records and entity kinds after 4, so all 20 pairings occur: record 4
    // is a line on E-LIGHTING, record 5 a circle on layer 0.
    const char* layer = layers[kind % 5];
    switch (kind % 4) {
      case 0:
        out.text(0, "LINE");
        out.handle(5, handle++);
        out.text(330, "1F");
        out.text(100, "AcDbEntity");
        out.text(8, layer);
        out.text(100, "AcDbLine");
        // Each draw is its own statement, which fixes the order in which the sequence is used up.
        out.real(10, random.next(10000.0));
        out.real(20, random.next(10000.0));
        out.real(30, 0.0);
        out.real(11, random.next(10000.0));
        out.real(21, random.next(10000.0));
        out.real(31, 0.0);
        break;
      case 1:
        out.text(0, "CIRCLE");
        out.handle(5, handle++);
        out.text(330, "1F");
        out.text(100, "AcDbEntity");
        out.text(8, layer);
        out.integer(62, 3);
        out.text(100, "AcDbCircle");
        out.real(10, random.next(10000.0));
        out.real(20, random.next(10000.0));
        out.real(30, 0.0);
        out.real(40, random.next(50.0));
        break;
      case 2:
        out.text(0, "TEXT");
        out.handle(5, handle++);
        out.text(330, "1F");
        out.text(100, "AcDbEntity");
        out.text(8, layer);
        out.text(100, "AcDbText");
        out.real(10, random.next(10000.0));
        out.real(20, random.next(10000.0));
        out.real(30, 0.0);
        out.real(40, 2.5);
        out.text(1, "Room 101 - Office, north wing");
        out.text(100, "AcDbText");
        break;
      case 3: {
        out.text(0, "LWPOLYLINE");
        out.handle(5, handle++);
        out.text(330, "1F");
        out.text(100, "AcDbEntity");
        out.text(8, layer);
        out.text(100, "AcDbPolyline");
        // Must equal the number of vertices the loop below writes.
        out.integer(90, 8);
        out.integer(70, 1);
        out.real(43, 0.0);
        for (int vertex = 0; vertex < 8; ++vertex) {
          out.real(10, random.next(10000.0));
          out.real(20, random.next(10000.0));
        }
        break;
      }
    }
    ++kind;
  }
  out.text(0, "ENDSEC");
  out.text(0, "EOF");
  return out.take();
}

const std::string& large_dxf() {
  // Built once, on the first call, and kept until the program ends. The size is 100 MiB, or
  // 104,857,600 bytes.
  static const std::string text = make_large_dxf(std::size_t{100} << 20);
  return text;
}

void BM_ReadDxfTags(benchmark::State& state) {
  const std::string& text = large_dxf();
  std::size_t tags = 0;
  for (auto _ : state) {
    auto result = vorn::dxf::read_dxf_tags(text, vorn::dxf::kDefaultDxfTagLimit);
    if (!result.ok()) {
      state.SkipWithError(result.error().fmt().c_str());
      // The loop has to be left after SkipWithError, which does not end it by itself.
      break;
    }
    tags = result->size();
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["tags"] = static_cast<double>(tags);
}
BENCHMARK(BM_ReadDxfTags)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read the import makes: the ENTITIES body only split into groups and
// handed to a sink that counts them.
void BM_ReadDxfTagsDeferring(benchmark::State& state) {
  struct CountingSink final : vorn::dxf::DxfBodySink {
    std::uint64_t groups = 0;
    // Adds up batch sizes without looking at the groups, so the sink costs next to nothing beside
    // the read itself.
    void batch(std::span<const vorn::dxf::DxfRawGroup> batch) override { groups += batch.size(); }
    void end_body(std::uint64_t) override {}
  };
  const std::string& text = large_dxf();
  std::uint64_t groups = 0;
  for (auto _ : state) {
    // A fresh sink for each pass, so the reported count is that of one read and not a sum over the
    // iterations.
    CountingSink sink;
    auto result = vorn::dxf::read_dxf_tags_deferring(text, vorn::dxf::kDefaultDxfTagLimit, "ENTITIES", sink);
    if (!result.ok()) {
      state.SkipWithError(result.error().fmt().c_str());
      break;
    }
    groups = sink.groups;
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["deferred_groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_ReadDxfTagsDeferring)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CountDxfPairs(benchmark::State& state) {
  const std::string& text = large_dxf();
  // DoNotOptimize uses the result, which keeps the compiler from dropping the call.
  for (auto _ : state) benchmark::DoNotOptimize(vorn::dxf::count_dxf_pairs(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CountDxfPairs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeDxfText(benchmark::State& state) {
  const std::string& text = large_dxf();
  for (auto _ : state) benchmark::DoNotOptimize(vorn::dxf::decode_dxf_text(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeDxfText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
