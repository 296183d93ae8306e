// PNG row filtering: picks, per row, the filter whose output has the smallest
// sum of absolute signed byte values (None, Sub, Up, Average, Paeth in this
// order; a tie keeps the earlier one).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::image_codecs {

// Writes the filter type byte followed by the filtered row into `out`
// (row_bytes + 1 bytes). `previous` is null at the top of the picture.
void filter_png_row(const std::uint8_t* row, const std::uint8_t* previous, std::size_t row_bytes,
                    std::size_t bytes_per_pixel, std::uint8_t* out);

}  // namespace vorn::image_codecs
