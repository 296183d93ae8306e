// PNG encoder: rows are filtered and deflated in independent pieces (each ends
// with a sync flush, so the pieces concatenate into one deflate stream), which
// lets large pictures compress on several threads with the same output as one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/image_codecs/image.h"

namespace vorn::image_codecs {

struct PngPiece {
  std::vector<std::uint8_t> compressed;  // raw deflate data
  std::uint64_t raw_length = 0;          // filtered bytes (filter byte + row) in the piece
  std::uint32_t adler = 1;               // Adler-32 of the filtered bytes
};

struct PngRowRun {
  std::span<const std::uint8_t> rows;      // complete raw rows
  std::span<const std::uint8_t> previous;  // the row before them; empty at the top
  std::size_t row_bytes = 0;
  std::size_t bytes_per_pixel = 1;
  std::size_t rows_per_piece = 1;
  int level = 6;
  bool last = false;  // the last piece ends the deflate stream
  unsigned threads = 1;
};

// Filters and compresses a run of rows into pieces of at most rows_per_piece
// rows, in row order; none when the arguments do not describe whole rows or
// zlib fails.
std::optional<std::vector<PngPiece>> encode_png(const PngRowRun& run);

// Row-wise PNG writer: the header on creation, rows in any batch size, then the
// end of the stream with the IEND chunk.
class PngStream {
 public:
  static Result<PngStream> begin(std::uint32_t width, std::uint32_t height, ColorModel model, SampleType type,
                                 const EncoderOptions& options = {});

  // Appends whole rows, in the stream's model and type (machine byte order for
  // 16-bit samples).
  Result<void> write_rows(std::span<const std::uint8_t> rows);
  // Appends the rows of an image of the stream's width, model and type.
  Result<void> write_image(const Image& image);
  // Ends the stream; fails when fewer rows than the height were written.
  Result<std::vector<std::uint8_t>> finish();

 private:
  PngStream() = default;
  Result<void> flush(bool last);

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  ColorModel model_ = ColorModel::Rgba;
  SampleType type_ = SampleType::U8;
  EncoderOptions options_;
  std::size_t row_bytes_ = 0;
  std::size_t bytes_per_pixel_ = 0;
  std::size_t rows_per_piece_ = 1;
  std::size_t batch_rows_ = 1;
  std::uint64_t rows_written_ = 0;
  std::uint32_t adler_ = 1;
  bool header_written_ = false;
  std::vector<std::uint8_t> pending_;   // raw rows not yet compressed (PNG byte order)
  std::vector<std::uint8_t> previous_;  // the last row compressed
  std::vector<std::uint8_t> out_;
};

// A whole image as PNG file bytes (8 or 16 bits per sample, see
// negotiate_pixel_format).
Result<std::vector<std::uint8_t>> encode_png(const Image& image, const EncoderOptions& options = {});

}  // namespace vorn::image_codecs
