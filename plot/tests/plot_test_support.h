// Small plot-file builders for the plot tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::plot::testing {

// Writes least significant byte first into space that must already exist: out needs at least at +
// 4 bytes. For example, 0x01020304 at 48 puts 04 03 02 01 in bytes 48 to 51.
inline void put_u32le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> zlib_of(const std::string& text) {
  // compressBound gives the worst-case size; compress2 then overwrites it with the length really
  // used, so the resize below drops the unused tail.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::vector<std::uint8_t> out(size);
  compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 6);
  out.resize(size);
  return out;
}

struct PlotFileParts {
  std::vector<std::uint8_t> body;
  std::uint32_t checksum = 0;
  std::uint32_t text_length = 0;
  std::uint32_t body_length = 0;
};

inline PlotFileParts parts_for(const std::string& text) {
  PlotFileParts p;
  p.body = zlib_of(text);
  // The Adler-32 starts from 1 and runs over the compressed body, not over the text.
  p.checksum = static_cast<std::uint32_t>(adler32(1, p.body.data(), static_cast<uInt>(p.body.size())));
  p.text_length = static_cast<std::uint32_t>(text.size());
  p.body_length = static_cast<std::uint32_t>(p.body.size());
  return p;
}

// Header fields are copied from the parts without being recomputed, so a field changed after
// parts_for reaches the file as it stands.
inline std::vector<std::uint8_t> plot_file(const PlotFileParts& p) {
  std::vector<std::uint8_t> out(60, ' ');
  const std::string marker = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
  // The marker is exactly 48 characters and fills bytes 0 to 47; the bound keeps it off the
  // checksum at 48.
  for (std::size_t i = 0; i < marker.size() && i < 48; ++i) out[i] = static_cast<std::uint8_t>(marker[i]);
  put_u32le(out, 48, p.checksum);
  put_u32le(out, 52, p.text_length);
  put_u32le(out, 56, p.body_length);
  out.insert(out.end(), p.body.begin(), p.body.end());
  return out;
}

inline std::vector<std::uint8_t> plot_file(const std::string& text) { return plot_file(parts_for(text)); }

}  // namespace vorn::plot::testing
