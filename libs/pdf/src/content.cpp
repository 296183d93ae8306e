/*
 * Writes PDF operators as text into one string, with the operands ahead of their operator as PDF
 * requires. Calls that use a font, image, layer or opacity also record its id in a set.
 * PdfDocument::add_page reads those sets to build the page's resources under the same names as
 * used here, such as /F0 or /GA50, so the two places must change together.
 */
#include "vorn/pdf/content.h"

#include <fmt/format.h>

#include "vorn/pdf/number_text.h"

namespace vorn::pdf {

void ContentStream::number(double v) {
  append_number_text(out_, v);
  out_ += ' ';
}

void ContentStream::transform(double a, double b, double c, double d, double e, double f) {
  // The linear part takes six decimals because it multiplies coordinates: a scale off by 0.0005
  // would shift a point at 1000 by half a unit.
  append_number_text(out_, a, 6);
  out_ += ' ';
  append_number_text(out_, b, 6);
  out_ += ' ';
  append_number_text(out_, c, 6);
  out_ += ' ';
  append_number_text(out_, d, 6);
  out_ += ' ';
  number(e);
  number(f);
  out_ += "cm\n";
}

void ContentStream::move_to(double x, double y) {
  number(x);
  number(y);
  out_ += "m\n";
}

void ContentStream::line_to(double x, double y) {
  number(x);
  number(y);
  out_ += "l\n";
}

void ContentStream::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  number(x1);
  number(y1);
  number(x2);
  number(y2);
  number(x3);
  number(y3);
  out_ += "c\n";
}

void ContentStream::rectangle(double x, double y, double w, double h) {
  number(x);
  number(y);
  number(w);
  number(h);
  out_ += "re\n";
}

void ContentStream::stroke_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Maps a byte onto PDF's 0 to 1 colour range: 128 becomes 0.502.
  append_number_text(out_, r / 255.0, 4);
  out_ += ' ';
  append_number_text(out_, g / 255.0, 4);
  out_ += ' ';
  append_number_text(out_, b / 255.0, 4);
  out_ += " RG\n";
}

void ContentStream::fill_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  append_number_text(out_, r / 255.0, 4);
  out_ += ' ';
  append_number_text(out_, g / 255.0, 4);
  out_ += ' ';
  append_number_text(out_, b / 255.0, 4);
  out_ += " rg\n";
}

void ContentStream::line_width(double w) {
  number(w);
  out_ += "w\n";
}

void ContentStream::line_cap(int cap) { out_ += fmt::format("{} J\n", cap < 0 || cap > 2 ? 0 : cap); }
void ContentStream::line_join(int join) { out_ += fmt::format("{} j\n", join < 0 || join > 2 ? 0 : join); }

void ContentStream::opacity(std::uint8_t percent) {
  // Clamped before the insert so that set and operator agree: 130 records 100 and writes /GA100.
  if (percent > 100) percent = 100;
  opacities_.insert(percent);
  out_ += fmt::format("/GA{} gs\n", percent);
}

void ContentStream::begin_layer(LayerId layer) {
  layers_.insert(layer);
  out_ += fmt::format("/OC /L{} BDC\n", layer);
}

void ContentStream::draw_image(ImageId image) {
  images_.insert(image);
  out_ += fmt::format("/Im{} Do\n", image);
}

void ContentStream::show_glyph(FontId font, std::uint32_t glyph, std::string_view text, double a, double b,
                               double c, double d, double e, double f) {
  fonts_.insert(font);
  glyph_texts_.try_emplace({font, glyph}, text);
  out_ += fmt::format("BT /F{} 1 Tf ", font);
  append_number_text(out_, a, 5);
  out_ += ' ';
  append_number_text(out_, b, 5);
  out_ += ' ';
  append_number_text(out_, c, 5);
  out_ += ' ';
  append_number_text(out_, d, 5);
  out_ += ' ';
  number(e);
  number(f);
  // Identity-H, set in embed_font, reads two-byte codes, so four hex digits carry the glyph id
  // itself: 300 becomes <012C>.
  out_ += fmt::format("Tm <{:04X}> Tj ET\n", glyph & 0xFFFF);
}

}  // namespace vorn::pdf
