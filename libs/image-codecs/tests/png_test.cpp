#include "vorn/image_codecs/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

#include "png_filter_p.h"

namespace vorn::image_codecs {
namespace {

struct Decoded {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads PNG bytes back through libpng, as 8-bit RGBA.
std::optional<Decoded> decode(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Decoded d;
  d.width = image.width;
  d.height = image.height;
  d.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) return std::nullopt;
  return d;
}

std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 11);
      p[3] = static_cast<std::uint8_t>(x % 5 == 0 ? 128 : 255);
    }
  }
  return px;
}

TEST(Png, RoundTripsThroughLibpngAcrossPieceSizesAndThreads) {
  struct Case {
    std::uint32_t w, h, rows_per_piece;
    unsigned threads;
    int level;
  } cases[] = {{1, 1, 0, 1, 6}, {17, 9, 1, 4, 6}, {64, 100, 7, 3, 9}, {300, 40, 0, 0, 1}, {5, 5, 2, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " rpp " << c.rows_per_piece);
    auto px = pattern(c.w, c.h);
    auto img = Image::create(c.w, c.h, ColorModel::Rgba, SampleType::U8, px).value();
    EncoderOptions opt;
    opt.rows_per_piece = c.rows_per_piece;
    opt.threads = c.threads;
    opt.deflate_level = c.level;
    auto bytes = encode_png(img, opt);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    auto back = decode(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, c.w);
    EXPECT_EQ(back->height, c.h);
    EXPECT_EQ(back->rgba, px);
  }
}

TEST(Png, OutputDoesNotDependOnTheThreadCount) {
  auto img = Image::create(200, 120, ColorModel::Rgba, SampleType::U8, pattern(200, 120)).value();
  EncoderOptions one{6, 1, 5}, many{6, 4, 5};
  EXPECT_EQ(encode_png(img, one).value(), encode_png(img, many).value());
}

TEST(Png, RowWiseStreamMatchesWholeImage) {
  auto px = pattern(33, 20);
  auto img = Image::create(33, 20, ColorModel::Rgba, SampleType::U8, px).value();
  EncoderOptions opt{6, 2, 3};
  auto stream = PngStream::begin(33, 20, ColorModel::Rgba, SampleType::U8, opt).value();
  for (int y = 0; y < 20; ++y) {
    std::vector<std::uint8_t> row(px.begin() + y * 33 * 4, px.begin() + (y + 1) * 33 * 4);
    ASSERT_TRUE(stream.write_image(Image::create(33, 1, ColorModel::Rgba, SampleType::U8, row).value()).ok());
  }
  auto bytes = stream.finish().value();
  EXPECT_EQ(decode(bytes)->rgba, px);
}

TEST(Png, SixteenBitGreyIsWrittenBigEndian) {
  std::vector<std::uint8_t> px(4);
  const std::uint16_t a = 0x1234, b = 0xFFFF;
  std::memcpy(px.data(), &a, 2);
  std::memcpy(px.data() + 2, &b, 2);
  auto img = Image::create(2, 1, ColorModel::Gray, SampleType::U16, px).value();
  auto bytes = encode_png(img).value();
  EXPECT_EQ(bytes[24], 16);  // bit depth
  EXPECT_EQ(bytes[25], 0);   // grey
  // IDAT follows IHDR: inflate it and read the filtered row (filter None).
  ASSERT_EQ(std::memcmp(bytes.data() + 37, "IDAT", 4), 0);
  const uLong idat = (uLong{bytes[33]} << 24) | (bytes[34] << 16) | (bytes[35] << 8) | bytes[36];
  std::vector<std::uint8_t> raw(5);
  uLongf raw_size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &raw_size, bytes.data() + 41, idat), Z_OK);
  EXPECT_EQ(raw, (std::vector<std::uint8_t>{0, 0x12, 0x34, 0xFF, 0xFF}));
}

// Float samples have no PNG form: they are written as 16-bit samples.
TEST(Png, FloatGreyIsWrittenAsSixteenBits) {
  std::vector<std::uint8_t> px(8);
  const float samples[2] = {1.0f, 0.0f};
  std::memcpy(px.data(), samples, 8);
  auto img = Image::create(2, 1, ColorModel::Gray, SampleType::F32, px).value();
  auto bytes = encode_png(img).value();
  EXPECT_EQ(bytes[24], 16);  // bit depth
  EXPECT_EQ(bytes[25], 0);   // grey
  ASSERT_EQ(std::memcmp(bytes.data() + 37, "IDAT", 4), 0);
  const uLong idat = (uLong{bytes[33]} << 24) | (bytes[34] << 16) | (bytes[35] << 8) | bytes[36];
  std::vector<std::uint8_t> raw(5);
  uLongf raw_size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &raw_size, bytes.data() + 41, idat), Z_OK);
  EXPECT_EQ(raw, (std::vector<std::uint8_t>{0, 0xFF, 0xFF, 0, 0}));
}

TEST(Png, ChunkFramingAndCrc) {
  auto img = Image::create(1, 1, ColorModel::Rgba, SampleType::U8, {1, 2, 3, 4}).value();
  auto bytes = encode_png(img).value();
  const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ASSERT_GT(bytes.size(), 8u + 25u + 12u);
  EXPECT_EQ(std::memcmp(bytes.data(), sig, 8), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 12, "IHDR", 4), 0);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17));
  const std::uint8_t* c = bytes.data() + 29;
  EXPECT_EQ((std::uint32_t{c[0]} << 24) | (c[1] << 16) | (c[2] << 8) | c[3], crc);
  const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 12, iend, 12), 0);
}

TEST(Png, EachColourModelGetsItsColourTypeAndDecodes) {
  // 2x1 pixels per model; the decoded RGBA that libpng must give back.
  struct Case {
    ColorModel model;
    std::uint8_t color_type;
    std::vector<std::uint8_t> px, rgba;
  } cases[] = {
      {ColorModel::Gray, 0, {7, 200}, {7, 7, 7, 255, 200, 200, 200, 255}},
      {ColorModel::Rgb, 2, {1, 2, 3, 250, 128, 9}, {1, 2, 3, 255, 250, 128, 9, 255}},
      {ColorModel::GrayA, 4, {7, 100, 200, 255}, {7, 7, 7, 100, 200, 200, 200, 255}},
      {ColorModel::Rgba, 6, {1, 2, 3, 4, 250, 128, 9, 255}, {1, 2, 3, 4, 250, 128, 9, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour type " << int{c.color_type});
    auto img = Image::create(2, 1, c.model, SampleType::U8, c.px).value();
    auto bytes = encode_png(img).value();
    EXPECT_EQ(bytes[24], 8);  // bit depth
    EXPECT_EQ(bytes[25], c.color_type);
    auto back = decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rgba, c.rgba);
  }
}

TEST(Png, StreamRefusesMisuse) {
  EXPECT_FALSE(PngStream::begin(0, 1, ColorModel::Rgba, SampleType::U8).ok());
  EXPECT_FALSE(PngStream::begin(1, 1, ColorModel::Rgba, SampleType::F32).ok());
  auto s = PngStream::begin(2, 2, ColorModel::Rgba, SampleType::U8).value();
  EXPECT_FALSE(s.write_rows(std::vector<std::uint8_t>(7)).ok());
  ASSERT_TRUE(s.write_rows(std::vector<std::uint8_t>(8)).ok());
  EXPECT_FALSE(s.finish().ok());
  auto wide = Image::create(3, 1, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(12)).value();
  EXPECT_FALSE(s.write_image(wide).ok());
  // An image twice as wide holds two whole rows of the stream, but not its
  // width. Rows past the height are refused, the rows up to it are taken.
  auto tall = PngStream::begin(2, 2, ColorModel::Rgba, SampleType::U8).value();
  auto twice = Image::create(4, 1, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(16)).value();
  EXPECT_FALSE(tall.write_image(twice).ok());
  EXPECT_FALSE(tall.write_rows(std::vector<std::uint8_t>(24)).ok());
  ASSERT_TRUE(tall.write_rows(std::vector<std::uint8_t>(16)).ok());
  EXPECT_FALSE(tall.write_rows(std::vector<std::uint8_t>(8)).ok());
  EXPECT_TRUE(tall.finish().ok());
  // PNG sizes run from 1 to 2^31 - 1.
  EXPECT_TRUE(PngStream::begin(0x7FFFFFFFu, 1, ColorModel::Gray, SampleType::U8).ok());
  EXPECT_FALSE(PngStream::begin(0x80000000u, 1, ColorModel::Gray, SampleType::U8).ok());
  EXPECT_FALSE(PngStream::begin(1, 0x80000000u, ColorModel::Gray, SampleType::U8).ok());
}

// The zlib header names the compression level in FLEVEL (0 for levels 0 and 1,
// 1 for 2 to 5, 2 for 6, 3 for 7 to 9), with check bits that make the first
// two bytes a multiple of 31.
TEST(Png, ZlibHeaderNamesTheLevel) {
  struct Case {
    int level;
    std::uint8_t flags;
  };
  const Case cases[] = {{0, 0x01}, {1, 0x01}, {2, 0x5E}, {5, 0x5E}, {6, 0x9C}, {7, 0xDA}, {9, 0xDA}};
  const auto img = Image::create(3, 2, ColorModel::Rgba, SampleType::U8, pattern(3, 2)).value();
  for (const Case& c : cases) {
    EncoderOptions options;
    options.deflate_level = c.level;
    const auto bytes = encode_png(img, options).value();
    ASSERT_EQ(std::memcmp(bytes.data() + 37, "IDAT", 4), 0);
    EXPECT_EQ(bytes[41], 0x78) << c.level;
    EXPECT_EQ(bytes[42], c.flags) << c.level;
    EXPECT_EQ((0x78 * 256 + bytes[42]) % 31, 0) << c.level;
    EXPECT_EQ(bytes[42] >> 6, c.level <= 1 ? 0 : c.level <= 5 ? 1 : c.level == 6 ? 2 : 3) << c.level;
    EXPECT_EQ(decode(bytes)->rgba, pattern(3, 2)) << c.level;
  }
}

TEST(PngPieces, ConcatenateIntoOneDeflateStream) {
  auto px = pattern(10, 9);
  PngRowRun run;
  run.rows = px;
  run.row_bytes = 40;
  run.bytes_per_pixel = 4;
  run.rows_per_piece = 4;
  run.last = true;
  run.threads = 3;
  auto pieces = encode_png(run);
  ASSERT_TRUE(pieces.has_value());
  ASSERT_EQ(pieces->size(), 3u);
  EXPECT_EQ((*pieces)[0].raw_length, 4u * 41);
  EXPECT_EQ((*pieces)[2].raw_length, 1u * 41);
  std::vector<std::uint8_t> all;
  for (auto& p : *pieces) all.insert(all.end(), p.compressed.begin(), p.compressed.end());
  std::vector<std::uint8_t> raw(9 * 41);
  z_stream zs{};
  ASSERT_EQ(inflateInit2(&zs, -15), Z_OK);
  zs.next_in = all.data();
  zs.avail_in = static_cast<uInt>(all.size());
  zs.next_out = raw.data();
  zs.avail_out = static_cast<uInt>(raw.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  inflateEnd(&zs);
  EXPECT_EQ((*pieces)[1].adler, adler32(1, raw.data() + 4 * 41, 4 * 41));
}

TEST(PngPieces, RefusesPartialRows) {
  std::vector<std::uint8_t> px(10);
  PngRowRun run;
  run.rows = px;
  run.row_bytes = 4;
  EXPECT_FALSE(encode_png(run).has_value());
  run.row_bytes = 5;
  run.previous = std::span<const std::uint8_t>(px.data(), 3);
  EXPECT_FALSE(encode_png(run).has_value());
  // Whole rows, but no pixel size or no piece size.
  run.previous = {};
  run.bytes_per_pixel = 0;
  run.rows_per_piece = 1;
  EXPECT_FALSE(encode_png(run).has_value());
  run.bytes_per_pixel = 1;
  run.rows_per_piece = 0;
  EXPECT_FALSE(encode_png(run).has_value());
  run.rows_per_piece = 1;
  EXPECT_TRUE(encode_png(run).has_value());
}

TEST(PngFilter, ChoosesTheSmallestAbsoluteSumKeepingTheEarlierOnTies) {
  // Each case pins the filter byte and the filtered samples it writes.
  struct Case {
    std::vector<std::uint8_t> row, prev;
    std::size_t bpp;
    std::vector<std::uint8_t> out;
  } cases[] = {
      {{0, 0, 0, 0}, {}, 1, {0, 0, 0, 0, 0}},                               // all filters tie: None
      {{10, 20, 30, 40}, {}, 1, {1, 10, 10, 10, 10}},                       // a ramp: Sub
      {{200, 201, 202, 90}, {200, 201, 202, 90}, 1, {2, 0, 0, 0, 0}},       // same as above: Up
      {{100, 100, 100, 100}, {100, 100, 100, 100}, 2, {2, 0, 0, 0, 0}},
      {{50, 75, 88, 94}, {100, 100, 100, 100}, 1, {3, 0, 0, 1, 0}},         // halfway to the row above: Average
      {{0, 10, 20, 30}, {10, 20, 30, 40}, 1, {3, 251, 0, 0, 0}},
      // Paeth, with a predictor tie between b and c (a = 30, b = 0, c = 20 at
      // the third sample: p = 10, |p - b| = |p - c| = 10) that must pick b.
      {{40, 30, 0, 20}, {30, 20, 0, 0}, 1, {4, 10, 0, 0, 20}},
      // Paeth, with a predictor tie (a = 10, b = 0, c = 20 at the fourth sample) that must pick a.
      {{30, 10, 30, 20, 40}, {40, 20, 10, 0, 0}, 1, {4, 246, 246, 20, 246, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expected filter " << int{c.out[0]});
    std::vector<std::uint8_t> out(c.row.size() + 1);
    filter_png_row(c.row.data(), c.prev.empty() ? nullptr : c.prev.data(), c.row.size(), c.bpp, out.data());
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace vorn::image_codecs
