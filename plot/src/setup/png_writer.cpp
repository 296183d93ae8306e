// PNG output a band of rows at a time: chunk framing with CRC-32, the zlib
// header and running Adler-32 around deflate pieces of filtered rows.
#include "vorn/plot/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "vorn/image_codecs/image.h"
#include "vorn/image_codecs/png.h"

namespace vorn::plot {

namespace {

// Writes a PNG into a caller's byte vector while the rows arrive in bands. PngBandWriter::start
// fixes the format and appends the signature and IHDR, write_band gathers rows and compresses
// whole groups of them, and finish appends IEND. The bands form one continuous zlib stream, so the
// pending rows, the last encoded row and the running Adler-32 carry over between calls. Bands must
// come from top to bottom and add up to the announced height. encode_png_image drives the same
// sequence one row at a time for a complete RGBA buffer.
constexpr std::size_t kMaxIdat = 1073741824;

// The PNG colour type and bit depth of a colour model and sample type; none
// for what PNG cannot store.
std::optional<std::uint8_t> png_color_type(image_codecs::ColorModel m) {
  // PNG adds 2 for colour and 4 for alpha, so Rgba is 2 + 4 = 6.
  switch (m) {
    case image_codecs::ColorModel::Gray: return 0;
    case image_codecs::ColorModel::GrayA: return 4;
    case image_codecs::ColorModel::Rgb: return 2;
    case image_codecs::ColorModel::Rgba: return 6;
  }
  return std::nullopt;
}
std::optional<std::uint8_t> png_bit_depth(image_codecs::SampleType t) {
  switch (t) {
    case image_codecs::SampleType::U8: return 8;
    case image_codecs::SampleType::U16: return 16;
    // PNG has no floating-point samples; the empty result makes start fail with "unsupported
    // sample F32".
    case image_codecs::SampleType::F32: break;
  }
  return std::nullopt;
}
const char* png_model_name(image_codecs::ColorModel m) {
  switch (m) {
    case image_codecs::ColorModel::Gray: return "Gray";
    case image_codecs::ColorModel::GrayA: return "GrayA";
    case image_codecs::ColorModel::Rgb: return "Rgb";
    case image_codecs::ColorModel::Rgba: return "Rgba";
  }
  return "?";
}
const char* png_sample_name(image_codecs::SampleType t) {
  switch (t) {
    case image_codecs::SampleType::U8: return "U8";
    case image_codecs::SampleType::U16: return "U16";
    case image_codecs::SampleType::F32: return "F32";
  }
  return "?";
}

// Most significant byte first, as both PNG's fields and zlib's Adler-32 trailer require: 13 is
// written as 00 00 00 0D.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Gives the checksum of two joined runs from their separate checksums. len_b is the uncompressed
// length of the second run, not its compressed size.
std::uint32_t adler_combine(std::uint32_t a, std::uint32_t b, std::size_t len_b) {
  return static_cast<std::uint32_t>(adler32_combine(a, b, static_cast<z_off_t>(len_b)));
}

}  // namespace

// The PNG standard's chunk framing, written here in place of a PNG library: appending to memory cannot fail.
void PngBandWriter::write_chunk(const char type[4], const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t>& out = *m_out;
  // The length counts the data alone, without the type or the CRC.
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  // The CRC covers type and data but not the length, hence the start at type_at and the 4 added to
  // size. It is taken from the bytes already in out.
  const uLong crc = crc32_z(crc32_z(0, nullptr, 0), out.data() + type_at, size + 4);
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// Checks everything before it appends anything, so a failed start leaves out as it was. The writer
// keeps a pointer to out, which must outlive it. The first image only settles the width and pixel
// format; its rows must still be passed to write_band.
std::optional<PngBandWriter> PngBandWriter::start(std::vector<std::uint8_t>& out, const image_codecs::Image& first,
                                                  std::uint32_t height, std::uint8_t level_index,
                                                  PngBandError* error) {
  // The error pointer may be null; the empty result reports the failure either way.
  auto fail = [error](PngBandError::Kind kind, std::string message) -> std::optional<PngBandWriter> {
    if (error != nullptr) *error = {kind, std::move(message)};
    return std::nullopt;
  };
  if (height == 0 || first.width() == 0) return fail(PngBandError::Kind::Misuse, "cannot encode an empty image");
  const image_codecs::PixelFormat format =
      image_codecs::negotiate_pixel_format(first, image_codecs::ImageFormat::Png, image_codecs::EncoderOptions{});
  const std::optional<std::uint8_t> type = png_color_type(format.model);
  if (!type) return fail(PngBandError::Kind::Failure, std::string("unsupported layout ") + png_model_name(format.model));
  const std::optional<std::uint8_t> depth = png_bit_depth(format.type);
  if (!depth) return fail(PngBandError::Kind::Failure, std::string("unsupported sample ") + png_sample_name(format.type));
  PngBandWriter writer(out);
  writer.m_width = first.width();
  writer.m_height = height;
  writer.m_color_model = format.model;
  writer.m_sample_type = format.type;
  // Levels run 0 to 3; a larger index takes level 3 rather than reading past the level table.
  writer.m_level_index = std::min<std::uint8_t>(level_index, 3);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), kSignature, kSignature + 8);
  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, first.width());
  // The height goes into the header before any row is seen, which is why write_band and finish
  // hold the caller to it.
  put_u32(ihdr, height);
  ihdr.push_back(*depth);
  ihdr.push_back(*type);
  // Compression method 0 (deflate), filter method 0 and no interlacing.
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(0);
  writer.write_chunk("IHDR", ihdr.data(), ihdr.size());
  return writer;
}

// Adds rows below those already written. A call may append no IDAT at all, because rows wait in
// m_pending until a whole group is there or the picture is complete.
std::optional<PngBandError> PngBandWriter::write_band(const image_codecs::Image& band) {
  if (band.width() != m_width) {
    return PngBandError{PngBandError::Kind::Misuse, "a " + std::to_string(band.width()) + " px wide band for a " +
                                                        std::to_string(m_width) + " px wide image"};
  }
  // Widened to 64 bits so that the sum cannot wrap around past the limit.
  if (static_cast<std::uint64_t>(m_rows_written) + band.height() > m_height)
    return PngBandError{PngBandError::Kind::Misuse, "more than the image's " + std::to_string(m_height) + " rows"};
  // A band in another colour model or sample type is converted to the picture's.
  std::optional<image_codecs::Image> converted;
  if (band.color_model() != m_color_model || band.sample_type() != m_sample_type)
    converted = band.convert(m_color_model, m_sample_type);
  const image_codecs::Image& rows_in = converted ? *converted : band;
  const std::vector<std::uint8_t>& bytes = rows_in.pixels();
  const std::size_t sbytes = image_codecs::sample_size(m_sample_type);
  const std::size_t bytes_per_pixel = image_codecs::channel_count(m_color_model) * sbytes;
  // Bytes of a row without its filter byte: 100 pixels of 16-bit Rgba take 100 * 4 * 2 = 800.
  const std::size_t row_bytes = static_cast<std::size_t>(m_width) * bytes_per_pixel;
  // An image whose pixel bytes were resized after it was made is refused rather than read past its end.
  if (bytes.size() != row_bytes * band.height())
    return PngBandError{PngBandError::Kind::Misuse, "a band's pixel bytes do not fill its rows"};
  // Marks where this band begins; the rows before it have had their bytes swapped already.
  const std::size_t at = m_pending.size();
  try {
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    return PngBandError{PngBandError::Kind::Failure, "not enough memory for a band of rows"};
  }
  // PNG stores 16-bit samples high byte first, so 0x1234, held as 34 12 on a little-endian
  // machine, becomes 12 34. Starting at the new rows keeps waiting ones from being swapped back.
  if (sbytes == 2 && std::endian::native == std::endian::little) {
    for (std::size_t i = at; i + 1 < m_pending.size(); i += 2) std::swap(m_pending[i], m_pending[i + 1]);
  }
  m_rows_written += band.height();
  const bool completes = m_rows_written == m_height;
  // The added 1 is each row's filter byte. Rows larger than a group still go one at a time.
  const std::size_t per_group = std::max<std::size_t>(1, kGroupBytes / (row_bytes + 1));
  std::size_t rows = m_pending.size() / row_bytes;
  // Holds back an incomplete group until more rows come: with 10 rows to a group and 25 pending,
  // 20 are encoded and 5 wait. The completing band sends everything.
  if (!completes) rows -= rows % per_group;
  if (rows == 0) return std::nullopt;

  static constexpr int kLevels[4] = {0, 3, 6, 9};
  // The second zlib header byte for each level. Together with 0x78 it must form a multiple of 31:
  // 0x789C is 30876 = 31 * 996.
  static constexpr std::uint8_t kFlags[4] = {0x01, 0x01, 0x9C, 0xDA};
  image_codecs::PngRowRun run;
  // A view into m_pending, so that vector must not change until encoding is done.
  run.rows = std::span<const std::uint8_t>(m_pending.data(), rows * row_bytes);
  // PNG filters predict from the row above, so the first row of this run needs the last row of the
  // previous one.
  run.previous = m_previous_row;
  run.row_bytes = row_bytes;
  run.bytes_per_pixel = bytes_per_pixel;
  run.rows_per_piece = per_group;
  run.level = kLevels[m_level_index];
  // Marks the end of the deflate stream, which may come only with the picture's final rows.
  run.last = completes;
  // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one thread.
  run.threads = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  const auto pieces = image_codecs::encode_png(run);
  if (!pieces) return PngBandError{PngBandError::Kind::Failure, "a band of rows could not be compressed"};
  std::size_t total = 0;
  for (const auto& p : *pieces) total += p.compressed.size();
  std::vector<std::uint8_t> buffer;
  try {
    // The 6 extra bytes are the 2-byte zlib header and the 4-byte Adler-32, so the appends below
    // need no further allocation.
    buffer.reserve(total + 6);
  } catch (const std::bad_alloc&) {
    return PngBandError{PngBandError::Kind::Failure, "not enough memory for PNG data"};
  }
  // All IDAT chunks together hold one zlib stream, so the header goes out just once.
  if (!m_zlib_header_written) {
    buffer.push_back(0x78);
    buffer.push_back(kFlags[m_level_index]);
    m_zlib_header_written = true;
  }
  // Pieces are joined in row order; the checksum depends on that order as much as the data does.
  for (const auto& p : *pieces) {
    buffer.insert(buffer.end(), p.compressed.begin(), p.compressed.end());
    m_adler = adler_combine(m_adler, p.adler, static_cast<std::size_t>(p.raw_length));
  }
  // The trailer covers the filtered rows of all bands, so it can be written only after the last
  // piece.
  if (completes) put_u32(buffer, m_adler);
  // Splits the data into chunks of at most 1 GiB, below PNG's chunk length limit of 2^31 - 1. A
  // decoder joins them again, so a cut may fall anywhere.
  for (std::size_t off = 0; off < buffer.size(); off += kMaxIdat)
    write_chunk("IDAT", buffer.data() + off, std::min(kMaxIdat, buffer.size() - off));
  // Saves the last encoded row before the erase removes it. The early return for zero rows keeps
  // rows - 1 from wrapping.
  m_previous_row.assign(m_pending.begin() + static_cast<std::ptrdiff_t>((rows - 1) * row_bytes),
                        m_pending.begin() + static_cast<std::ptrdiff_t>(rows * row_bytes));
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(rows * row_bytes));
  return std::nullopt;
}

// Appends IEND once; later calls do nothing and report no error. When rows are missing, IEND is
// still written and the first call returns the error.
std::optional<PngBandError> PngBandWriter::finish() {
  if (m_finished) return std::nullopt;
  m_finished = true;
  std::optional<PngBandError> error;
  if (m_rows_written != m_height || !m_pending.empty()) {
    error = PngBandError{PngBandError::Kind::Misuse, std::to_string(m_rows_written) + " of the image's " +
                                                         std::to_string(m_height) + " rows were written"};
  }
  write_chunk("IEND", nullptr, 0);
  return error;
}

// Expects exactly width * height * 4 bytes. A false result can leave a partial PNG in out, since
// the signature and earlier rows are appended as the work goes on.
bool encode_png_image(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height,
                      const std::vector<std::uint8_t>& rgba) {
  if (width == 0 || height == 0) return false;
  // Computed in 128 bits because two 32-bit sizes times 4 can reach almost 2^66, more than size_t
  // holds.
  const unsigned __int128 expected = static_cast<unsigned __int128>(width) * 4u * height;
  if (expected > SIZE_MAX || rgba.size() != expected) return false;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Row r as a picture of width x 1 straight RGBA pixels.
  auto row_image = [&](std::uint32_t r) {
    return image_codecs::Image::create(width, 1, image_codecs::ColorModel::Rgba, image_codecs::SampleType::U8,
                         std::vector<std::uint8_t>(rgba.begin() + static_cast<std::ptrdiff_t>(r * row),
                                                   rgba.begin() + static_cast<std::ptrdiff_t>((r + 1) * row)));
  };
  Result<image_codecs::Image> first = row_image(0);
  if (!first.ok()) return false;
  PngBandError error;
  // The first row alone settles the file's pixel format, and write_band converts the others to it.
  // Level index 2 means compression level 6.
  std::optional<PngBandWriter> writer = PngBandWriter::start(out, first.value(), height, 2, &error);
  if (!writer) return false;
  // write_band returns an error or nothing, so a value here means failure.
  if (writer->write_band(first.value())) return false;
  for (std::uint32_t r = 1; r < height; ++r) {
    Result<image_codecs::Image> band = row_image(r);
    if (!band.ok() || writer->write_band(band.value())) return false;
  }
  return !writer->finish().has_value();
}

}  // namespace vorn::plot
