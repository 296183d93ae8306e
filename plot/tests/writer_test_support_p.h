// Test support of the plot writers: sample scenes and the command-line tools
// (qpdf, poppler, Ghostscript) that read the written files back.
#pragma once

#include <hb.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "vorn/plot/sheet_plot.h"

namespace vorn::plot::testing {

inline bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct ToolRun {
  int status = -1;
  std::string output;
};

inline ToolRun run_tool(const std::string& command) {
  ToolRun run;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return run;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.output.append(buf.data(), n);
  const int rc = pclose(p);
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return run;
}

// One scratch folder per test process, removed when the process exits.
inline std::filesystem::path temp_dir() {
  struct Scratch {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vorn_plot_test_" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Scratch scratch;
  std::filesystem::create_directories(scratch.path);
  return scratch.path;
}

inline std::filesystem::path write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  auto path = temp_dir() / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

inline render::SharedFontData load_dejavu() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  if (!in) return nullptr;
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

// Glyph id and advance (em) of a character.
inline std::pair<std::uint16_t, double> glyph_of(const std::vector<std::uint8_t>& font, char32_t c) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb = hb_font_create(face);
  hb_codepoint_t g = 0;
  hb_font_get_nominal_glyph(hb, c, &g);
  const double adv = hb_font_get_glyph_h_advance(hb, g) / static_cast<double>(hb_face_get_upem(face));
  hb_font_destroy(hb);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return {static_cast<std::uint16_t>(g), adv};
}

inline render::SceneItem item_of(render::SceneItemKind kind, std::uint32_t first, std::uint32_t count,
                                 std::array<std::uint8_t, 3> rgb) {
  render::SceneItem item;
  item.kind = kind;
  item.first = first;
  item.count = count;
  item.rgb = rgb;
  return item;
}

// A sheet on A4 paper (millimetres, drawn 1:1) with a red line on layer 0, a
// blue 40 mm square on layer 1, a white mask, a point, a 2×2 image, and, when
// `font` is given, the word "Vorn" as glyphs 10 mm high filled by one item.
inline SheetPlot sample_sheet(const render::SharedFontData& font) {
  using render::SceneItemKind;
  SheetPlot plot;
  plot.paper_width = 210;
  plot.paper_height = 297;
  plot.placement.factor = 72.0 / 25.4;
  render::Scene& s = plot.scene;
  s.points = {{10, 10}, {200, 287}};
  s.items.push_back(item_of(SceneItemKind::Polyline, 0, 2, {255, 0, 0}));
  s.items.back().lineweight = 0.5f;
  s.item_layers.push_back(0);
  s.fill_points = {{100, 100}, {140, 100}, {140, 140}, {100, 100}, {140, 140}, {100, 140}};
  s.items.push_back(item_of(SceneItemKind::Triangles, 0, 6, {0, 0, 255}));
  s.item_layers.push_back(1);
  s.fill_points.insert(s.fill_points.end(), {{110, 110}, {115, 110}, {115, 115}});
  s.items.push_back(item_of(SceneItemKind::Mask, 6, 3, {0, 0, 0}));
  s.item_layers.push_back(1);
  s.points.push_back({50, 250});
  s.items.push_back(item_of(SceneItemKind::Point, 2, 1, {0, 128, 0}));
  s.item_layers.push_back(render::kNoLayer);

  auto pixels = std::make_shared<render::PixelBuffer>();
  pixels->width = 2;
  pixels->height = 2;
  pixels->bytes = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 128};
  render::SceneImage image;
  image.pixels = pixels;
  image.origin = {20, 60};  // top-left corner
  image.u_step = {10, 0};
  image.v_step = {0, -10};
  s.images.push_back(image);
  s.points.insert(s.points.end(), {{20, 60}, {40, 60}, {40, 40}, {20, 40}});
  s.items.push_back(item_of(SceneItemKind::Image, 3, 4, {0, 0, 0}));
  s.items.back().image = 0;
  s.item_layers.push_back(0);

  if (font) {
    // The glyphs' fill: one triangle per glyph box stands for the outlines.
    const std::uint32_t first = static_cast<std::uint32_t>(s.fill_points.size());
    double x = 30;
    const std::uint32_t item = static_cast<std::uint32_t>(s.items.size());
    for (char32_t c : std::u32string(U"Vorn")) {
      auto [gid, adv] = glyph_of(*font, c);
      render::SceneGlyph g;
      g.face = font;
      g.origin = {x, 200};
      g.x_axis = {10, 0};
      g.y_axis = {0, 10};
      g.code = gid;
      g.item = item;
      s.glyphs.push_back(g);
      s.fill_points.insert(s.fill_points.end(), {{x, 200}, {x + 10 * adv, 200}, {x, 207}});
      x += 10 * adv;
    }
    s.items.push_back(item_of(SceneItemKind::Triangles, first,
                              static_cast<std::uint32_t>(s.fill_points.size()) - first, {0, 0, 0}));
    s.item_layers.push_back(0);
  }
  for (const auto& p : s.points) s.bounds.add(p);
  for (const auto& p : s.fill_points) s.bounds.add(p);
  return plot;
}

// Appends `text` as glyph references the way plot scenes keep them: one empty
// Triangles item per glyph, linked to its glyph record (laid-out character
// kept), origins advancing along `x_axis` (one em long) from `origin`.
inline void add_glyph_text(render::Scene& s, const render::SharedFontData& font, std::u32string_view text,
                           render::Vec2 origin, render::Vec2 x_axis, render::Vec2 y_axis,
                           std::array<std::uint8_t, 3> rgb = {0, 0, 0}) {
  render::Vec2 at = origin;
  for (char32_t c : text) {
    auto [gid, adv] = glyph_of(*font, c);
    render::SceneGlyph g;
    g.face = font;
    g.origin = at;
    g.x_axis = x_axis;
    g.y_axis = y_axis;
    g.code = gid;
    g.style_flags = c;
    g.item = static_cast<std::uint32_t>(s.items.size());
    s.items.push_back(item_of(render::SceneItemKind::Triangles, 0, 0, rgb));
    s.item_layers.push_back(0);
    s.glyphs.push_back(g);
    at = at + x_axis * adv;
  }
}

// Reads a binary PPM (P6) that pdftoppm wrote; the colour of pixel (x, y).
struct Ppm {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<std::uint8_t, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline std::optional<Ppm> read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Header fields, with "#" comment lines between them.
  auto field = [&in]() {
    std::string token;
    while (in >> token) {
      if (token[0] != '#') return token;
      std::getline(in, token);
    }
    return std::string();
  };
  Ppm ppm;
  const std::string magic = field();
  ppm.width = std::atoi(field().c_str());
  ppm.height = std::atoi(field().c_str());
  const int maxval = std::atoi(field().c_str());
  if (!in || magic != "P6" || maxval != 255 || ppm.width <= 0 || ppm.height <= 0) return std::nullopt;
  in.get();
  ppm.rgb.resize(static_cast<std::size_t>(ppm.width) * ppm.height * 3);
  in.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(ppm.rgb.size()));
  if (!in) return std::nullopt;
  return ppm;
}

}  // namespace vorn::plot::testing
