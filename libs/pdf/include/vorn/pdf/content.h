// ContentStream: the operators of one page's content, with the fonts, images,
// layers and transparency states it uses recorded for the page's resources.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/pdf/document.h"

namespace vorn::pdf {

class ContentStream {
 public:
  void save() { out_ += "q\n"; }
  void restore() { out_ += "Q\n"; }
  void transform(double a, double b, double c, double d, double e, double f);

  void move_to(double x, double y);
  void line_to(double x, double y);
  void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
  void rectangle(double x, double y, double w, double h);
  void close_path() { out_ += "h\n"; }
  void stroke() { out_ += "S\n"; }
  void fill_nonzero() { out_ += "f\n"; }
  void fill_even_odd() { out_ += "f*\n"; }
  void clip_nonzero() { out_ += "W n\n"; }
  void clip_even_odd() { out_ += "W* n\n"; }

  void stroke_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void fill_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void line_width(double w);
  void line_cap(int cap);    // 0 butt, 1 round, 2 square
  void line_join(int join);  // 0 miter, 1 round, 2 bevel
  // Constant opacity for fills and strokes, 0 to 100 percent.
  void opacity(std::uint8_t percent);

  void begin_layer(LayerId layer);
  void end_layer() { out_ += "EMC\n"; }

  // Draws the image into the unit square mapped by the current matrix.
  void draw_image(ImageId image);

  // One glyph at the text matrix (a b c d e f); `size` is folded into the matrix
  // by the caller (the font size is 1).
  void show_glyph(FontId font, std::uint32_t glyph, std::string_view text, double a, double b, double c, double d,
                  double e, double f);

  const std::string& bytes() const { return out_; }
  const std::set<FontId>& fonts() const { return fonts_; }
  const std::set<ImageId>& images() const { return images_; }
  const std::set<LayerId>& layers() const { return layers_; }
  const std::set<std::uint8_t>& opacities() const { return opacities_; }
  // Per font and glyph, the characters it stands for (first use wins), for
  // text extraction.
  const std::map<std::pair<FontId, std::uint32_t>, std::string>& glyph_texts() const { return glyph_texts_; }

 private:
  void number(double v);

  std::string out_;
  std::set<FontId> fonts_;
  std::set<ImageId> images_;
  std::set<LayerId> layers_;
  std::set<std::uint8_t> opacities_;
  std::map<std::pair<FontId, std::uint32_t>, std::string> glyph_texts_;
};

}  // namespace vorn::pdf
