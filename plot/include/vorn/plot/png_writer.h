// PNG files written a band of rows at a time: each complete group of rows is
// filtered, deflated and written out as IDAT at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn::plot {

enum class PngColorModel : std::uint8_t { Gray, GrayA, Rgb, Rgba };
enum class PngSampleType : std::uint8_t { U8, U16 };

// A band of rows: samples interleaved, rows from the top; 16-bit samples in
// the machine's byte order.
struct PngBand {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PngColorModel model = PngColorModel::Rgba;
  PngSampleType sample = PngSampleType::U8;
  std::vector<std::uint8_t> bytes;
};

struct PngBandError {
  enum class Kind : std::uint8_t { Misuse, Failure };
  Kind kind = Kind::Failure;
  std::string message;
};

class PngBandWriter {
 public:
  static constexpr std::size_t kGroupBytes = 524288;

  // Writes the signature and IHDR for the picture the first band starts.
  static std::optional<PngBandWriter> start(std::vector<std::uint8_t>& out, const PngBand& first,
                                            std::uint32_t height, std::uint8_t level_index, PngBandError* error);
  std::optional<PngBandError> write_band(const PngBand& band);
  std::optional<PngBandError> finish();

 private:
  explicit PngBandWriter(std::vector<std::uint8_t>& out) : m_out(&out) {}
  void write_chunk(const char type[4], const std::uint8_t* data, std::size_t size);

  std::vector<std::uint8_t>* m_out;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::uint32_t m_rows_written = 0;
  std::uint32_t m_adler = 1;
  PngColorModel m_model = PngColorModel::Rgba;
  PngSampleType m_sample = PngSampleType::U8;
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
