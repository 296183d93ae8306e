// Text layout throughput: 100,000 single-line texts (TEXT entities with mixed
// justifications) and 10,000 multi-line texts (paragraphs, wrapping, formatting
// codes, stacked fractions) in the built-in stroke font.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorn/fonts/text_layout.h"
#include "vorn/fonts/text_line.h"

namespace {

std::vector<std::string> single_line_texts(std::size_t count) {
  const char* samples[] = {"ROOM 101", "%%c25 H7", "Level +3.450", "DETAIL A-A", "Scale 1:50", "%%uNOTE%%u:",
                           "Wall type W2", "Door D-14", "45%%d", "Section 3"};
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(std::string(samples[i % 10]) + std::to_string(i % 97));
  return out;
}

void BM_SingleLineTexts(benchmark::State& state) {
  const auto texts = single_line_texts(100000);
  const vorn::fonts::StyleFont font = vorn::fonts::StyleFont::stroke();
  for (auto _ : state) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      vorn::fonts::TextLineParams p;
      p.first_point = {static_cast<double>(i % 1000), static_cast<double>(i / 1000)};
      p.second_point = vorn::geom::Vec2{p.first_point.x + 5.0, p.first_point.y};
      p.height = 2.5;
      p.rotation = (i % 4) * 0.5;
      p.halign = static_cast<vorn::fonts::TextHAlign>(i % 6);
      p.valign = static_cast<vorn::fonts::TextVAlign>(i % 4);
      const auto layout = vorn::fonts::layout_text_line(font, texts[i], p);
      points += layout.geometry.polylines.size();
    }
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_SingleLineTexts)->Unit(benchmark::kMillisecond);

void BM_MultiLineTexts(benchmark::State& state) {
  const std::string samples[] = {
      "{\\fArial|b1;GENERAL NOTES}\\P1. All dimensions are in millimetres unless noted otherwise.\\P2. Do not scale.",
      "Concrete grade C30/37, cover \\S25/35; mm, \\C1;see detail\\C256; 4 on sheet A-201.",
      "\\pxqc;{\\H1.5x;TITLE}\\PSubtitle with \\Lunderlined\\l words and a tolerance \\S+0.1^-0.2;",
      "Line one\\PLine two with a longer run of words that wraps inside the box width\\PLine three"};
  const vorn::fonts::StyleFont font = vorn::fonts::StyleFont::stroke();
  for (auto _ : state) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < 10000; ++i) {
      vorn::fonts::TextLayoutParams p;
      p.font = font;
      p.insertion = {static_cast<double>(i % 100) * 50.0, static_cast<double>(i / 100) * 30.0};
      p.height = 2.5;
      p.box_width = 40.0 + static_cast<double>(i % 3) * 20.0;
      p.attachment = static_cast<std::uint8_t>(1 + i % 9);
      const auto layout = vorn::fonts::layout_text(samples[i % 4], p);
      lines += layout.line_texts.size();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10000));
}
BENCHMARK(BM_MultiLineTexts)->Unit(benchmark::kMillisecond);

}  // namespace
