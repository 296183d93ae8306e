// PNG files written a band of rows at a time: each complete group of rows is
// filtered, deflated and written out as IDAT at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorn/image_codecs/image.h"

namespace vorn::plot {

struct PngBandError {
  enum class Kind : std::uint8_t { Misuse, Failure };
  Kind kind = Kind::Failure;
  std::string message;
};

class PngBandWriter {
 public:
  static constexpr std::size_t kGroupBytes = 524288;

  // Writes the signature and IHDR for the picture the first band starts: its
  // width and the colour model and sample type PNG stores closest to its own.
  // The first band's rows are not written here.
  static std::optional<PngBandWriter> start(std::vector<std::uint8_t>& out, const image_codecs::Image& first,
                                            std::uint32_t height, std::uint8_t level_index, PngBandError* error);
  // Adds the band's rows (the first band included); a band of another colour
  // model or sample type is converted to the picture's.
  std::optional<PngBandError> write_band(const image_codecs::Image& band);
  std::optional<PngBandError> finish();

 private:
  explicit PngBandWriter(std::vector<std::uint8_t>& out) : m_out(&out) {}
  void write_chunk(const char type[4], const std::uint8_t* data, std::size_t size);

  std::vector<std::uint8_t>* m_out;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::uint32_t m_rows_written = 0;
  std::uint32_t m_adler = 1;
  image_codecs::SampleType m_sample_type = image_codecs::SampleType::U8;
  image_codecs::ColorModel m_color_model = image_codecs::ColorModel::Rgba;
  bool m_zlib_header_written = false;
  std::uint8_t m_level_index = 2;
  std::vector<std::uint8_t> m_pending;
  std::vector<std::uint8_t> m_previous_row;
  bool m_finished = false;
};

// Appends a PNG file of a straight RGBA picture; false (output untouched)
// for an empty picture or a wrong byte count.
bool encode_png_image(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height,
                      const std::vector<std::uint8_t>& rgba);

}  // namespace vorn::plot
