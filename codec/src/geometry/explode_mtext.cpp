// Explode of MTEXT.
#include "geometry/explode_mtext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/transform_math.h"
#include "geometry/explode_primitives.h"
#include "support/mtext_parser.h"
#include "vorn/base/utf8.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

struct ColumnPlace {
  std::size_t column = 0;
  std::size_t row = 0;
};

ColumnPlace column_place(const MText& mtext, std::size_t index, std::size_t count) {
  const bool columns_on = mtext.column_type != 0 && mtext.column_count > 1;
  if (!columns_on || count == 0) return {0, index};
  const auto column_count = static_cast<std::size_t>(mtext.column_count);
  const std::size_t per_column = std::max<std::size_t>(1, (count + column_count - 1) / column_count);
  std::size_t column = std::min(index / per_column, column_count - 1);
  if (mtext.column_flow_reversed) column = column_count - 1 - column;
  return {column, index % per_column};
}

bool is_blank_format(const MTextFormatState& f) { return f == MTextFormatState{}; }

// The larger of v and 1e-9; a value that is not finite (an \H code of "nan"
// or "inf", or factors whose product overflows) gives 1e-9 too, so no TEXT gets
// a height or width factor that would put the later runs at NaN positions.
double at_least_tiny(double v) { return v > 1e-9 && std::isfinite(v) ? v : 1e-9; }

Text base_text(const MText& mtext) {
  Text text;
  text.common = clone_entity_common(mtext.common);
  text.normal = mtext.normal;
  text.thickness = 0.0;
  text.generation_flags = 0;
  text.vertical_alignment = 0;
  return text;
}

std::string trim_copy(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::pair<Vector3, Vector3> mtext_text_axes(const MText& mtext) {
  Vector3 n = mtext.normal;
  n = n.length_squared() > 1e-20 ? n / n.length() : Vector3{0, 0, 1};
  const Vector3 g = mtext.x_axis_direction ? *mtext.x_axis_direction
                                           : Vector3{std::cos(mtext.rotation), std::sin(mtext.rotation), 0.0};
  Vector3 x = g - n * g.dot(n);
  x = x.length_squared() > 1e-20 ? x / x.length() : ocs_axes(n).ax;
  const Vector3 y = n.cross(x).normalized_or_self();
  return {x, y};
}

std::vector<std::string> wrap_mtext_line(std::string_view line, double width, double char_width) {
  // A NaN width or character width is not "0 or less": its NaN quotient gives
  // the limit 1 below.
  if (width <= 0.0 || char_width <= 0.0) return {std::string(line)};
  const double quotient = std::floor(width / char_width);
  std::size_t limit = 1;
  if (quotient >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    limit = std::numeric_limits<std::size_t>::max();
  } else if (quotient >= 1.0) {
    limit = static_cast<std::size_t>(quotient);
  }
  std::vector<std::string> result;
  std::string current;
  std::size_t current_length = 0;  // in characters, kept alongside to stay linear
  std::size_t start = 0;
  while (true) {
    const std::size_t space = line.find(' ', start);
    const std::string_view word = line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
    const std::size_t word_length = vorn::utf8_length(word);
    const std::size_t candidate_length = current.empty() ? word_length : current_length + 1 + word_length;
    if (candidate_length > limit && !current.empty()) {
      result.push_back(std::move(current));
      current = std::string(word);
      current_length = word_length;
    } else {
      if (!current.empty()) current.push_back(' ');
      current += word;
      current_length = candidate_length;
    }
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  result.push_back(std::move(current));
  return result;
}

std::vector<CadEntity> explode_mtext(const MText& mtext) {
  std::vector<CadEntity> out;
  if (mtext.text.empty()) return out;
  // An infinite height or spacing factor counts as unusable, as a NaN one does:
  // it would put every line at an infinite or NaN position.
  const auto usable = [](double v) { return v > 0.0 && std::isfinite(v); };
  const double h = usable(mtext.height) ? mtext.height : 1.0;
  const double pitch = (usable(mtext.line_spacing_factor) ? mtext.line_spacing_factor : 1.0) * h * 5.0 / 3.0;
  const double column_step = std::max(0.0, mtext.reference_width + mtext.column_gutter);
  const auto [x, y] = mtext_text_axes(mtext);

  const std::vector<MTextParagraph> paragraphs = mtext_runs_for_explode(mtext.text, false);
  bool plain = true;
  for (const MTextParagraph& p : paragraphs) {
    if (p.runs.size() > 1 || (p.runs.size() == 1 && (p.runs[0].fraction || !is_blank_format(p.runs[0].format)))) {
      plain = false;
      break;
    }
  }

  if (!plain) {
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      const ColumnPlace place = column_place(mtext, i, paragraphs.size());
      const Vector3 origin = mtext.insertion_point + x * (static_cast<double>(place.column) * column_step) +
                             y * (-static_cast<double>(place.row) * pitch - h);
      double pen = 0.0;
      for (const MTextRun& run : paragraphs[i].runs) {
        std::string piece;
        if (run.fraction) {
          piece = run.fraction->numerator + (run.fraction->kind == 2 ? " " : "/") + run.fraction->denominator;
        } else {
          piece = run.text;
        }
        if (piece.empty()) continue;
        const MTextFormatState& f = run.format;
        Text text = base_text(mtext);
        text.text = piece;
        text.insertion_point = origin + x * pen;
        text.horizontal_alignment = 0;
        switch (f.height.kind) {
          case MTextHeight::Kind::Factor:
            text.height = at_least_tiny(f.height.value * h);
            break;
          case MTextHeight::Kind::Absolute:
            text.height = at_least_tiny(f.height.value);
            break;
          case MTextHeight::Kind::Unset:
            text.height = h;
            break;
        }
        text.width_factor = f.width_factor ? at_least_tiny(*f.width_factor) : 1.0;
        // An oblique code slants the glyphs of the run; the run keeps the
        // MTEXT's rotation.
        text.rotation = mtext.rotation;
        // A non-finite angle (a \Q code of "nan") would be written out as such; it counts as none.
        text.oblique_angle =
            f.oblique_angle && std::isfinite(*f.oblique_angle) ? *f.oblique_angle * kRadiansPerDegree : 0.0;
        text.style_name = (f.font && !f.font->face_name.empty()) ? f.font->face_name : mtext.style_name;
        // A true colour from \c reaches the TEXT, as an index colour from \C does.
        if (f.true_color) {
          text.common.color = CadColor::rgb((*f.true_color)[0], (*f.true_color)[1], (*f.true_color)[2]);
        } else if (f.color) {
          switch (f.color->kind) {
            case MTextColor::Kind::Index:
              text.common.color = CadColor::index(static_cast<std::uint8_t>(f.color->value));
              break;
            case MTextColor::Kind::ByLayer:
              text.common.color = CadColor::by_layer();
              break;
            case MTextColor::Kind::ByBlock:
              text.common.color = CadColor::by_block();
              break;
            case MTextColor::Kind::TrueColor:
              text.common.color = CadColor::from_rgb24(f.color->value);
              break;
          }
        }
        // The pen moves on past every placed piece, stacked fractions included.
        // Huge finite sizes can overflow the advance: the pen then stays, as an
        // infinite pen would put the later runs at infinite or NaN positions.
        const double next_pen =
            pen + text.width_factor * text.height * 0.6 * static_cast<double>(vorn::utf8_length(piece));
        if (std::isfinite(next_pen)) pen = next_pen;
        out.emplace_back(std::move(text));
      }
    }
    return out;
  }

  const std::string joined = join_paragraph_texts(mtext_runs_for_explode(mtext.text, true));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = joined.find('\n', start);
    const std::string_view piece =
        std::string_view(joined).substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    for (std::string& line : wrap_mtext_line(piece, mtext.reference_width, 0.6 * h)) lines.push_back(std::move(line));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  const unsigned m = static_cast<std::uint8_t>(mtext.attachment_point - 1);
  const unsigned vertical = m / 3;
  const unsigned horizontal = m % 3;
  const double last = lines.empty() ? 0.0 : static_cast<double>(lines.size() - 1);
  const double offset = vertical == 0 ? -h : vertical == 1 ? (pitch * last + h) / 2.0 - h : pitch * last;
  double rotation = mtext.rotation;
  if (mtext.x_axis_direction) {
    const Vector3& d = *mtext.x_axis_direction;
    if (std::fabs(d.x) + std::fabs(d.y) > 1e-12) rotation = std::atan2(d.y, d.x);
  }
  out.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trim_copy(lines[i]).empty()) continue;
    const ColumnPlace place = column_place(mtext, i, lines.size());
    const Vector3 p = mtext.insertion_point + x * (static_cast<double>(place.column) * column_step) +
                      y * (offset - static_cast<double>(place.row) * pitch);
    Text text = base_text(mtext);
    text.text = lines[i];
    text.insertion_point = p;
    if (horizontal != 0) text.alignment_point = p;
    text.horizontal_alignment = static_cast<std::uint8_t>(horizontal > 2 ? 0 : horizontal);
    text.height = h;
    text.width_factor = 1.0;
    text.oblique_angle = 0.0;
    text.rotation = rotation;
    text.style_name = mtext.style_name;
    out.emplace_back(std::move(text));
  }
  return out;
}

}  // namespace kestrand
