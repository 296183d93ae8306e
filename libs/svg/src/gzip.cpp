// Gzip input of compressed SVG files (.svgz): every member is inflated, with a
// hard cap on the output so a small hostile file cannot claim gigabytes.
#include <zlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "vorn/svg/reader.h"

namespace vorn::svg {
namespace {

Error damaged() { return make_error("SVG: the gzip stream is damaged."); }

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

Result<std::string> read_svg_input(std::span<const std::uint8_t> bytes, std::size_t output_limit) {
  if (bytes.size() < 2 || bytes[0] != 0x1F || bytes[1] != 0x8B) return damaged();

  z_stream zs{};
  // 16 + MAX_WBITS: gzip wrapper only.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return damaged();
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};

  std::string out;
  std::size_t pos = 0;
  char buffer[64 * 1024];
  while (true) {
    const std::size_t remaining = bytes.size() - pos;
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(remaining, std::numeric_limits<uInt>::max()));
    zs.next_in = const_cast<Bytef*>(bytes.data() + pos);
    zs.avail_in = chunk;
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    pos += chunk - zs.avail_in;
    const std::size_t produced = sizeof buffer - zs.avail_out;
    if (produced > output_limit - out.size()) {
      return make_error(fmt::format("SVG: the decompressed file is larger than {} bytes.", output_limit));
    }
    out.append(buffer, produced);
    if (rc == Z_STREAM_END) {
      // Another member may follow; trailing zero padding is tolerated.
      std::span<const std::uint8_t> rest = bytes.subspan(pos);
      if (rest.empty() || all_zero(rest)) return out;
      if (rest.size() < 2 || rest[0] != 0x1F || rest[1] != 0x8B) return damaged();
      if (inflateReset(&zs) != Z_OK) return damaged();
      continue;
    }
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && produced > 0) continue;
    // Z_BUF_ERROR without progress: the input ended inside a member.
    return damaged();
  }
}

}  // namespace vorn::svg
