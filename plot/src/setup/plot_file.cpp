// The .ctb/.stb/.pc3 container: header checks, body checksum, zlib body with
// an output limit, text length and the text's encoding.
#include "vorn/plot/plot_file.h"

#include <zlib.h>

#include <cstring>

#include "vorn/base/utf8.h"

namespace vorn::plot {

namespace {

// Unpacks a plotting file into text. unpack_plot_file checks the marker and header, cuts out the
// compressed body, compares its checksum and inflates it with a size limit, then settles the
// text's encoding. Damage that still leaves readable text is collected as warnings in the result,
// while a missing header, a body that can't be inflated or text that is clearly too short ends in
// an error.
constexpr char kMarker[] = "PIAFILEVERSION_";
// The last twelve bytes of the header are three 32-bit numbers at 48, 52 and 56: checksum, text
// length and body length.
constexpr std::size_t kHeader = 60;

// Reads the low byte first, so 01 02 00 00 gives 513. The caller must make sure that four bytes
// exist from the given position.
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::string from_windows_1252(std::string_view bytes) {
  static constexpr char32_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    // Windows-1252 differs from Latin-1 just in 0x80 to 0x9F, so other bytes are their own code
    // point. Byte 0x80 becomes U+20AC, and the five unassigned bytes become U+FFFD.
    const char32_t c = b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : char32_t{b};
    utf8_append(out, c);
  }
  return out;
}

}  // namespace

PlotResult<std::vector<std::uint8_t>> inflate_zlib(std::span<const std::uint8_t> body, std::size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return PlotError::message("Invalid output buffer size");
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[65536];
  z.next_in = const_cast<Bytef*>(body.data());
  std::size_t remaining = body.size();
  int rc = Z_OK;
  std::string reason;
  while (true) {
    if (z.avail_in == 0 && remaining > 0) {
      // zlib counts input in a uInt, which can be narrower than size_t, so the body is announced
      // in pieces of at most 1 GiB. inflate moves next_in forward itself, so just the count needs
      // refilling.
      const std::size_t take = std::min<std::size_t>(remaining, 1u << 30);
      z.avail_in = static_cast<uInt>(take);
      remaining -= take;
    }
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof chunk - z.avail_out;
    // Tested before the chunk is appended, so the result can't grow past the limit however far the
    // body expands.
    if (out.size() + produced > limit) {
      reason = "Output size exceeded the specified limit";
      break;
    }
    // The last chunk can arrive together with Z_STREAM_END, so the output is kept before the
    // status is examined.
    out.insert(out.end(), chunk, chunk + produced);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_DATA_ERROR) {
      reason = z.msg != nullptr && std::strcmp(z.msg, "incorrect data check") == 0 ? "Adler32 checksum mismatch"
                                                                                  : "Invalid input data";
      break;
    }
    if (rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR || rc == Z_NEED_DICT) {
      reason = "Invalid input data";
      break;
    }
    // With no input left and nothing produced, another call can't make progress. Without this exit
    // a cut-off stream would loop forever.
    if (z.avail_in == 0 && remaining == 0 && produced == 0) {
      reason = "Truncated input stream";
      break;
    }
  }
  // Failures inside the loop break out instead of returning, so zlib's state is released on every
  // path.
  inflateEnd(&z);
  if (!reason.empty()) return PlotError::message(reason);
  return out;
}

PlotResult<UnpackedPlotFile> unpack_plot_file(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 15 || std::memcmp(bytes.data(), kMarker, 15) != 0)
    return PlotError::message("not a CTB, STB or PC3 file (no PIA file header)");
  if (bytes.size() < kHeader) return PlotError::message("the plotting file's header is truncated");
  UnpackedPlotFile result;
  const std::uint32_t checksum = read_u32(bytes, 48);
  const std::uint32_t text_length = read_u32(bytes, 52);
  const std::uint32_t body_length = read_u32(bytes, 56);
  const std::size_t available = bytes.size() - kHeader;
  std::span<const std::uint8_t> body = bytes.subspan(kHeader);
  // A body shorter than announced is still tried in full, after a warning. An announced length of
  // 0 also takes all the bytes after the header, and surplus bytes are cut off otherwise.
  if (available < body_length) {
    result.warnings.push_back("the header announces " + std::to_string(body_length) +
                              " compressed bytes but the file holds " + std::to_string(available));
  } else if (body_length != 0) {
    body = body.first(body_length);
  }
  // The inner call with a null buffer yields Adler-32's starting value. A mismatch is just a
  // warning here; the zlib stream's own check decides in inflate_zlib.
  const uLong adler = adler32_z(adler32_z(0, nullptr, 0), body.data(), body.size());
  if (adler != checksum) result.warnings.push_back("the compressed payload's checksum does not match");

  PlotResult<std::vector<std::uint8_t>> inflated = inflate_zlib(body, kPlotFileMaxText);
  if (!inflated) {
    return PlotError::message("the plotting file's compressed body doesn't decompress: " + inflated.error().text);
  }
  std::vector<std::uint8_t>& data = inflated.value();
  const std::uint64_t n = data.size();
  // Up to 16 missing bytes are tolerated. With 1000 announced, 984 bytes pass with a warning and
  // 983 are an error. Text longer than announced also gets just a warning.
  if (n + 16 < text_length) {
    return PlotError::message("the plotting file is cut off: it announces " + std::to_string(text_length) +
                              " bytes of text but only " + std::to_string(n) + " were read");
  }
  if (n != text_length) {
    result.warnings.push_back("the header announces " + std::to_string(text_length) + " bytes of text but " +
                              std::to_string(n) + " were read");
  }
  while (!data.empty() && data.back() == 0) data.pop_back();
  // Trailing zero bytes were removed after the length checks, because the announced length is
  // compared with the unstripped data.
  const std::string_view raw(reinterpret_cast<const char*>(data.data()), data.size());
  // Valid UTF-8 is taken as it is. Otherwise each byte is converted as Windows-1252, which can't
  // fail, so the text is still returned.
  if (utf8_is_valid(raw)) {
    result.text.assign(raw);
  } else {
    result.text = from_windows_1252(raw);
    result.warnings.push_back("descriptions were read as Windows-1252 text (the file is not UTF-8)");
  }
  return result;
}

}  // namespace vorn::plot
