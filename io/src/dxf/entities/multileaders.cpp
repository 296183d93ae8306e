// MULTILEADER (and MLEADER) records: the nested CONTEXT_DATA, LEADER and
// LEADER_LINE groups read into one flat parse, then turned into leaders with
// their lines and landing points and at most one text or block content.
#include <algorithm>
#include <cmath>

#include "dxf/blocks/record_links_p.h"
#include "dxf/entities/kind_readers_p.h"
#include "dxf/payloads/override_payload_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// The line and point limits count over the whole record, not per leader. Groups of a leader or
// line past its limit are still walked, so that the nesting level stays right, but their data is
// not stored.
constexpr std::size_t kMaxLeaders = 256;
constexpr std::size_t kMaxLines = 4096;
constexpr std::size_t kMaxPoints = 100'000;
constexpr std::size_t kMaxAttributePairs = 4096;

}  // namespace

// One leader of a multileader as the record gives it.
struct MultileaderParsedLeader {
  // When absent, read_multileader uses the context's base point as the connection.
  std::optional<geom::Point3> last_point;
  std::optional<double> dogleg;
  std::vector<std::vector<geom::Point3>> lines;
};

// The optionals keep "not given" apart from zero, so a reader can fall back from one source to
// another. Names ending in _entity hold the entity level's value, used when the context gives
// none.
struct MultileaderParse {
  std::optional<std::int64_t> leader_type, content_type, line_spacing_style, text_attachment, left_attachment,
      right_attachment;
  std::optional<double> dogleg_length, arrow_size, block_rotation_entity, text_height, text_rotation, text_width,
      line_spacing, block_rotation, context_arrow_size, landing_gap;
  std::optional<geom::Point3> block_scale_entity, base_point, text_location, text_direction, block_position,
      block_scale;
  std::optional<doc::Color> color;
  std::optional<bool> has_text, has_block, dogleg_enabled, frame, annotative;
  std::optional<std::string> text_style_entity, block_entity, text_style, block, text;
  std::optional<HandleKey> leader_style;
  // Pairs of a group 330 handle and the text of the group 302 after it, in record order.
  std::vector<std::pair<HandleKey, std::string>> attribute_values;
  std::vector<MultileaderParsedLeader> leaders;
};

namespace {

// Gives the handle trimmed and in upper case, so " 2a" becomes "2A". A blank or "0" handle counts
// as none, which lets the callers fall back to another handle.
std::optional<std::string> handle_text(const dxf::DxfTag& t) {
  std::string k = ascii_uppercase(trim_unicode_space(t.text()));
  if (k.empty() || k == "0") return std::nullopt;
  return k;
}

std::optional<doc::Color> leader_color(std::int64_t v) {
  // This value needs its own test: its magnitude is 0x3F000000, so the high-bits check at the end
  // would turn it into no colour.
  if (v == -1056964608) return doc::Color::by_block();
  if (v == -939524096) return std::nullopt;
  // Taking the low 32 bits makes the signed and unsigned spellings of a word agree: -1023410175
  // and 3271557121 are both 0xC3000001, which gives index 1.
  const auto word = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu);
  const std::uint32_t method = word >> 24;
  auto rgb = [](std::uint32_t w) {
    return doc::Color::true_color(static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
                                  static_cast<std::uint8_t>(w));
  };
  if (method == 0xC0) return doc::Color::by_layer();
  if (method == 0xC2) return rgb(word);
  std::int64_t plain = v;
  if (method == 0xC3) plain = word & 0xFF;
  if (plain == 0) return doc::Color::by_block();
  if (plain == 256) return doc::Color::by_layer();
  if (plain >= 1 && plain <= 255) return doc::Color::index(static_cast<std::uint8_t>(plain));
  // Any other value is a true colour in the low 24 bits of v itself, unless
  // bits 24-31 of its magnitude are set.
  const std::uint64_t magnitude = plain < 0 ? 0 - static_cast<std::uint64_t>(plain) : static_cast<std::uint64_t>(plain);
  // For example 65280 (0xFF00) passes and gives pure green, and -1 has magnitude 1 and gives
  // white.
  if (((magnitude >> 24) & 0xFFu) != 0) return std::nullopt;
  return rgb(static_cast<std::uint32_t>(static_cast<std::uint64_t>(plain) & 0xFFFFFFFFu));
}

// The first coordinate to arrive creates the point, so the axes may come in any order and a
// missing one keeps its default.
void set_coordinate(std::optional<geom::Point3>& p, int axis, double v) {
  if (!p) p = geom::Point3{};
  (axis == 0 ? p->x : axis == 1 ? p->y : p->z) = v;
}

}  // namespace

// Walks the tags once as a state machine, because a code's meaning depends on the group it stands
// in: 41 is the dogleg length at entity level but the text height in the context. Both
// read_multileader and complete_multileader run it on the record's tags.
MultileaderParse parse_multileader(Tags tags) {
  MultileaderParse m;
  std::size_t start = 0;
  std::optional<std::size_t> last100;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 100) continue;
    if (tags[i].stored_text() == "AcDbMLeader") {
      last100.reset();
      start = i + 1;
      break;
    }
    last100 = i + 1;
  }
  // Without the AcDbMLeader marker, reading starts after the last subclass marker, or at the first
  // tag if there is none. A marker that was found leaves start at 1 or more, so this line does not
  // touch it.
  if (start == 0 && last100) start = *last100;
  enum class Level { Entity, Context, Leader, Line } level = Level::Entity;
  std::optional<std::string> pending_handle;
  std::size_t lines = 0;
  std::size_t points = 0;
  // False while inside a leader past the limit; the tests on it keep that leader's points and
  // lines from landing in the last stored one.
  bool leader_open = false;
  bool line_open = false;
  for (std::size_t i = start; i < tags.size(); ++i) {
    const dxf::DxfTag& t = tags[i];
    const double n = tag_number(t);
    switch (level) {
      case Level::Entity:
        switch (t.code) {
          case 170: m.leader_type = t.as_int(); break;
          case 41: m.dogleg_length = n; break;
          case 42: m.arrow_size = n; break;
          case 172: m.content_type = t.as_int(); break;
          case 10: set_coordinate(m.block_scale_entity, 0, n); break;
          case 20: set_coordinate(m.block_scale_entity, 1, n); break;
          case 30: set_coordinate(m.block_scale_entity, 2, n); break;
          case 43: m.block_rotation_entity = n; break;
          case 91: m.color = leader_color(t.as_int()); break;
          case 291: m.dogleg_enabled = t.as_int() != 0; break;
          case 292: m.frame = t.as_int() != 0; break;
          case 293: m.annotative = t.as_int() != 0; break;
          case 340: m.leader_style = handle_text(t); break;
          case 343: m.text_style_entity = handle_text(t); break;
          case 344: m.block_entity = handle_text(t); break;
          // Fills only an empty field, while groups 174 and 175 in the context overwrite, so the
          // context's attachment wins whichever comes first.
          case 173: if (!m.left_attachment) m.left_attachment = t.as_int(); break;
          case 95: if (!m.right_attachment) m.right_attachment = t.as_int(); break;
          case 330: pending_handle = handle_text(t); break;
          case 302:
            if (pending_handle && m.attribute_values.size() < kMaxAttributePairs) {
              m.attribute_values.emplace_back(std::move(*pending_handle), t.text());
            }
            // Cleared after each 302, used or not: the optional would otherwise still hold a
            // moved-from string and a second 302 would pair with it.
            pending_handle.reset();
            break;
          case 300:
            // Tested by prefix, so text after the word, such as an opening brace, does not matter.
            // Other 300 groups leave the level alone.
            if (t.stored_text().starts_with("CONTEXT_DATA")) level = Level::Context;
            break;
          default: break;
        }
        break;
      case Level::Context:
        switch (t.code) {
          // Group 301 leads back to the entity level from the leader and line levels too, so a
          // missing inner end group does not swallow the rest of the record.
          case 301: level = Level::Entity; break;
          case 10: set_coordinate(m.base_point, 0, n); break;
          case 20: set_coordinate(m.base_point, 1, n); break;
          case 30: set_coordinate(m.base_point, 2, n); break;
          case 12: set_coordinate(m.text_location, 0, n); break;
          case 22: set_coordinate(m.text_location, 1, n); break;
          case 32: set_coordinate(m.text_location, 2, n); break;
          case 13: set_coordinate(m.text_direction, 0, n); break;
          case 23: set_coordinate(m.text_direction, 1, n); break;
          case 33: set_coordinate(m.text_direction, 2, n); break;
          case 15: set_coordinate(m.block_position, 0, n); break;
          case 25: set_coordinate(m.block_position, 1, n); break;
          case 35: set_coordinate(m.block_position, 2, n); break;
          case 16: set_coordinate(m.block_scale, 0, n); break;
          case 26: set_coordinate(m.block_scale, 1, n); break;
          case 36: set_coordinate(m.block_scale, 2, n); break;
          case 41: m.text_height = n; break;
          case 42: m.text_rotation = n; break;
          case 43: m.text_width = n; break;
          case 45: m.line_spacing = n; break;
          case 46: m.block_rotation = n; break;
          case 140: m.context_arrow_size = n; break;
          case 145:
            // A negative or non-finite gap is ignored and leaves the field as it was.
            if (std::isfinite(n) && n >= 0.0) m.landing_gap = n;
            break;
          case 170: m.line_spacing_style = t.as_int(); break;
          case 171: m.text_attachment = t.as_int(); break;
          case 174: m.left_attachment = t.as_int(); break;
          case 175: m.right_attachment = t.as_int(); break;
          case 290: m.has_text = t.as_int() != 0; break;
          case 296: m.has_block = t.as_int() != 0; break;
          case 304: m.text = t.text(); break;
          case 340: m.text_style = handle_text(t); break;
          case 341: m.block = handle_text(t); break;
          case 302:
            // The same code carries an attribute's text at entity level; only the level tells the
            // two apart.
            if (t.stored_text().starts_with("LEADER")) {
              level = Level::Leader;
              leader_open = m.leaders.size() < kMaxLeaders;
              if (leader_open) m.leaders.emplace_back();
            }
            break;
          default: break;
        }
        break;
      case Level::Leader:
        if (t.code == 303) {
          level = Level::Context;
        } else if (t.code == 301) {
          level = Level::Entity;
        } else if (t.code == 304 && t.stored_text().starts_with("LEADER_LINE")) {
          level = Level::Line;
          line_open = leader_open && lines < kMaxLines;
          if (line_open) {
            m.leaders.back().lines.emplace_back();
            ++lines;
          }
        } else if (leader_open) {
          MultileaderParsedLeader& l = m.leaders.back();
          if (t.code == 10) set_coordinate(l.last_point, 0, n);
          else if (t.code == 20) set_coordinate(l.last_point, 1, n);
          else if (t.code == 30) set_coordinate(l.last_point, 2, n);
          else if (t.code == 40) l.dogleg = n;
        }
        break;
      case Level::Line:
        if (t.code == 305) {
          level = Level::Leader;
        } else if (t.code == 303) {
          level = Level::Context;
        } else if (t.code == 301) {
          level = Level::Entity;
        } else if (line_open) {
          auto& line = m.leaders.back().lines.back();
          // Group 10 starts a point, and 20 and 30 complete the latest one; before the line's
          // first 10 they are ignored.
          if (t.code == 10 && points < kMaxPoints) {
            line.push_back({n, 0.0, 0.0});
            ++points;
          } else if (t.code == 20 && !line.empty()) {
            line.back().y = n;
          } else if (t.code == 30 && !line.empty()) {
            line.back().z = n;
          }
        }
        break;
    }
  }
  return m;
}

// Builds the multileader from the parse alone. Text style and block name need the import's handle
// tables and are filled in by complete_multileader.
doc::MultiLeader read_multileader(Tags tags) {
  const MultileaderParse m = parse_multileader(tags);
  doc::MultiLeader out;
  // Leader type 0 keeps each leader's connection point but drops its lines and dogleg. A record
  // without the group counts as visible.
  const bool invisible = m.leader_type && *m.leader_type == 0;
  for (const MultileaderParsedLeader& l : m.leaders) {
    doc::LeaderLine leader;
    leader.connection = l.last_point ? *l.last_point : m.base_point.value_or(geom::Point3{});
    // The order of the arguments matters: std::max(0.0, NaN) returns 0.0, whereas with the two
    // swapped the NaN would go through.
    leader.dogleg_length = invisible ? 0.0 : std::max(0.0, l.dogleg.value_or(m.dogleg_length.value_or(0.0)));
    if (!invisible) leader.lines = l.lines;
    out.leaders.push_back(std::move(leader));
  }
  // There is at least one leader from here on, which the front() below relies on. Its connection
  // is the first point given among base, text and block position, else the origin.
  if (out.leaders.empty()) {
    doc::LeaderLine leader;
    leader.connection = m.base_point   ? *m.base_point
                        : m.text_location ? *m.text_location
                        : m.block_position ? *m.block_position
                                           : geom::Point3{};
    out.leaders.push_back(std::move(leader));
  }
  const geom::Point3 landing = out.leaders.front().connection;
  // The context's flag decides when present, even when it is false; the content type counts only
  // without it. Block excludes text, so at most one content is made.
  const bool block = m.has_block ? *m.has_block : m.content_type == 1;
  const bool text = !block && (m.has_text ? *m.has_text : m.content_type == 2);
  if (block) {
    doc::InsertData ref;
    ref.insertion = m.block_position.value_or(landing);
    geom::Point3 scale = m.block_scale ? *m.block_scale : m.block_scale_entity.value_or(geom::Point3{1, 1, 1});
    // A zero factor would flatten the block, and an axis the record left out may also be zero; (2,
    // 0, 1) becomes (2, 1, 1).
    for (double* c : {&scale.x, &scale.y, &scale.z}) {
      if (*c == 0.0) *c = 1.0;
    }
    ref.scale = scale;
    ref.rotation = m.block_rotation ? *m.block_rotation : m.block_rotation_entity.value_or(0.0);
    out.blocks.push_back(std::move(ref));
  } else if (text) {
    doc::MTextData c;
    c.insertion = m.text_location.value_or(landing);
    // A direction with a plan component wins over the stored angle: (0, 1) gives a quarter turn. A
    // zero vector has no angle, so the stored rotation is used.
    if (m.text_direction && (m.text_direction->x != 0.0 || m.text_direction->y != 0.0)) {
      c.rotation = std::atan2(m.text_direction->y, m.text_direction->x);
    } else {
      c.rotation = m.text_rotation.value_or(0.0);
    }
    // The tests for > 0 here and below also fail for NaN, so height falls back to 0.18, spacing to
    // 1 and width to 0.
    c.reference_width = m.text_width && *m.text_width > 0.0 ? *m.text_width : 0.0;
    c.height = m.text_height && *m.text_height > 0.0 ? *m.text_height : 0.18;
    c.line_spacing = m.line_spacing && *m.line_spacing > 0.0 ? *m.line_spacing : 1.0;
    c.exact_spacing = m.line_spacing_style == 2;
    c.content = m.text.value_or(std::string{});
    std::int64_t type = 0;
    // The side of the text that faces the landing point picks the attachment; if that side was not
    // given, the other side's value serves.
    const bool right_side = landing.x > c.insertion.x;
    if (right_side) type = m.right_attachment ? *m.right_attachment : m.left_attachment.value_or(0);
    else type = m.left_attachment ? *m.left_attachment : m.right_attachment.value_or(0);
    // Row 0, 3 or 6 plus column 1 to 3 gives the MTEXT attachment point 1 to 9. Type 9 with text
    // attachment 2 gives 3 + 2 = 5, middle centre; type 4 with 3 gives 9, bottom right.
    const std::int64_t row = type == 2 || type == 9 ? 3 : (type >= 3 && type <= 5) ? 6 : 0;
    const std::int64_t column = std::clamp<std::int64_t>(m.text_attachment.value_or(1), 1, 3);
    c.attachment = static_cast<std::uint8_t>(row + column);
    out.content = std::move(c);
  }
  // The context's arrow size wins over the entity's, and that over 0.18; sizes that are not
  // positive are skipped.
  out.arrow_size = 0.18;
  if (m.arrow_size && *m.arrow_size > 0.0) out.arrow_size = *m.arrow_size;
  if (m.context_arrow_size && *m.context_arrow_size > 0.0) out.arrow_size = *m.context_arrow_size;
  // Leader type 2 is the spline leader; the record keeps that choice.
  out.spline_leaders = m.leader_type == 2;
  // Empty both when the record has no group 91 and when leader_color finds no colour in it.
  out.color_override = m.color;
  out.annotative = m.annotative.value_or(false);
  out.frame = m.frame.value_or(false);
  out.gap = m.landing_gap;
  // Runs last, so that no assignment above can overwrite what it sets.
  apply_multileader_overrides(own_app_xdata(tags), out);
  return out;
}

// Expects the multileader that read_multileader made from the same tags. The tags are parsed again
// because the multileader itself does not carry the handles.
void complete_multileader(Tags tags, doc::Handle handle, doc::MultiLeader& leader, ImportReferences& refs) {
  MultileaderParse m = parse_multileader(tags);
  if (leader.content) {
    // The context's handle is passed ahead of the entity's. If no non-empty name is found, the
    // content keeps the style it has.
    const auto style = lookup_first_present(m.text_style, m.text_style_entity, refs.style_names_by_handle);
    if (style && !style->empty()) leader.content->style = *style;
  }
  if (!leader.blocks.empty()) {
    const auto name = lookup_first_present(m.block, m.block_entity, refs.block_names_by_handle);
    // A reference whose block has no known name is removed, which leaves the multileader without
    // content.
    if (!name || name->empty()) leader.blocks.clear();
    else leader.blocks.front().block_name = *name;
  }
  // Follows the removal above, so a dropped reference registers nothing. Names go in as upper
  // case, so spellings that differ only in ASCII case count once.
  for (const auto& b : leader.blocks) refs.referenced_block_names.insert(ascii_uppercase(b.block_name));
  // Attribute values and the style handle wait here for resolve_multileader_references, which
  // needs the block definitions stored first. The multileader must therefore be stored under this
  // same handle to be found again.
  refs.multileader_records.push_back({handle, std::move(m.attribute_values), std::move(m.leader_style)});
}

}  // namespace vorn::io
