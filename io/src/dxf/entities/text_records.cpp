// TEXT and MTEXT records: single-line text with its alignment and mirrored
// extrusion, multi-line text with its columns, and the caret codes of DXF text.
#include <algorithm>
#include <cmath>

#include "dxf/entities/kind_readers_p.h"
#include "vorn/geom/curves.h"
#include "vorn/dxf/text_chunks.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {

// Replaces caret codes from left to right: "^I" is a tab, "^ " a plain caret, and "^J" a line
// break if the caller allows it.
std::string decode_caret_codes(std::string_view text, bool newline) {
  if (text.find('^') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A caret at the very end has no code letter after it and is copied as it is.
    if (c != '^' || i + 1 >= text.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    const char next = text[i + 1];
    if (next == 'I') {
      out.push_back('\t');
      i += 2;
    } else if (next == 'J') {
      // Single-line text can't hold a line break, so there the two characters stay in the text.
      if (newline) out.push_back('\n');
      else out.append("^J");
      i += 2;
    } else if (next == ' ') {
      out.push_back('^');
      i += 2;
    } else if (next == '^') {
      // The second caret starts a new code.
      out.push_back('^');
      // Advancing by one lets the second caret pair with what follows: "^^I" gives a caret and a
      // tab.
      i += 1;
    } else {
      // An unknown code is kept whole, so no text is lost.
      out.push_back('^');
      out.push_back(next);
      i += 2;
    }
  }
  return out;
}

namespace {

// Keeps the height positive: an absent group 40 gives 0.2, and zero, negative or NaN values give
// 1e-9.
double height_of(Tags tags) {
  const double h = tag_real_or(tags, 40, 0.2);
  return h > 1e-9 ? h : 1e-9;
}

}  // namespace

// Reads alignment and points first, then rewrites them if the extrusion points down. The local h
// and v keep the alignment as read, and the mirrored branch relies on them after the fields have
// changed.
doc::Text read_text_record(Tags tags, bool attribute) {
  doc::Text t;
  std::int64_t h = first_int_or(tags, 72, 0);
  if (h < 0 || h > 5) h = 0;
  std::int64_t v = 0;
  if (attribute) {
    // Group 73 of an attribute is its field length, not an alignment.
    v = first_int_or(tags, 74, 0);
  } else if (const dxf::DxfTag* t73 = first_tag(tags, 73)) {
    // Group 73 wins whenever it is present, even with a value outside the range; group 74 is read
    // only in its absence.
    v = t73->as_int();
  } else {
    v = first_int_or(tags, 74, 0);
  }
  // Only 1 to 3 are vertical alignments; a 4, for example, falls back to 0, the baseline.
  if (v < 1 || v > 3) v = 0;
  t.horizontal_alignment = static_cast<std::uint8_t>(h);
  t.vertical_alignment = static_cast<std::uint8_t>(v);

  const geom::Point3 p10 = read_tag_point(tags, 10);
  const bool has11 = has_tag_with_code(tags, 11);
  const geom::Point3 p11 = read_tag_point(tags, 11);
  t.insertion = p10;
  // With both alignments at 0 the insertion point alone places the text, so a group 11 is ignored
  // then.
  if (has11 && (h != 0 || v != 0)) t.alignment_point = p11;
  t.height = height_of(tags);
  t.text = decode_caret_codes(first_text(tags, 1), false);
  t.rotation = tag_real_or(tags, 50, 0.0) * kRadiansPerDegree;
  t.width_factor = tag_real_or(tags, 41, 1.0);
  t.oblique = tag_real_or(tags, 51, 0.0) * kRadiansPerDegree;
  t.style = has_tag_with_code(tags, 7) ? first_text(tags, 7) : std::string("Standard");

  // A text written into a mirrored (downward) OCS.
  const dxf::DxfTag* z_tag = first_tag(tags, 230);
  if (z_tag != nullptr) {
    const double z = tag_number(*z_tag);
    // For any other z the points, rotation and alignment stay as read.
    if (std::isfinite(z) && z < 0.0) {
      const geom::Point3 n{tag_real_or(tags, 210, 0.0), tag_real_or(tags, 220, 0.0), z};
      // Both points are converted before the switch, since several cases exchange their roles. The
      // second is used only when group 11 was present.
      const geom::Point3 w10 = ocs_point_to_wcs(n, p10);
      const geom::Point3 w11 = ocs_point_to_wcs(n, p11);
      // Seen from the other side the angle runs the opposite way, so 30 degrees becomes -30 before
      // it is reduced.
      t.rotation = reduce_angle(-t.rotation);
      const bool v_set = v != 0;
      switch (h) {
        case 0:
          // Left becomes right. Right-aligned text hangs on its alignment point, so one is always
          // set here, from group 10 if group 11 does not apply.
          t.horizontal_alignment = 2;
          t.insertion = w10;
          t.alignment_point = v_set && has11 ? w11 : w10;
          break;
        case 2: {
          // Right becomes left. The text was held by group 11, so that point becomes the
          // insertion, and it stays as alignment point only if a vertical alignment needs one.
          t.horizontal_alignment = 0;
          const geom::Point3 p = has11 ? w11 : w10;
          t.insertion = p;
          if (v_set) t.alignment_point = p;
          else t.alignment_point.reset();
          break;
        }
        // Centred and middle text is symmetric, so the alignment stays and only the points are
        // converted.
        case 1:
        case 4:
          t.insertion = w10;
          if (has11) t.alignment_point = w11;
          else t.alignment_point.reset();
          break;
        default:  // aligned and fit
          // These texts run between two points. Mirroring reverses the direction, so the two ends
          // change places.
          t.insertion = has11 ? w11 : w10;
          t.alignment_point = w10;
          break;
      }
    }
  }
  return t;
}

namespace {

// Maps NaN, infinite and negative sizes to 0, which the callers treat as not given.
double positive_or_zero(double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; }

}  // namespace

// Reads the text from the main tags, and the columns either from the main tags after a group 75 or
// from the embedded object after a group 101. The second source is tried only when the first has
// no group 75.
doc::MTextData read_mtext_record(Tags all_tags, const doc::EntityCommon& common) {
  // The embedded object reuses group codes: 71 is the attachment in the main part but the column
  // type behind the 101. Everything is therefore cut at the first 101 before any lookup.
  std::size_t split = all_tags.size();
  for (std::size_t i = 0; i < all_tags.size(); ++i) {
    if (all_tags[i].code == 101) {
      split = i;
      break;
    }
  }
  const Tags main = all_tags.first(split);
  const Tags embedded = split < all_tags.size() ? all_tags.subspan(split + 1) : Tags{};

  doc::MTextData m;
  std::string content;
  // Joined chunk by chunk so that a \U+ escape cut by a chunk boundary is still decoded.
  for (const auto& t : main) {
    if (t.code == 3) dxf::append_text_chunk(content, t.text());
  }
  // Group 1 holds the last piece of the text, so it is added after all group 3 chunks, wherever it
  // stands in the record.
  dxf::append_text_chunk(content, first_text(main, 1));
  // Decoding waits for the joined text, because a caret and its letter can fall into different
  // chunks.
  m.content = decode_caret_codes(content, true);
  m.insertion = read_tag_point(main, 10);
  m.height = height_of(main);
  m.style = has_tag_with_code(main, 7) ? first_text(main, 7) : std::string("Standard");
  m.line_spacing = tag_real_or(main, 44, 1.0);
  m.exact_spacing = first_int_or(main, 73, 0) == 2;
  m.attachment = static_cast<std::uint8_t>(std::clamp<std::int64_t>(first_int_or(main, 71, 1), 1, 9));

  // Rotation: the direction vector when it is given, else group 50 (only
  // before the first 75, since 50 also carries column heights after it).
  std::size_t before75 = main.size();
  for (std::size_t i = 0; i < main.size(); ++i) {
    if (main[i].code == 75) {
      before75 = i;
      break;
    }
  }
  const Tags head = main.first(before75);
  const double dx = tag_real_or(head, 11, 0.0);
  const double dy = tag_real_or(head, 21, 0.0);
  // A zero vector has no direction, so it falls back to group 50 just as an absent group 11 does.
  if (has_tag_with_code(head, 11) && (dx != 0.0 || dy != 0.0)) {
    m.rotation = reduce_angle(std::atan2(dy, dx));
  } else {
    m.rotation = tag_real_or(head, 50, 0.0) * kRadiansPerDegree;
  }
  // A downward extrusion turns the text by half a turn and swaps left and right attachment: 1 with
  // 3, 4 with 6, 7 with 9. The middle ones, 2, 5 and 8, stay. The clamp above keeps the result
  // within 1 to 9.
  if (common.extrusion().z < 0.0) {
    m.rotation = reduce_angle(m.rotation + geom::kPi);
    switch (m.attachment) {
      case 1: case 4: case 7: m.attachment = static_cast<std::uint8_t>(m.attachment + 2); break;
      case 3: case 6: case 9: m.attachment = static_cast<std::uint8_t>(m.attachment - 2); break;
      default: break;
    }
  }

  constexpr std::size_t kMaxColumns = 1000;
  double column_width = 0.0;
  // Main tags outside 102 application groups.
  std::vector<const dxf::DxfTag*> outside;
  outside.reserve(main.size());
  {
    bool in_group = false;
    for (const auto& t : main) {
      if (t.code == 102) {
        // Inside a group any 102 tag closes it; outside, one beginning with "{" opens one.
        in_group = !in_group && t.stored_text().starts_with("{");
        continue;
      }
      if (!in_group) outside.push_back(&t);
    }
  }
  std::size_t pos75 = outside.size();
  for (std::size_t i = 0; i < outside.size(); ++i) {
    if (outside[i]->code == 75) {
      pos75 = i;
      break;
    }
  }
  // Searches all main tags outside groups, not only those after the 75. Position matters only for
  // the 50s, which also carry the rotation.
  auto outside_first = [&](std::int32_t code) -> const dxf::DxfTag* {
    for (const dxf::DxfTag* t : outside) {
      if (t->code == code) return t;
    }
    return nullptr;
  };
  // Once a group 75 is present it decides alone: a type other than 1 or 2 means no columns, and
  // the embedded object is not consulted.
  if (pos75 < outside.size()) {
    const std::int64_t type = outside[pos75]->as_int();
    if (type == 1 || type == 2) {
      doc::MTextColumns c;
      const bool dynamic = type == 2;
      std::size_t fifties = 0;
      for (std::size_t i = pos75; i < outside.size(); ++i) {
        if (outside[i]->code == 50) ++fifties;
      }
      // One more 50 than the count announces means that the first is not a column height. With a
      // 76 of 3 and four 50s, the first is skipped and three heights remain.
      const dxf::DxfTag* count_tag = outside_first(76);
      // The leading 50 is passed over before the cap, so that 1000 columns keep all 1000 heights.
      bool skip_first = count_tag != nullptr && count_tag->as_int() >= 0 &&
                        fifties == static_cast<std::uint64_t>(count_tag->as_int()) + 1;
      std::vector<double> heights;
      for (std::size_t i = pos75; i < outside.size() && heights.size() < kMaxColumns; ++i) {
        if (outside[i]->code != 50) continue;
        if (skip_first) {
          skip_first = false;
          continue;
        }
        heights.push_back(positive_or_zero(tag_number(*outside[i])));
      }
      // Without a 76 count the listed heights tell how many columns there are.
      const std::int64_t count = count_tag ? count_tag->as_int() : static_cast<std::int64_t>(heights.size());
      // Clamped before the cast, which would otherwise wrap a large or negative count into 16
      // bits.
      c.count = static_cast<std::uint16_t>(std::clamp<std::int64_t>(count, 1, 1000));
      const dxf::DxfTag* auto_tag = outside_first(79);
      const dxf::DxfTag* flow_tag = outside_first(78);
      c.auto_height = auto_tag && auto_tag->as_int() != 0;
      c.flow_reversed = flow_tag && flow_tag->as_int() != 0;
      c.dynamic = dynamic;
      // Dynamic columns without automatic height each have their own: 10, 25 and 5 are all kept,
      // and the overall height is 25. The maximum is taken before the list is moved away.
      if (dynamic && !c.auto_height) {
        double largest = 0.0;
        for (double h : heights) largest = std::max(largest, h);
        c.height = largest;
        c.heights = std::move(heights);
      } else {
        const dxf::DxfTag* t46 = outside_first(46);
        // Other columns share one height: the first listed if positive, else group 46, else the
        // default.
        if (!heights.empty() && heights.front() > 0.0) c.height = heights.front();
        else if (t46 && tag_number(*t46) > 0.0) c.height = tag_number(*t46);
      }
      const dxf::DxfTag* t49 = outside_first(49);
      const dxf::DxfTag* t48 = outside_first(48);
      c.gutter = t49 ? positive_or_zero(tag_number(*t49)) : 0.0;
      column_width = t48 ? positive_or_zero(tag_number(*t48)) : 0.0;
      m.columns = std::move(c);
    }
  } else if (!embedded.empty()) {
    const std::int64_t type = first_int_or(embedded, 71, 0);
    if (type == 1 || type == 2) {
      doc::MTextColumns c;
      c.dynamic = type == 2;
      std::vector<double> heights;
      for (const auto& t : embedded) {
        if (t.code == 46 && heights.size() < kMaxColumns) heights.push_back(positive_or_zero(tag_number(t)));
      }
      c.auto_height = first_int_or(embedded, 73, 0) != 0;
      c.flow_reversed = first_int_or(embedded, 74, 0) != 0;
      const double width = positive_or_zero(tag_real_or(embedded, 44, 0.0));
      const double gutter = positive_or_zero(tag_real_or(embedded, 45, 0.0));
      const double total = tag_real_or(embedded, 42, 0.0);
      std::int64_t count = 1;
      // A positive 72 is the count itself. Zero or a negative value makes it follow from the
      // widths, and without a 72 there is one column.
      if (const dxf::DxfTag* t72 = first_tag(embedded, 72)) {
        const std::int64_t n = t72->as_int();
        if (n > 0) {
          count = n;
        } else if (width + gutter > 0.0 && total > 0.0) {
          // n columns with n - 1 gutters fill the total width, so n is (gutter + total) / (width +
          // gutter). Width 10, gutter 2 and total 34 give 36 / 12 = 3.
          const double r = std::round((gutter + total) / (width + gutter));
          // The cap comes before the cast, because converting a double too large for the integer
          // type is undefined.
          count = std::isfinite(r) && r >= 1.0 ? static_cast<std::int64_t>(std::min(r, 1000.0)) : 1;
        }
      }
      c.count = static_cast<std::uint16_t>(std::clamp<std::int64_t>(count, 1, 1000));
      if (c.dynamic && !c.auto_height) {
        double largest = 0.0;
        for (double h : heights) largest = std::max(largest, h);
        c.height = largest;
        c.heights = std::move(heights);
      } else {
        // The embedded form's defined heights (main 46, embedded 41) come before its listed heights.
        const double main46 = tag_real_or(main, 46, 0.0);
        const double emb41 = tag_real_or(embedded, 41, 0.0);
        if (main46 > 0.0) c.height = main46;
        else if (emb41 > 0.0) c.height = emb41;
        else if (!heights.empty() && heights.front() > 0.0) c.height = heights.front();
      }
      c.gutter = gutter;
      column_width = width;
      m.columns = std::move(c);
    }
  }
  // With columns the text wraps at the width of one column; group 41 serves only when no positive
  // column width was found.
  if (m.columns && column_width > 0.0) {
    m.reference_width = column_width;
  } else {
    m.reference_width = positive_or_zero(tag_real_or(main, 41, 0.0));
  }
  return m;
}

}  // namespace vorn::io
