// PNG encoding: filtered rows deflated in independent pieces (sync flushed so
// they concatenate into one zlib stream), then framed in IHDR/IDAT/IEND chunks
// with zlib's CRC-32.
#include "vorn/image_codecs/png.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "png_filter_p.h"

namespace vorn::image_codecs {
namespace {

constexpr std::size_t kMaxChunk = 1u << 30;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, out.data() + start, size + 4);
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// Compresses one piece: filter its rows, then raw deflate ending in a sync
// flush (or the final block).
bool compress_piece(const PngRowRun& run, std::size_t first_row, std::size_t rows, bool final_block, PngPiece& piece) {
  const std::size_t stride = run.row_bytes + 1;
  std::vector<std::uint8_t> filtered(rows * stride);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t index = first_row + r;
    const std::uint8_t* row = run.rows.data() + index * run.row_bytes;
    const std::uint8_t* prev = index > 0 ? row - run.row_bytes : (run.previous.empty() ? nullptr : run.previous.data());
    filter_png_row(row, prev, run.row_bytes, run.bytes_per_pixel, filtered.data() + r * stride);
  }
  piece.raw_length = filtered.size();
  piece.adler = static_cast<std::uint32_t>(adler32_z(adler32(0L, Z_NULL, 0), filtered.data(), filtered.size()));

  z_stream zs{};
  if (deflateInit2(&zs, std::clamp(run.level, 0, 9), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::vector<std::uint8_t>& out = piece.compressed;
  out.resize(deflateBound(&zs, filtered.size()) + 16);
  zs.next_in = filtered.data();
  zs.avail_in = 0;
  std::size_t consumed = 0;
  std::size_t produced = 0;
  const int flush = final_block ? Z_FINISH : Z_SYNC_FLUSH;
  int rc = Z_OK;
  for (;;) {
    // avail_in is 32-bit: feed at most 1 GiB at a time.
    const std::size_t feed = std::min<std::size_t>(filtered.size() - consumed, kMaxChunk);
    zs.next_in = filtered.data() + consumed;
    zs.avail_in = static_cast<uInt>(feed);
    const bool end_of_input = consumed + feed == filtered.size();
    do {
      if (produced == out.size()) out.resize(out.size() * 2 + 64);
      const std::size_t room = std::min<std::size_t>(out.size() - produced, kMaxChunk);
      zs.next_out = out.data() + produced;
      zs.avail_out = static_cast<uInt>(room);
      rc = deflate(&zs, end_of_input ? flush : Z_NO_FLUSH);
      produced += room - zs.avail_out;
      if (rc == Z_STREAM_ERROR) {
        deflateEnd(&zs);
        return false;
      }
    } while (zs.avail_out == 0 || zs.avail_in > 0);
    consumed += feed;
    if (end_of_input) break;
  }
  deflateEnd(&zs);
  if (final_block && rc != Z_STREAM_END) return false;
  out.resize(produced);
  return true;
}

std::uint8_t zlib_header_flags(int level) {
  // FLEVEL by level, with the check bits that make CMF·256 + FLG a multiple of 31.
  if (level <= 1) return 0x01;
  if (level <= 5) return 0x5E;
  if (level == 6) return 0x9C;
  return 0xDA;
}

std::uint8_t png_color_type(ColorModel model) {
  switch (model) {
    case ColorModel::Gray: return 0;
    case ColorModel::Rgb: return 2;
    case ColorModel::GrayA: return 4;
    case ColorModel::Rgba: return 6;
  }
  return 6;
}

unsigned resolve_threads(unsigned threads) {
  return threads ? threads : static_cast<unsigned>(std::max(1, tbb::this_task_arena::max_concurrency()));
}

}  // namespace

std::optional<std::vector<PngPiece>> encode_png(const PngRowRun& run) {
  if (run.bytes_per_pixel == 0 || run.rows_per_piece == 0) return std::nullopt;
  if (run.row_bytes == 0 ? !run.rows.empty() : run.rows.size() % run.row_bytes != 0) return std::nullopt;
  if (!run.previous.empty() && run.previous.size() != run.row_bytes) return std::nullopt;
  const std::size_t rows = run.row_bytes ? run.rows.size() / run.row_bytes : 0;
  std::size_t count = (rows + run.rows_per_piece - 1) / run.rows_per_piece;
  if (count == 0 && run.last) count = 1;  // an empty final block still ends the stream
  std::vector<PngPiece> pieces(count);
  std::vector<char> ok(count, 0);
  auto work = [&](std::size_t i) {
    const std::size_t first = i * run.rows_per_piece;
    const std::size_t n = std::min(run.rows_per_piece, rows - std::min(rows, first));
    ok[i] = compress_piece(run, first, n, run.last && i + 1 == count, pieces[i]);
  };
  const unsigned threads = resolve_threads(run.threads);
  if (threads >= 2 && count >= 2) {
    tbb::task_arena arena(static_cast<int>(threads));
    arena.execute([&] { tbb::parallel_for(std::size_t{0}, count, work); });
  } else {
    for (std::size_t i = 0; i < count; ++i) work(i);
  }
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return std::nullopt;
  return pieces;
}

Result<PngStream> PngStream::begin(std::uint32_t width, std::uint32_t height, ColorModel model, SampleType type,
                                   const EncoderOptions& options) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    return make_error("A PNG image needs a width and a height from 1 to 2147483647.");
  }
  if (type == SampleType::F32) return make_error("PNG stores 8-bit or 16-bit samples only.");
  PngStream s;
  s.width_ = width;
  s.height_ = height;
  s.model_ = model;
  s.type_ = type;
  s.options_ = options;
  s.bytes_per_pixel_ = channel_count(model) * sample_size(type);
  if (__builtin_mul_overflow(s.bytes_per_pixel_, static_cast<std::size_t>(width), &s.row_bytes_) ||
      s.row_bytes_ > (std::size_t{1} << 40)) {
    return make_error("The PNG row size overflows.");
  }
  s.rows_per_piece_ = options.rows_per_piece ? options.rows_per_piece
                                             : std::max<std::size_t>(1, (std::size_t{256} << 10) / (s.row_bytes_ + 1));
  s.batch_rows_ = s.rows_per_piece_ * resolve_threads(options.threads);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  s.out_.assign(kSignature, kSignature + 8);
  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, width);
  put_u32(ihdr, height);
  ihdr.push_back(type == SampleType::U8 ? 8 : 16);
  ihdr.push_back(png_color_type(model));
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(0);
  put_chunk(s.out_, "IHDR", ihdr.data(), ihdr.size());
  return s;
}

Result<void> PngStream::write_rows(std::span<const std::uint8_t> rows) {
  if (rows.size() % row_bytes_ != 0) return make_error("PNG rows must be whole rows.");
  const std::uint64_t count = rows.size() / row_bytes_;
  if (rows_written_ + count > height_) return make_error("More PNG rows were written than the image height.");
  const std::size_t start = pending_.size();
  pending_.insert(pending_.end(), rows.begin(), rows.end());
  if (type_ == SampleType::U16) {
    // PNG stores 16-bit samples big-endian.
    for (std::size_t i = start; i + 1 < pending_.size(); i += 2) {
      std::uint16_t v;
      std::memcpy(&v, pending_.data() + i, 2);
      pending_[i] = static_cast<std::uint8_t>(v >> 8);
      pending_[i + 1] = static_cast<std::uint8_t>(v);
    }
  }
  rows_written_ += count;
  if (pending_.size() / row_bytes_ >= batch_rows_) return flush(false);
  return {};
}

Result<void> PngStream::write_image(const Image& image) {
  if (image.width() != width_ || image.color_model() != model_ || image.sample_type() != type_) {
    return make_error("The image rows do not match the PNG stream's width and pixel format.");
  }
  return write_rows(image.pixels());
}

Result<void> PngStream::flush(bool last) {
  PngRowRun run;
  run.rows = pending_;
  run.previous = previous_;
  run.row_bytes = row_bytes_;
  run.bytes_per_pixel = bytes_per_pixel_;
  run.rows_per_piece = rows_per_piece_;
  run.level = options_.deflate_level;
  run.last = last;
  run.threads = resolve_threads(options_.threads);
  auto pieces = encode_png(run);
  if (!pieces) return make_error("The PNG data could not be compressed.");
  std::vector<std::uint8_t> data;
  if (!header_written_) {
    header_written_ = true;
    data.push_back(0x78);
    data.push_back(zlib_header_flags(std::clamp(options_.deflate_level, 0, 9)));
  }
  for (const PngPiece& p : *pieces) {
    data.insert(data.end(), p.compressed.begin(), p.compressed.end());
    adler_ = static_cast<std::uint32_t>(adler32_combine(adler_, p.adler, static_cast<z_off_t>(p.raw_length)));
  }
  if (last) put_u32(data, adler_);
  for (std::size_t off = 0; off < data.size(); off += kMaxChunk) {
    put_chunk(out_, "IDAT", data.data() + off, std::min(kMaxChunk, data.size() - off));
  }
  if (!pending_.empty()) previous_.assign(pending_.end() - static_cast<std::ptrdiff_t>(row_bytes_), pending_.end());
  pending_.clear();
  return {};
}

Result<std::vector<std::uint8_t>> PngStream::finish() {
  if (rows_written_ != height_) return make_error("Fewer PNG rows were written than the image height.");
  VORN_TRY(flush(true));
  put_chunk(out_, "IEND", nullptr, 0);
  return std::move(out_);
}

Result<std::vector<std::uint8_t>> encode_png(const Image& image, const EncoderOptions& options) {
  const PixelFormat format = negotiate_pixel_format(image, ImageFormat::Png, options);
  auto stream = VORN_TRY(PngStream::begin(image.width(), image.height(), format.model, format.type, options));
  if (format.model == image.color_model() && format.type == image.sample_type()) {
    VORN_TRY(stream.write_rows(image.pixels()));
  } else {
    VORN_TRY(stream.write_image(image.convert(format.model, format.type)));
  }
  return stream.finish();
}

}  // namespace vorn::image_codecs
