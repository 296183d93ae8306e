/*
 * Restores properties that a DWG file keeps outside an entity's own fields or leaves implied:
 * gradient hatches, MTEXT backgrounds, and the hook points and annotation sizes of leaders. Each
 * pass first scans the entities read-only and collects fixes, then looks each entity up again by
 * handle through `entity_mut` and writes to it. Nothing is modified while the entity list is being
 * walked. The passes share no state but the document.
 */
#include "io/dwg/post_read_fixups.h"

#include <array>
#include <cmath>
#include <tuple>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vorn/base/text.h"

namespace kestrand {

namespace {

// The first matching record wins. The pointer refers into `data`, so it must not be kept past a
// change to the records.
const ExtendedDataRecord* find_app_nocase(const ExtendedData& data, std::string_view name) {
  for (const ExtendedDataRecord& record : data.records) {
    if (vorn::equals_ignoring_ascii_case(record.application, name)) return &record;
  }
  return nullptr;
}

// Accepts null so that a failed record lookup can be passed straight in; items of other kinds
// before the first Int16 are skipped.
std::optional<std::int32_t> first_int16(const ExtendedDataRecord* record) {
  if (record == nullptr) return std::nullopt;
  for (const ExtendedDataItem& item : record->items) {
    if (item.kind == ExtendedDataItem::Kind::Int16) return item.integer;
  }
  return std::nullopt;
}

// The order is significant: entry i belongs to stored number 123 + i, so 123 gives LINEAR and 131
// gives INVCURVED.
constexpr std::array<std::string_view, 9> kGradientNames = {"LINEAR",        "CYLINDER",     "INVCYLINDER",
                                                            "SPHERICAL",     "HEMISPHERICAL", "CURVED",
                                                            "INVSPHERICAL",  "INVHEMISPHERICAL", "INVCURVED"};
// Search order for substring matches. A name that contains another must come first: were CURVED
// tried before INVCURVED, the inverted form would never be found.
constexpr std::array<std::string_view, 9> kLongestFirst = {"INVHEMISPHERICAL", "HEMISPHERICAL", "INVSPHERICAL",
                                                           "SPHERICAL",        "INVCYLINDER",   "CYLINDER",
                                                           "INVCURVED",        "CURVED",        "LINEAR"};

// The bytes an XRECORD stores: its binary items in order, or its texts when it
// has no binary item.
std::vector<std::uint8_t> xrecord_bytes(const XRecord& record) {
  std::vector<std::uint8_t> bytes;
  for (const DataItem& item : record.items) {
    if (const auto* chunk = std::get_if<std::vector<std::uint8_t>>(&item.value)) {
      bytes.insert(bytes.end(), chunk->begin(), chunk->end());
    }
  }
  // Binary items that are all empty count as none, so the texts are still tried.
  if (!bytes.empty()) return bytes;
  for (const DataItem& item : record.items) {
    if (const auto* text = std::get_if<std::string>(&item.value)) bytes.insert(bytes.end(), text->begin(), text->end());
  }
  return bytes;
}

// Looks for a known name anywhere in the record's bytes, then tries the first four bytes as a
// number. A null object, another object type or unrecognised content all end in LINEAR.
std::string gradient_name_of(const CadObject* object) {
  const XRecord* record = object != nullptr ? object->as<XRecord>() : nullptr;
  if (record == nullptr) return "LINEAR";
  const std::vector<std::uint8_t> bytes = xrecord_bytes(*record);
  std::string text;
  text.reserve(bytes.size());
  for (const std::uint8_t b : bytes) {
    // Bytes outside printable ASCII become spaces, which keeps text on either side of them from
    // running together. Letters are raised to upper case to match the name table.
    char c = (b >= 32 && b <= 126) ? static_cast<char>(b) : ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    text.push_back(c);
  }
  for (const std::string_view name : kLongestFirst) {
    if (text.find(name) != std::string::npos) return std::string(name);
  }
  if (bytes.size() >= 4) {
    // Little-endian: 7D 00 00 00 reads as 125, index 2, INVCYLINDER. The last byte is widened to
    // unsigned before its shift, since it would otherwise reach the sign bit of an int.
    const std::uint32_t number = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    if (number >= 123 && number <= 131) return std::string(kGradientNames[number - 123]);
  }
  return "LINEAR";
}

// Only the low byte counts, so 261 gives index 5, and a low byte of 0 means by block.
CadColor aci_color(std::int32_t number) {
  const auto index = static_cast<std::uint8_t>(number & 0xFF);
  return index == 0 ? CadColor::by_block() : CadColor::index(index);
}

// Holds copies rather than a pointer to the hatch, because the hatch is fetched again by handle
// when the fix is applied.
struct GradientFix {
  std::uint64_t handle;
  std::int32_t first;
  std::int32_t second;
  std::string name;
};

// The gradient name that an extension dictionary gives its hatches: from the
// record of its first "ACAD_XREC_ROUNDTRIP..." entry; none without one.
std::optional<std::string> dictionary_gradient_name(const CadDocument& document, const Dictionary& dictionary) {
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (entry.name.size() >= 19 &&
        vorn::equals_ignoring_ascii_case(std::string_view(entry.name).substr(0, 19), "ACAD_XREC_ROUNDTRIP")) {
      // The first matching entry decides. If its handle does not lead to an XRECORD, the name is
      // LINEAR, not none, and the hatch still becomes a gradient.
      return gradient_name_of(document.objects.find(entry.handle));
    }
  }
  return std::nullopt;
}

}  // namespace

std::size_t apply_gradient_hatch_xdata(CadDocument& document) {
  std::vector<GradientFix> fixes;
  // Per extension dictionary, its name once: hatches that share a dictionary
  // would otherwise scan its entries and record data once each.
  std::unordered_map<std::uint64_t, std::optional<std::string>> name_of_dictionary;
  for (const SharedEntity& shared : document.entities) {
    const Hatch* hatch = shared ? shared->get_if<Hatch>() : nullptr;
    if (hatch == nullptr || hatch->is_gradient || !hatch->solid_fill || hatch->common.extended_data.empty()) continue;
    const std::optional<std::int32_t> first = first_int16(find_app_nocase(hatch->common.extended_data, "GradientColor1ACI"));
    const std::optional<std::int32_t> second =
        first_int16(find_app_nocase(hatch->common.extended_data, "GradientColor2ACI"));
    // Both colours and an extension dictionary are required; a hatch lacking one of them stays
    // solid.
    if (!first || !second || !hatch->common.extension_dictionary) continue;
    const std::uint64_t dictionary_handle = *hatch->common.extension_dictionary;
    auto known = name_of_dictionary.find(dictionary_handle);
    if (known == name_of_dictionary.end()) {
      const Dictionary* dictionary = document.objects.find_as<Dictionary>(dictionary_handle);
      std::optional<std::string> name =
          dictionary != nullptr ? dictionary_gradient_name(document, *dictionary) : std::nullopt;
      // A missing name is stored too, so a dictionary without a round-trip entry is also searched
      // only once.
      known = name_of_dictionary.emplace(dictionary_handle, std::move(name)).first;
    }
    if (!known->second) continue;
    fixes.push_back({hatch->common.handle, *first, *second, *known->second});
  }
  for (const GradientFix& fix : fixes) {
    CadEntity* entity = document.entity_mut(fix.handle);
    Hatch* hatch = entity != nullptr ? entity->get_if<Hatch>() : nullptr;
    if (hatch == nullptr) continue;
    hatch->is_gradient = true;
    // Only the low byte of each stored number is a colour, so the two colours
    // are compared by that byte.
    hatch->single_color_gradient = (fix.first & 0xFF) == (fix.second & 0xFF);
    // Two stops, at 0.0 and 1.0, replace whatever colours the hatch held.
    hatch->gradient_colors.clear();
    hatch->gradient_colors.push_back(GradientColor{0.0, aci_color(fix.first), std::nullopt, std::nullopt});
    hatch->gradient_colors.push_back(GradientColor{1.0, aci_color(fix.second), std::nullopt, std::nullopt});
    hatch->gradient_name = fix.name;
  }
  return fixes.size();
}

namespace {

// The defaults are what the text receives for values its data leaves out. Flags are the exception:
// at 0 no fix is made.
struct BackgroundFix {
  std::uint64_t handle;
  double scale = 1.0;
  CadColor color = CadColor::by_layer();
  std::int32_t flags = 0;
  std::int32_t transparency = 0;
};

// The top byte selects the kind of colour: 0xC3000005 is colour number 5, while 0xC2FF8000 falls
// to the default and gives RGB FF8000. Converting to unsigned first keeps sign bits out of the
// shift.
CadColor background_color(std::int32_t raw) {
  const auto value = static_cast<std::uint32_t>(raw);
  switch (value >> 24) {
    case 0xC0: return CadColor::by_layer();
    case 0xC1: return CadColor::by_block();
    case 0xC3: return cad_color_from_number(static_cast<std::int32_t>(value & 0xFF));
    default: return CadColor::from_rgb24(value & 0xFFFFFF);
  }
}

// Reads code and value pairs after the opening marker string, up to the closing marker or, without
// one, the end of the items. An Int16 item is the code and the item after it the value.
std::optional<BackgroundFix> background_of(const MText& mtext) {
  const ExtendedDataRecord* acad = find_app_nocase(mtext.common.extended_data, "ACAD");
  if (acad == nullptr) return std::nullopt;
  const auto& items = acad->items;
  std::size_t i = 0;
  while (i < items.size() && !(items[i].kind == ExtendedDataItem::Kind::String && items[i].text == "ACAD_MTEXT_BBRT")) {
    ++i;
  }
  // The marker must be followed by at least two items, enough for one pair.
  if (i >= items.size() || items.size() - i < 3) return std::nullopt;
  BackgroundFix fix;
  fix.handle = mtext.common.handle;
  for (++i; i < items.size();) {
    const ExtendedDataItem& item = items[i];
    if (item.kind == ExtendedDataItem::Kind::String && item.text == "ACAD_MTEXT_BERT") break;
    // An item that cannot be a code is stepped over singly, so reading resumes at the next Int16.
    if (item.kind != ExtendedDataItem::Kind::Int16) {
      ++i;
      continue;
    }
    if (i + 1 < items.size()) {
      const ExtendedDataItem& value = items[i + 1];
      const bool int32 = value.kind == ExtendedDataItem::Kind::Int32;
      // A value of an unexpected kind is ignored and the default stays.
      switch (item.integer) {
        case 46:
          if (value.kind == ExtendedDataItem::Kind::Real) fix.scale = value.real;
          break;
        case 64:
          if (int32) fix.color = background_color(value.integer);
          break;
        case 91:
          if (int32) fix.flags = value.integer;
          break;
        case 442:
          if (int32) fix.transparency = value.integer;
          break;
        default: break;
      }
    }
    // Code and value are consumed together even for an unknown code; otherwise an Int16 value
    // would be taken for the next code. Items 46, Real 1.5, 64, Int32 c set the scale to 1.5, then
    // the colour from c.
    i += 2;
  }
  // Zero flags mean no background, so a scale or colour read on the way is discarded.
  if (fix.flags == 0) return std::nullopt;
  return fix;
}

}  // namespace

void apply_mtext_roundtrip_xdata(CadDocument& document) {
  std::vector<BackgroundFix> fixes;
  for (const SharedEntity& shared : document.entities) {
    const MText* mtext = shared ? shared->get_if<MText>() : nullptr;
    // A text that already has fill flags keeps its own background values.
    if (mtext == nullptr || mtext->background_fill_flags != 0 || mtext->common.extended_data.empty()) continue;
    if (std::optional<BackgroundFix> fix = background_of(*mtext)) fixes.push_back(*fix);
  }
  for (const BackgroundFix& fix : fixes) {
    CadEntity* entity = document.entity_mut(fix.handle);
    MText* mtext = entity != nullptr ? entity->get_if<MText>() : nullptr;
    if (mtext == nullptr) continue;
    mtext->background_fill_flags = fix.flags;
    mtext->background_scale = fix.scale;
    mtext->background_color = fix.color;
    mtext->background_transparency = fix.transparency;
  }
}

}  // namespace kestrand

namespace kestrand {

namespace {

// The two parts are independent: a leader may need either or both, and an empty part leaves its
// fields untouched.
struct LeaderFix {
  std::uint64_t handle = 0;
  std::optional<Vector3> hook_point;
  std::optional<std::pair<double, double>> box;  // text height and width
};

// The hook's length: the arrowhead size of the leader's dimension style, at
// its overall scale (a scale of 0 draws at 1).
double hook_length(const CadDocument& document, const Leader& leader) {
  // Falls back from the leader's own style to "Standard", then to the default size of a fresh
  // style record.
  const DimStyleRecord* style = document.dim_styles.get(leader.dimension_style);
  if (style == nullptr) style = document.dim_styles.get("Standard");
  if (style == nullptr) return DimStyleRecord{}.dimasz;
  // A negative scale is treated like 0. An arrow size of 0.18 at scale 2 gives 0.36.
  return style->dimasz * (style->dimscale > 0.0 ? style->dimscale : 1.0);
}

// A straight leader to an annotation whose last segment does not run along
// the annotation's horizontal direction ends in a short hook along it. A DWG
// file keeps only the end point at the annotation; the hook's first point lies
// the hook length before it, on the side the direction flag names.
std::optional<Vector3> hook_point_of(const CadDocument& document, const Leader& leader) {
  if (leader.has_hookline || leader.spline_path || leader.creation_type > 2 || leader.annotation_handle == 0 ||
      leader.vertices.size() < 2) {
    return std::nullopt;
  }
  const Vector3 direction = leader.horizontal_direction;
  const double direction_length = std::sqrt(direction.length_squared());
  // Written as a negated comparison so that NaN is refused as well; the later length tests do the
  // same.
  if (!(direction_length > 1e-12) || !std::isfinite(direction_length)) return std::nullopt;
  const Vector3 unit = direction / direction_length;
  const Vector3& end = leader.vertices.back();
  const Vector3 segment = end - leader.vertices[leader.vertices.size() - 2];
  const double segment_length = std::sqrt(segment.length_squared());
  if (!(segment_length > 1e-12) || !std::isfinite(segment_length)) return std::nullopt;
  // The cross product's length is the segment length times the sine of the angle, so this compares
  // the sine with 1e-9 at any drawing scale. A segment running exactly against the direction
  // counts as parallel too.
  if (std::sqrt(segment.cross(unit).length_squared()) <= 1e-9 * segment_length) return std::nullopt;
  const double length = hook_length(document, leader);
  if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
  // With the end at (10, 5, 0), direction (1, 0, 0) and length 0.18, the point is (10.18, 5, 0)
  // when the flag is set and (9.82, 5, 0) when not.
  return leader.hookline_on_x_direction ? end + unit * length : end - unit * length;
}

}  // namespace

void complete_dwg_leaders(CadDocument& document, bool box_size_stored) {
  std::vector<LeaderFix> fixes;
  for (const SharedEntity& shared : document.entities) {
    const Leader* leader = shared ? shared->get_if<Leader>() : nullptr;
    if (leader == nullptr) continue;
    LeaderFix fix{leader->common.handle, hook_point_of(document, *leader), std::nullopt};
    // The size is taken only for creation type 0, and only if the annotation handle leads to an
    // MTEXT.
    if (!box_size_stored && leader->creation_type == 0) {
      const CadEntity* annotation = document.entity(leader->annotation_handle);
      const MText* text = annotation != nullptr ? annotation->get_if<MText>() : nullptr;
      if (text != nullptr) fix.box = std::pair{text->vertical_height, text->horizontal_width};
    }
    if (fix.hook_point || fix.box) fixes.push_back(fix);
  }
  for (const LeaderFix& fix : fixes) {
    CadEntity* entity = document.entity_mut(fix.handle);
    Leader* leader = entity != nullptr ? entity->get_if<Leader>() : nullptr;
    if (leader == nullptr) continue;
    if (fix.hook_point) {
      // Goes in before the last vertex so that the end at the annotation stays last: (0, 0), (10,
      // 5) becomes (0, 0), (9.82, 5), (10, 5). A hook point exists only for leaders with two or
      // more vertices, so `end() - 1` is valid.
      leader->vertices.insert(leader->vertices.end() - 1, *fix.hook_point);
      // Also keeps a repeated pass from inserting a second hook point.
      leader->has_hookline = true;
    }
    // The pair holds height first, then width, matching the order of the tie.
    if (fix.box) std::tie(leader->text_height, leader->text_width) = *fix.box;
  }
}

}  // namespace kestrand
