#include "io/dwg/file_headers/ac21_page_encoding.h"

#include <algorithm>

#include "io/dwg/compressor_ac21/compressor_ac21.h"
#include "io/dwg/crc/ac21_checks.h"
#include "io/dwg/file_headers/ac21_random.h"
#include "io/dwg/reed_solomon.h"

namespace kestrand {

namespace {

std::uint64_t round_up_8(std::uint64_t n) { return (n + 7) / 8 * 8; }

}  // namespace

Ac21EncodedPage encode_ac21_page_chunk(std::span<const std::uint8_t> piece, std::uint64_t encoding,
                                   bool store_uncompressed) {
  Ac21EncodedPage page;
  page.original_size = piece.size();
  page.checksum = seeded_adler32(0, piece);
  if (encoding == 1) {
    const std::uint64_t padded = round_up_8(piece.size());
    const std::uint64_t blocks = (padded + 250) / 251;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(blocks * 251), 0);
    std::copy(piece.begin(), piece.end(), buffer.begin());
    Ac21Random random(0);
    random.fill_bytes(std::span(buffer).subspan(static_cast<std::size_t>(padded)));
    std::vector<std::uint8_t> coded(static_cast<std::size_t>(blocks * 255));
    reed_solomon_interleave(buffer, coded, blocks, 251, 0x11D);
    page.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(padded));
    page.bytes.reserve(static_cast<std::size_t>(padded + 4 * blocks));
    for (std::uint64_t i = 0; i < blocks; ++i) {
      for (std::uint64_t j = 251; j < 255; ++j) page.bytes.push_back(coded[static_cast<std::size_t>(j * blocks + i)]);
    }
    page.stored_size = piece.size();
    page.crc = ac21_page_crc(piece, 0);
    return page;
  }
  const std::vector<std::uint8_t> compressed = compress_ac21(piece);
  const bool use_compressed = !store_uncompressed && compressed.size() < piece.size();
  const std::span<const std::uint8_t> stored = use_compressed ? std::span<const std::uint8_t>(compressed) : piece;
  const std::uint64_t blocks = (round_up_8(stored.size()) + 250) / 251;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(blocks * 251), 0);
  std::copy(stored.begin(), stored.end(), buffer.begin());
  page.bytes.resize(static_cast<std::size_t>(blocks * 255));
  reed_solomon_interleave(buffer, page.bytes, blocks, 251, 0x11D);
  page.stored_size = stored.size();
  page.crc = ac21_page_crc(stored, 0);
  return page;
}

Ac21EncodedSystemPage encode_ac21_system_page(std::uint64_t crc_seed, std::span<const std::uint8_t> payload,
                                          std::uint64_t page_size) {
  Ac21EncodedSystemPage page;
  page.uncompressed_size = payload.size();
  page.uncompressed_crc = ac21_page_crc(payload, crc_seed);
  const std::vector<std::uint8_t> compressed = compress_ac21(payload);
  const std::span<const std::uint8_t> stored =
      compressed.size() < payload.size() ? std::span<const std::uint8_t>(compressed) : payload;
  page.stored_size = stored.size();
  page.stored_crc = ac21_page_crc(stored, crc_seed);
  const std::uint64_t h = round_up_8(stored.size());
  page.repeat_count = h == 0 ? 1 : std::max<std::uint64_t>(2, ((page_size / 255) * 239) / h);
  const std::uint64_t blocks = (page.repeat_count * h + 238) / 239;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(blocks * 239), 0);
  for (std::uint64_t copy = 0; copy < page.repeat_count; ++copy) {
    std::copy(stored.begin(), stored.end(), buffer.begin() + static_cast<std::ptrdiff_t>(copy * h));
  }
  page.bytes.resize(static_cast<std::size_t>(blocks * 255));
  reed_solomon_interleave(buffer, page.bytes, blocks, 239, 0x169);
  return page;
}

}  // namespace kestrand
