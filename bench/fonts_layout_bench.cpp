// Text layout throughput: 100,000 single-line texts (TEXT entities with mixed
// justifications) and 10,000 multi-line texts (paragraphs, wrapping, formatting
// codes, stacked fractions) in the built-in stroke font; the same multi-line
// texts with Hangul words (drawn from a fallback face) and in an outline face.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vorn/fonts/style_font.h"
#include "vorn/fonts/text_layout.h"
#include "vorn/fonts/text_line.h"

namespace {

// Lays out generated texts many times over and reports texts per second. Single-line texts get
// their own loop with varied alignment and rotation, while the Latin, Hangul and outline-face runs
// share one driver that takes the samples and the font. A separate run uses a few very long texts.
// Samples and fonts are prepared before the timed loops, and a total taken from each layout is
// passed to DoNotOptimize so that the work is kept.
std::vector<std::string> single_line_texts(std::size_t count) {
  const char* samples[] = {"ROOM 101", "%%c25 H7", "Level +3.450", "DETAIL A-A", "Scale 1:50", "%%uNOTE%%u:",
                           "Wall type W2", "Door D-14", "45%%d", "Section 3"};
  std::vector<std::string> out;
  out.reserve(count);
  // Sample and number repeat after 10 and 97 texts, which gives 970 different strings before the
  // first repeat. Index 12 gives Level +3.45012.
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
      // A grid of 1000 texts to a row, one unit apart: index 1234 lies at (234, 1).
      p.first_point = {static_cast<double>(i % 1000), static_cast<double>(i / 1000)};
      p.second_point = vorn::geom::Vec2{p.first_point.x + 5.0, p.first_point.y};
      p.height = 2.5;
      p.rotation = (i % 4) * 0.5;
      // Six horizontal and four vertical alignments, cast straight from the remainder. Together
      // they give 12 pairings, and the rotation moves in step with the vertical one.
      p.halign = static_cast<vorn::fonts::TextHAlign>(i % 6);
      p.valign = static_cast<vorn::fonts::TextVAlign>(i % 4);
      const auto layout = vorn::fonts::layout_text_line(font, texts[i], p);
      // Adds up polylines, not single points.
      points += layout.geometry.polylines.size();
    }
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_SingleLineTexts)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& latin_mtexts() {
  // The doubled backslashes leave one in the text. Among the codes, \P starts a paragraph, \S
  // stacks a fraction or tolerance, \H scales the height, \C sets the colour, and \L and \l turn
  // underlining on and off.
  static const std::vector<std::string> samples = {
      "{\\fArial|b1;GENERAL NOTES}\\P1. All dimensions are in millimetres unless noted otherwise.\\P2. Do not scale.",
      "Concrete grade C30/37, cover \\S25/35; mm, \\C1;see detail\\C256; 4 on sheet A-201.",
      "\\pxqc;{\\H1.5x;TITLE}\\PSubtitle with \\Lunderlined\\l words and a tolerance \\S+0.1^-0.2;",
      "Line one\\PLine two with a longer run of words that wraps inside the box width\\PLine three"};
  return samples;
}

// Korean drawing notes mixed with Latin codes, as on a Hangul+Latin sheet.
const std::vector<std::string>& hangul_mtexts() {
  static const std::vector<std::string> samples = {
      "\uC77C\uBC18 \uC0AC\uD56D\\P1. \uBAA8\uB4E0 \uCE58\uC218\uB294 mm \uB2E8\uC704\uC784. "
      "\uCD95\uCC99 1:100",
      "\uBCBD\uCCB4 W-1 \uCF58\uD06C\uB9AC\uD2B8 C24 \uB450\uAED8 200 \\S+0.1^-0.2; \uCC38\uC870 A-201",
      "{\\H1.5x;\uD3C9\uBA74\uB3C4}\\P2\uCE35 FLOOR PLAN \uBC29\uD654\uBB38 FD-1 \uC124\uCE58 \uC608\uC815",
      "\uC678\uBCBD \uB2E8\uC5F4\uC7AC \uBD88\uC5F0\uC131 \uC790\uC7AC \uC0AC\uC6A9 \uBC0F "
      "\uC2DC\uACF5 \uC0C1\uC138\uB294 \uD2B9\uAE30\uC0AC\uD56D \uCC38\uC870"};
  return samples;
}

void run_mtexts(benchmark::State& state, const std::vector<std::string>& samples, const vorn::fonts::StyleFont& font) {
  for (auto _ : state) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < 10000; ++i) {
      vorn::fonts::TextLayoutParams p;
      p.font = font;
      // Rows of 100 texts, 50 units apart across and 30 up: index 250 lies at (2500, 60).
      p.insertion = {static_cast<double>(i % 100) * 50.0, static_cast<double>(i / 100) * 30.0};
      p.height = 2.5;
      // Box widths of 40, 60 and 80, so the same sample wraps at different places.
      p.box_width = 40.0 + static_cast<double>(i % 3) * 20.0;
      // Attachment points are numbered from 1 to 9, hence the added 1.
      p.attachment = static_cast<std::uint8_t>(1 + i % 9);
      const auto layout = vorn::fonts::layout_text(samples[i % samples.size()], p);
      lines += layout.line_texts.size();
    }
    benchmark::DoNotOptimize(lines);
  }
  // The 10000 has to match the loop above, or the rate comes out wrong.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10000));
}

// The temporary font lives until run_mtexts returns, so passing it by reference holds for the
// whole run.
void BM_MultiLineTexts(benchmark::State& state) { run_mtexts(state, latin_mtexts(), vorn::fonts::StyleFont::stroke()); }
BENCHMARK(BM_MultiLineTexts)->Unit(benchmark::kMillisecond);

// Hangul has no stroke glyphs: every syllable comes from the script-fallback face.
void BM_MultiLineHangulTexts(benchmark::State& state) {
  run_mtexts(state, hangul_mtexts(), vorn::fonts::StyleFont::stroke());
}
BENCHMARK(BM_MultiLineHangulTexts)->Unit(benchmark::kMillisecond);

// 20 long texts of 3,000 words each (a schedule or a page of notes in one text).
void BM_LongMultiLineTexts(benchmark::State& state) {
  std::vector<std::string> samples;
  for (int t = 0; t < 20; ++t) {
    std::string text;
    for (int w = 0; w < 3000; ++w) {
      // Each seventh word is Hangul. The Latin word ends without a space so that the number joins
      // it: word 10 of text 3 is wall W-313.
      text += (w % 7 == 0) ? "\uBCBD\uCCB4 " : "wall W-";
      text += std::to_string((w * 31 + t) % 1000);
      // A paragraph break after every 50 words makes 60 paragraphs in each text.
      text += (w % 50 == 49) ? "\\P" : " ";
    }
    samples.push_back(std::move(text));
  }
  const vorn::fonts::StyleFont font = vorn::fonts::StyleFont::stroke();
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const auto& text : samples) {
      vorn::fonts::TextLayoutParams p;
      p.font = font;
      p.height = 2.5;
      p.box_width = 200.0;
      lines += vorn::fonts::layout_text(text, p).line_texts.size();
    }
    benchmark::DoNotOptimize(lines);
  }
  // Counts whole texts, 20 per pass, so the rate can't be compared directly with that of the short
  // texts.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BM_LongMultiLineTexts)->Unit(benchmark::kMillisecond);

// The Latin texts in an outline face (when the machine has DejaVu Sans; else the stroke font).
void BM_MultiLineOutlineTexts(benchmark::State& state) {
  // The face is looked up once, before the timed loop starts.
  run_mtexts(state, latin_mtexts(), vorn::fonts::resolve_style_font("DejaVuSans.ttf", "", false));
}
BENCHMARK(BM_MultiLineOutlineTexts)->Unit(benchmark::kMillisecond);

}  // namespace
