#include "io/dwg/reed_solomon.h"

#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/dwg/decompressor_ac21.h"

namespace kestrand {

namespace {

[[noreturn]] void misuse(const std::string& message) {
  std::fprintf(stderr, "reed_solomon_interleave: %s\n", message.c_str());
  std::abort();
}

// GF(256) over one field polynomial: powers of 2 stored twice (index sums up to
// 509 need no reduction) and their logarithms.
struct GaloisField {
  std::array<std::uint8_t, 510> exp{};
  std::array<std::uint16_t, 256> log{};

  explicit GaloisField(std::uint16_t polynomial) {
    unsigned value = 1;
    for (unsigned i = 0; i < 255; ++i) {
      exp[i] = static_cast<std::uint8_t>(value);
      exp[i + 255] = static_cast<std::uint8_t>(value);
      log[value] = static_cast<std::uint16_t>(i);
      value <<= 1;
      if (value & 0x100) value ^= polynomial;
    }
  }
  std::uint8_t mul(std::uint8_t a, std::uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp[log[a] + log[b]];
  }
};

}  // namespace

CadResult<Ac21PageLayout> ac21_page_layout(std::uint64_t compressed_size, std::uint64_t factor,
                                           std::uint64_t block_data) {
  // Wide arithmetic, so that the error names the real size of any page a
  // file's 64-bit fields can describe.
  using Wide = unsigned __int128;
  const Wide aligned = (Wide{compressed_size} + 7) & ~Wide{7};
  const Wide total = aligned * factor;
  // A block size of 0 holds no data: refused like an empty page rather than divided by.
  if (total < 1 || total > 100000000 || block_data == 0) {
    return CadError::invalid_format(fmt::format("Invalid page buffer size: {} (compressed={}, factor={}, aligned={})",
                                                total, compressed_size, factor, aligned));
  }
  Ac21PageLayout layout;
  layout.total = static_cast<std::uint64_t>(total);
  layout.block_count = (total + block_data - 1) / block_data;
  layout.coded_size = layout.block_count * 255;
  return layout;
}

namespace {

// The R2007 decoder's longest copy is 65,791 bytes from a five-byte
// instruction, so no stream byte yields more than this many output bytes.
constexpr std::uint64_t kAc21MostPerStreamByte = 13159;

// How many leading data bytes of the page the coded bytes at hand reach:
// byte j of code word i lies at j × block_count + i, so a short read still
// reaches into the first words, and past the last byte reached the data are
// all missing.
std::uint64_t ac21_data_reach(std::uint64_t coded_size, std::uint64_t total, std::uint64_t block_count,
                              std::uint64_t block_data) {
  std::uint64_t reach = 0;
  for (std::uint64_t i = 0; i < block_count && i < coded_size; ++i) {
    const std::uint64_t first = i * block_data;
    if (first >= total) break;
    const std::uint64_t held = std::min({block_data, total - first, (coded_size - i + block_count - 1) / block_count});
    reach = std::max(reach, first + held);
  }
  return reach;
}

}  // namespace

std::vector<std::uint8_t> read_ac21_page_bytes(std::span<const std::uint8_t> coded, std::uint64_t total,
                                               std::uint64_t block_count, std::uint64_t block_data,
                                               std::uint64_t compressed_size, std::uint64_t decompressed_size) {
  // Only the first compressed_size data bytes are ever used (a compressed
  // stream's last instruction may read up to 64 bytes past its end, which
  // are the page's own data bytes where it has them), and only those the
  // coded bytes reach exist: the buffer is never sized by the declared sizes
  // alone (the caller's layout allows up to 100,000,000 bytes).
  const bool stored = compressed_size == decompressed_size;
  const std::uint64_t stream_bytes = std::min(total, compressed_size);
  const std::uint64_t used = stream_bytes + (stored ? 0 : std::min<std::uint64_t>(64, total - stream_bytes));
  const std::uint64_t held = std::min(used, ac21_data_reach(coded.size(), total, block_count, block_data));
  std::vector<std::uint8_t> data(static_cast<std::size_t>(held), 0);
  std::uint64_t filled = 0;
  for (std::uint64_t i = 0; i < block_count && filled < held; ++i) {
    const std::uint64_t n = std::min(block_data, held - filled);
    for (std::uint64_t j = 0; j < n; ++j) {
      const std::uint64_t at = j * block_count + i;
      if (at >= coded.size()) break;
      data[static_cast<std::size_t>(filled + j)] = coded[static_cast<std::size_t>(at)];
    }
    filled += n;
  }
  if (stored || held == 0) return data;
  // The stream ends where its bytes in the file end; the output is bounded by
  // the declared size and by what the stream can yield.
  const std::uint64_t out_size = std::min<std::uint64_t>(
      {decompressed_size, 100000000, kAc21MostPerStreamByte * (held + 64)});
  data.resize(data.size() + 64, 0);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(out_size) + 64, 0);
  const auto stream = static_cast<std::uint32_t>(std::min<std::uint64_t>({stream_bytes, held, 0xFFFFFFFFu}));
  decompress_ac21(data, 0, stream, out);
  out.resize(static_cast<std::size_t>(out_size));
  return out;
}

std::vector<std::uint8_t> read_ac21_page_data(std::span<const std::uint8_t> coded, std::uint64_t total,
                                              std::uint64_t block_count, std::uint64_t block_data,
                                              std::uint64_t compressed_size, std::uint64_t decompressed_size) {
  std::vector<std::uint8_t> bytes =
      read_ac21_page_bytes(coded, total, block_count, block_data, compressed_size, decompressed_size);
  const std::uint64_t length = compressed_size == decompressed_size
                                   ? std::min(compressed_size, total)
                                   : std::min<std::uint64_t>(decompressed_size, 100000000);
  bytes.resize(static_cast<std::size_t>(length), 0);
  return bytes;
}

void reed_solomon_interleave(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, std::uint64_t factor,
                             std::uint64_t block_data, std::uint16_t field_polynomial) {
  if (out.size() != factor * 255) {
    misuse(fmt::format("buffer must be factor({}) × 255 = {} bytes, got {}", factor, factor * 255, out.size()));
  }
  if (data.size() > factor * block_data) {
    misuse(fmt::format("data length {} exceeds factor({}) × block_size({}) = {}", data.size(), factor, block_data,
                       factor * block_data));
  }
  if (block_data < 1 || block_data > 254) misuse(fmt::format("block size {} outside 1..254", block_data));
  const GaloisField field(field_polynomial);
  const std::size_t parity = 255 - static_cast<std::size_t>(block_data);
  // Generator: product of (x - 2^r) for r = block_data .. 254, leading 1 first.
  std::vector<std::uint8_t> g{1};
  for (unsigned r = static_cast<unsigned>(block_data); r <= 254; ++r) {
    const std::uint8_t root = field.exp[r % 255];
    std::vector<std::uint8_t> next(g.size() + 1, 0);
    for (std::size_t k = 0; k < g.size(); ++k) {
      next[k] ^= g[k];
      next[k + 1] ^= field.mul(g[k], root);
    }
    g = std::move(next);
  }
  std::fill(out.begin(), out.end(), 0);
  std::array<std::uint8_t, 255> word{};
  std::vector<std::uint8_t> reg(parity);
  for (std::uint64_t i = 0; i < factor; ++i) {
    word.fill(0);
    const std::uint64_t from = i * block_data;
    if (from < data.size()) {
      const std::uint64_t n = std::min<std::uint64_t>(block_data, data.size() - from);
      std::memcpy(word.data(), data.data() + from, static_cast<std::size_t>(n));
    }
    std::fill(reg.begin(), reg.end(), 0);
    for (std::size_t b = 0; b < block_data; ++b) {
      const std::uint8_t f = word[b] ^ reg[0];
      std::memmove(reg.data(), reg.data() + 1, parity - 1);
      reg[parity - 1] = 0;
      if (f != 0) {
        for (std::size_t k = 0; k < parity; ++k) reg[k] ^= field.mul(f, g[k + 1]);
      }
    }
    std::memcpy(word.data() + block_data, reg.data(), parity);
    for (std::size_t j = 0; j < 255; ++j) out[static_cast<std::size_t>(j * factor + i)] = word[j];
  }
}

CadResult<Ac21Metadata> Ac21Metadata::from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSize) {
    return CadError::invalid_format(
        fmt::format("AC1021 metadata buffer too small: {} bytes, expected at least 0x110 (272)", bytes.size()));
  }
  Ac21Metadata metadata;
  std::memcpy(metadata.bytes_.data(), bytes.data(), kSize);
  return metadata;
}

std::uint64_t Ac21Metadata::field(std::size_t offset) const {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes_[offset + static_cast<std::size_t>(i)];
  return value;
}

void Ac21Metadata::set_field(std::size_t offset, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<Ac21DecodedPage> decode_ac21_pages(std::vector<Ac21Page> pages, std::uint64_t data_bytes_per_block) {
  std::vector<Ac21DecodedPage> results(pages.size());
  oneapi::tbb::parallel_for(std::size_t{0}, pages.size(), [&](std::size_t i) {
    Ac21Page& page = pages[i];
    Ac21DecodedPage& result = results[i];
    result.page_number = page.page_number;
    result.page_size = page.page_size;
    if (auto* ready = std::get_if<PageReady>(&page.payload)) {
      result.bytes = std::move(ready->bytes);
    } else if (auto* raw = std::get_if<PageRaw>(&page.payload)) {
      result.bytes = read_ac21_page_bytes(raw->bytes, raw->decoded_size, raw->block_count, data_bytes_per_block,
                                          raw->compressed_size, raw->uncompressed_size);
      std::vector<std::uint8_t>().swap(raw->bytes);
    } else {
      result.failure = std::move(std::get<PageFailed>(page.payload).text);
    }
  });
  return results;
}

}  // namespace kestrand
