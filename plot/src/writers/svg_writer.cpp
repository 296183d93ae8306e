// Writes a scene as SVG: polylines, triangle fills (three points per
// triangle), masks in white, points as dots, construction lines cut to the
// window, and images as PNG (embedded, or beside the output when large).
#include "vorn/plot/svg_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "item_style_p.h"
#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/png_writer.h"
#include "vorn/xml/writer.h"

namespace vorn::plot {
namespace {

using render::SceneItem;
using render::SceneItemKind;

// Appends a number in fixed notation and trims it: with three decimals, 2.5 gives `2.5`, 3 gives
// `3` and -0.0004 gives `0`. A value that is not finite is written as 0. The trimming applies only
// after a decimal point, otherwise 100 would shrink to 1.
void append_fixed(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  // Room for the 309 integer digits of the largest double, a sign, the point and the at most 12
  // decimals used in this writer.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  // Compact form inside attribute lists: no trailing zeros, no "-0".
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  out.append(text);
}

std::string color_text(const std::array<std::uint8_t, 3>& c) { return fmt::format("#{:02x}{:02x}{:02x}", c[0], c[1], c[2]); }

// Three bytes become four characters of six bits each. A remainder of one byte ends in two `=` and
// one of two bytes in a single `=`; the lone byte 0x4D gives `TQ==`.
std::string base64(const std::vector<std::uint8_t>& data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < data.size()) {
    const std::uint32_t v = (data[i] << 16) | (i + 1 < data.size() ? data[i + 1] << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Coordinates relative to the window's top-left corner, y down.
struct Frame {
  render::Vec2 origin;  // the window's top-left corner
  std::uint32_t decimals = 3;
};

std::string point_list(std::span<const render::Vec2> pts, const Frame& f) {
  std::string out;
  out.reserve(pts.size() * 16);
  SvgPointList{pts, f.origin, f.decimals}.write(out);
  // Drops the separator left after the last point.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string triangle_path(std::span<const render::Vec2> pts, const Frame& f) {
  std::string out;
  out.reserve(pts.size() * 18);
  SvgTrianglePath{pts, f.origin, f.decimals, 3}.write(out);
  return out;
}

// One bad coordinate rejects the whole list, so callers leave out the item and do not draw it with
// a point missing.
bool finite_points(std::span<const render::Vec2> pts) {
  for (const auto& p : pts) {
    if (!p.is_finite()) return false;
  }
  return true;
}

// Opacity is a percentage: 50 is written as 0.5, and a fully opaque item gets no attribute.
void style(xml::XmlWriter& w, const SceneItem& item) {
  const std::uint8_t opacity = item_opacity(item);
  if (opacity < 100) w.attribute("opacity", fmt::format("{}", opacity / 100.0));
}

}  // namespace

// Unlike append_fixed this keeps trailing zeros: 2.5 with three decimals gives `2.500`.
std::optional<std::string> svg_number_text(double value, std::uint32_t decimals) {
  if (decimals > 65535) return std::nullopt;
  if (!std::isfinite(value)) value = 0;
  // Fixed notation of doubles needs at most 309 integer digits plus the decimals.
  std::string out(400 + decimals, '\0');
  auto r = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, static_cast<int>(decimals));
  if (r.ec != std::errc()) return std::nullopt;
  out.resize(static_cast<std::size_t>(r.ptr - out.data()));
  return out;
}

// Picks the window, prepares a reference for each image, then writes the items in scene order, so
// later ones cover earlier ones. An item with unusable geometry is skipped and does not stop the
// output.
std::vector<std::uint8_t> write_svg(const render::Scene& scene, std::optional<SvgWindow> window,
                                    const std::optional<std::filesystem::path>& output_path) {
  SvgWindow win;
  // The caller's window counts only when it is finite and has a positive size on both axes;
  // otherwise the scene's bounds are used, and a unit square when those are invalid too.
  if (window && std::isfinite(window->min_x) && std::isfinite(window->max_x) && window->max_x > window->min_x &&
      std::isfinite(window->min_y) && std::isfinite(window->max_y) && window->max_y > window->min_y) {
    win = *window;
  } else if (scene.bounds.valid()) {
    win = {scene.bounds.min_x, scene.bounds.min_y, scene.bounds.max_x, scene.bounds.max_y};
    // A flat scene, such as one horizontal line, is widened by 1 so that neither side is zero; the
    // logarithm below needs a positive size.
    if (win.max_x == win.min_x) win.max_x += 1;
    if (win.max_y == win.min_y) win.max_y += 1;
  } else {
    win = {0, 0, 1, 1};
  }
  const double width = win.max_x - win.min_x, height = win.max_y - win.min_y;
  Frame frame;
  frame.origin = {win.min_x, win.max_y};
  // About a millionth of the window's size.
  const int decimals = std::clamp(6 - static_cast<int>(std::ceil(std::log10(std::max(width, height)))), 0, 9);
  // A window 420 wide gives ceil(log10(420)) = 3 and so 3 decimals; one 0.05 wide gives 7.
  frame.decimals = static_cast<std::uint32_t>(decimals);

  // PNG data of every image, decided up front: embedded or written beside the output.
  std::vector<std::string> image_refs(scene.images.size());
  {
    std::vector<std::vector<std::uint8_t>> pngs(scene.images.size());
    // Without an output path there is no place for side files, so every image is embedded.
    bool files_ok = output_path.has_value();
    std::vector<std::filesystem::path> files(scene.images.size());
    for (std::size_t i = 0; i < scene.images.size(); ++i) {
      const auto& px = scene.images[i].pixels;
      // An image skipped here keeps an empty reference, and the item loop relies on that to leave
      // it out before it reads the pixels.
      if (!px || px->width == 0 || px->height == 0 || px->bytes.size() < std::size_t{px->width} * px->height * 4) continue;
      std::vector<std::uint8_t> straight(px->bytes.begin(), px->bytes.begin() + std::size_t{px->width} * px->height * 4);
      if (px->premultiplied) {
        for (std::size_t k = 0; k < straight.size(); k += 4) {
          const unsigned a = straight[k + 3];
          if (a == 0 || a == 255) continue;
          // Undoes premultiplied alpha with rounding: colour 64 at alpha 128 becomes (64 * 255 +
          // 64) / 128 = 128. The cap handles a colour larger than its alpha, and alpha 0 was
          // skipped above because it would divide by zero.
          for (int c = 0; c < 3; ++c) straight[k + c] = static_cast<std::uint8_t>(std::min(255u, (straight[k + c] * 255u + a / 2) / a));
        }
      }
      if (!encode_png_image(pngs[i], px->width, px->height, straight)) {
        pngs[i].clear();  // a failed encoding may have left part of a file
        continue;
      }
      if (pngs[i].size() > kSvgEmbeddedImageLimit && files_ok) {
        const auto& out = *output_path;
        // The first image of `plan.svg` becomes `plan-1.png` in the same folder.
        files[i] = out.parent_path() / fmt::format("{}-{}.png", out.stem().string(), i + 1);
        std::ofstream f(files[i], std::ios::binary);
        f.write(reinterpret_cast<const char*>(pngs[i].data()), static_cast<std::streamsize>(pngs[i].size()));
        // One failed file turns off side files for the whole drawing, including images already
        // written.
        if (!f) files_ok = false;
      }
    }
    // A second pass is needed because a later image can still clear files_ok; references made in
    // the first pass could then point to files while others were embedded.
    for (std::size_t i = 0; i < scene.images.size(); ++i) {
      if (pngs[i].empty()) continue;
      if (files_ok && !files[i].empty()) {
        // Only the file name is stored, so the link resolves relative to the SVG's own folder.
        image_refs[i] = files[i].filename().string();
      } else {
        image_refs[i] = "data:image/png;base64," + base64(pngs[i]);
      }
    }
  }

  xml::XmlWriter w;
  w.open("svg");
  w.attribute("xmlns", "http://www.w3.org/2000/svg");
  w.attribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
  w.attribute("version", "1.1");
  std::string size;
  append_fixed(size, width, decimals);
  w.attribute("width", size);
  std::string h;
  append_fixed(h, height, decimals);
  w.attribute("height", h);
  // The view box starts at 0 0 because the frame already moves the window's top-left corner to the
  // origin.
  w.attribute("viewBox", "0 0 " + size + " " + h);
  w.open("rect");
  w.attribute("width", size);
  w.attribute("height", h);
  w.attribute("fill", "#ffffff");
  w.close();

  // Glyphs kept as references are filled one at a time as they come.
  render::ItemFillSource fills(scene);
  for (std::size_t index = 0; index < scene.items.size(); ++index) {
    const SceneItem& item = scene.items[index];
    const auto pts = fills.points(index);
    switch (item.kind) {
      case SceneItemKind::Polyline:
        // The break leaves only the switch; the loop goes on with the next item.
        if (pts.size() < 2 || !finite_points(pts)) break;
        w.open("polyline");
        w.attribute("points", point_list(pts, frame));
        w.attribute("fill", "none");
        w.attribute("stroke", color_text(item_plot_rgb(item)));
        // Converts millimetres to CSS pixels at 96 per inch: 0.25 mm gives about 0.94. Without a
        // positive lineweight the stroke is one pixel.
        w.attribute("stroke-width", item.lineweight > 0 ? fmt::format("{}", item.lineweight * 96.0 / 25.4) : "1");
        // Keeps the stroke at that width however far the viewer scales the drawing.
        w.attribute("vector-effect", "non-scaling-stroke");
        style(w, item);
        w.close();
        break;
      case SceneItemKind::Triangles:
      case SceneItemKind::Mask:
        if (pts.size() < 3 || !finite_points(pts)) break;
        w.open("path");
        w.attribute("d", triangle_path(pts, frame));
        w.attribute("fill", item.kind == SceneItemKind::Mask ? "#ffffff" : color_text(item_plot_rgb(item)));
        // Masks skip the opacity, since a see-through mask would no longer hide what lies under
        // it.
        if (item.kind == SceneItemKind::Triangles) style(w, item);
        w.close();
        break;
      case SceneItemKind::Point: {
        if (pts.empty() || !pts[0].is_finite()) break;
        std::string cx, cy, r;
        append_fixed(cx, pts[0].x - frame.origin.x, decimals);
        append_fixed(cy, frame.origin.y - pts[0].y, decimals);
        // A dot's radius follows the window, not the item: a longest side of 420 gives 0.21.
        append_fixed(r, std::max(width, height) / 2000, decimals + 3);
        w.open("circle");
        w.attribute("cx", cx);
        w.attribute("cy", cy);
        w.attribute("r", r);
        w.attribute("fill", color_text(item_plot_rgb(item)));
        style(w, item);
        w.close();
        break;
      }
      case SceneItemKind::ConstructionLine: {
        if (pts.size() < 2 || !finite_points(pts)) break;
        // The second point of a construction line is a direction, not a position. The test below
        // also rejects a length that is not a number.
        const double len = std::hypot(pts[1].x, pts[1].y);
        if (!(len > 0)) break;
        const render::Vec2 dir = pts[1] / len;
        // The window's diagonal plus the distances from the base point to two opposite corners is
        // longer than the way to any point of the window, so the cut ends fall outside it even
        // when the base is far away.
        const double reach = std::hypot(width, height) + std::hypot(pts[0].x - win.min_x, pts[0].y - win.min_y) +
                             std::hypot(pts[0].x - win.max_x, pts[0].y - win.max_y);
        // Flag bit 0 marks a ray, which starts at the base point; without it the line runs both
        // ways.
        const render::Vec2 ends[2] = {(item.construction_flags & 1) ? pts[0] : pts[0] - dir * reach,
                                      pts[0] + dir * reach};
        w.open("polyline");
        w.attribute("points", point_list(ends, frame));
        w.attribute("fill", "none");
        w.attribute("stroke", color_text(item_plot_rgb(item)));
        w.attribute("stroke-width", "1");
        w.attribute("vector-effect", "non-scaling-stroke");
        style(w, item);
        w.close();
        break;
      }
      case SceneItemKind::Image: {
        if (item.image >= scene.images.size() || image_refs[item.image].empty()) break;
        const render::SceneImage& image = scene.images[item.image];
        const double iw = image.pixels->width, ih = image.pixels->height;
        // Image space (pixels, y down) to the window frame (y down).
        const render::Vec2 o = image.origin;
        std::string m = "matrix(";
        // The matrix takes a pixel column and row to the page: u_step is the move per column and
        // v_step per row, with y negated because the page's y runs down. The steps get nine
        // decimals because their rounding error is multiplied by the pixel count: 10,000 pixels
        // turn 0.0000000005 into 0.000005.
        append_fixed(m, image.u_step.x, 9);
        m += ' ';
        append_fixed(m, -image.u_step.y, 9);
        m += ' ';
        append_fixed(m, image.v_step.x, 9);
        m += ' ';
        append_fixed(m, -image.v_step.y, 9);
        m += ' ';
        append_fixed(m, o.x - frame.origin.x, decimals);
        m += ' ';
        append_fixed(m, frame.origin.y - o.y, decimals);
        m += ')';
        if (!image.clip_rings.empty()) {
          std::string d;
          for (const auto& ring : image.clip_rings) {
            if (ring.size() < 3 || !finite_points(ring)) continue;
            d += 'M';
            d += point_list(ring, frame);
            d += 'Z';
          }
          w.open("clipPath");
          w.attribute("id", fmt::format("clip{}", item.image));
          w.open("path");
          w.attribute("d", d);
          // With the even-odd rule a ring inside another cuts a hole, whichever way the rings run.
          w.attribute("clip-rule", "evenodd");
          w.close();
          w.close();
        }
        // The clip is in the page frame, so it goes on a group around the
        // transformed image.
        const bool clipped = !image.clip_rings.empty();
        if (clipped) {
          w.open("g");
          w.attribute("clip-path", fmt::format("url(#clip{})", item.image));
        }
        w.open("image");
        w.attribute("width", fmt::format("{}", iw));
        w.attribute("height", fmt::format("{}", ih));
        // The image must fill its pixel box exactly, or the matrix above would place it wrongly.
        w.attribute("preserveAspectRatio", "none");
        w.attribute("transform", m);
        w.attribute("xlink:href", image_refs[item.image]);
        style(w, item);
        w.close();
        // The group is closed only when it was opened, or the elements would no longer nest
        // correctly.
        if (clipped) w.close();
        break;
      }
    }
  }
  std::string text = w.take();
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace vorn::plot
