// The sweep options and the LOFTEDSURFACE and SWEPTSURFACE data of the
// surface reader.
#include <string_view>
#include <utility>

#include "io/dxf/reader/section_reader/entity_surface_parts.h"

namespace kestrand::surface_reading {
namespace {

// The application whose extended data lists the entities a loft was built
// from: 1070 with 1, three 1071 counts, then one 1005 handle per entity.
constexpr std::string_view kLoftReferenceApplication = "QUORVANE_LOFT_REFERENCES";
constexpr std::size_t kLoftReferenceHead = 4;

// The record is checked as a whole before data is touched, so a malformed one leaves the handles
// read from the pairs in place. A valid one replaces them all.
void take_loft_references(const ExtendedData& extended_data, LoftedSurfaceData& data) {
  const ExtendedDataRecord* record = nullptr;
  for (const ExtendedDataRecord& candidate : extended_data) {
    if (candidate.application == kLoftReferenceApplication) {
      record = &candidate;
      break;
    }
  }
  if (record == nullptr) return;
  const std::vector<ExtendedDataItem>& items = record->items;
  using Kind = ExtendedDataItem::Kind;
  // The size test comes first, because the checks below index items 0 to 3.
  if (items.size() < kLoftReferenceHead || items[0].kind != Kind::Int16 || items[0].integer != 1) return;
  for (std::size_t i = 1; i < kLoftReferenceHead; ++i) {
    if (items[i].kind != Kind::Int32) return;
  }
  const std::int64_t sections = items[1].integer;
  const std::int64_t guides = items[2].integer;
  const std::int64_t path = items[3].integer;
  // Negative counts could still add up to the right total, as -1 and 3 do for two handles, and
  // would then index wrongly. The path count is 0 or 1 because there is a single path_handle.
  if (sections < 0 || guides < 0 || (path != 0 && path != 1)) return;
  // Two sections, one guide and a path need 4 handles, so 8 items in all. The counts are 32-bit
  // values summed in 64 bits and cannot overflow.
  if (static_cast<std::int64_t>(items.size() - kLoftReferenceHead) != sections + guides + path) return;
  for (std::size_t i = kLoftReferenceHead; i < items.size(); ++i) {
    if (items[i].kind != Kind::Handle) return;
  }
  // Handles lie in one run of sections, guides, then path. With counts 2, 1 and 1, index 0 and 1
  // are sections, 2 is the guide and 3 the path.
  const auto handle_at = [&](std::int64_t index) { return items[kLoftReferenceHead + static_cast<std::size_t>(index)].handle; };
  data.cross_section_handles.clear();
  data.guide_handles.clear();
  for (std::int64_t i = 0; i < sections; ++i) data.cross_section_handles.push_back(handle_at(i));
  for (std::int64_t i = 0; i < guides; ++i) data.guide_handles.push_back(handle_at(sections + i));
  data.path_handle = path == 1 ? std::optional<std::uint64_t>(handle_at(sections + guides)) : std::nullopt;
}

}  // namespace

// The defaults are written into the caller's options at once, before any pair is read.
SweepOptionPairs::SweepOptionPairs(SweepOptions& options) : options_(options) {
  options_.scale_factor = 1.0;
  options_.reference_vector = Vector3{0.0, 0.0, 1.0};
}

// Returns false for a code that is no sweep option, so that the caller can try its own meaning of
// it.
bool SweepOptionPairs::apply(const DxfPair& pair) {
  switch (pair.code) {
    case 42: options_.draft_angle = real_or(pair); return true;
    case 43: options_.draft_start_distance = real_or(pair); return true;
    case 44: options_.draft_end_distance = real_or(pair); return true;
    case 45: options_.twist_angle = real_or(pair); return true;
    // The fallback is 1.0, since a scale of 0 would collapse the sweep.
    case 48: options_.scale_factor = real_or(pair, 1.0); return true;
    case 49: options_.align_angle = real_or(pair); return true;
    case 46: sweep_transform_.add(pair); return true;
    case 47: path_transform_.add(pair); return true;
    case 71: options_.option_71 = int16_or_zero(pair); return true;
    case 11: case 21: case 31: reference_vector_.accept(pair); return true;
    case 290: options_.solid = bool_of(pair); return true;
    case 292: options_.align_start = bool_of(pair); return true;
    case 293: options_.bank = bool_of(pair); return true;
    case 294: options_.base_point_set = bool_of(pair); return true;
    case 295: options_.sweep_transform_computed = bool_of(pair); return true;
    case 296: options_.path_transform_computed = bool_of(pair); return true;
    default: return false;
  }
}

// Call once after the last pair: the two transforms and the reference vector are gathered over
// several pairs and reach the options only here. A missing vector becomes the Z axis.
void SweepOptionPairs::finish() {
  options_.sweep_entity_transform = sweep_transform_.finish();
  options_.path_entity_transform = path_transform_.finish();
  options_.reference_vector = reference_vector_.finish().value_or(Vector3{0.0, 0.0, 1.0});
}

// What a code means depends on what came before. A 90, 91 or 92 opens a group with its type code;
// the next 90 gives its size for 310 bytes, or a 70 announces text lines in 1 and 3. A 70 outside
// this is the lofting type and turns later 310 pairs into handles.
bool LoftPairs::apply(const DxfPair& pair) {
  switch (pair.code) {
    case 40: transform_.add(pair); return true;
    case 41: data_.start_draft_angle = real_or(pair); return true;
    case 42: data_.end_draft_angle = real_or(pair); return true;
    case 43: data_.start_draft_magnitude = real_or(pair); return true;
    case 44: data_.end_draft_magnitude = real_or(pair); return true;
    case 70:
      if (awaiting_size_) {
        sat_lines_ = true;
        awaiting_size_ = false;
      } else {
        // The record keeps the lofting type in 16 bits.
        data_.plane_normal_lofting = static_cast<std::int16_t>(int32_or_zero(pair));
        handle_list_ = true;
        sat_lines_ = false;
      }
      return true;
    case 90:
      if (awaiting_size_) {
        // A group exists here, because awaiting_size_ is set only right after one was added.
        groups_.back().group.bit_size = size_of(pair);
        awaiting_size_ = false;
        return true;
      }
      // With no size pending, a 90 opens a cross section group in the same way as 91 and 92 open
      // theirs.
      [[fallthrough]];
    case 91:
    case 92: {
      // Once the lofting type has been read, no further group is opened.
      if (handle_list_) return false;
      OpenedGroup opened;
      opened.group.type_code = int32_or_zero(pair);
      // Kept because finish sorts the groups by it: 90 is a cross section, 91 a guide, 92 the
      // path.
      opened.opened_by = pair.code;
      groups_.push_back(std::move(opened));
      awaiting_size_ = true;
      sat_lines_ = false;
      return true;
    }
    case 1:
      // The flag also guarantees an open group, so groups_.back() is valid below.
      if (!sat_lines_) return false;
      groups_.back().group.add_line(pair.text);
      return true;
    case 3:
      if (!sat_lines_) return false;
      groups_.back().group.add_continuation(pair.text);
      return true;
    case 290: data_.arc_length_parameterization = flag_of(pair); return true;
    case 291: data_.no_twist = flag_of(pair); return true;
    case 292: data_.align_direction = flag_of(pair); return true;
    case 293: data_.simple_surfaces = flag_of(pair); return true;
    case 294: data_.closed_surfaces = flag_of(pair); return true;
    case 295: data_.solid = flag_of(pair); return true;
    case 296: data_.ruled_surface = flag_of(pair); return true;
    case 297: data_.virtual_guide = flag_of(pair); return true;
    case 310:
      if (handle_list_) {
        // After the lofting type the 310 pairs name entities: cross sections
        // until a path handle came, guides after it.
        const std::uint64_t handle = parse_hex_u64(pair.text);
        (data_.path_handle ? data_.guide_handles : data_.cross_section_handles).push_back(handle);
      } else if (!groups_.empty()) {
        // Bytes go to the group opened last; those before the first group are taken and dropped.
        groups_.back().group.add_hex(pair.text);
      }
      return true;
    // Its position matters for the handle list: 310 A1, 310 A2, 350 B1, 310 C1 gives cross
    // sections A1 and A2, path B1 and guide C1.
    case 350: data_.path_handle = parse_hex_u64(pair.text); return true;
    default: return false;
  }
}

void LoftPairs::finish(const ExtendedData& extended_data, DwgVersion version) {
  data_.loft_matrix = transform_.finish();
  for (const OpenedGroup& opened : groups_) {
    std::optional<SharedEmbeddedEntity> entity = finish_embedded_group(opened.group, version);
    // A group that yields no entity is left out, so the lists may be shorter than the number of
    // groups.
    if (!entity) continue;
    if (opened.opened_by == 90) {
      data_.cross_sections.push_back(std::move(*entity));
    } else if (opened.opened_by == 91) {
      data_.guides.push_back(std::move(*entity));
    } else {
      // If several 92 groups yield an entity, the last one is kept.
      data_.path = std::move(*entity);
    }
  }
  // Runs last because a valid reference record overrides the handles gathered from the pairs.
  take_loft_references(extended_data, data_);
}

SweepPairs::SweepPairs(SweptSurfaceData& data) : data_(data), options_(data.sweep_options) {}

// Sorts the collected 90 values by their number, which is known only when another code ends the
// run. For 1, 45, 300 the prefix is 1, the type code 45 and the size 300; 45, 300 gives type and
// size; 45 alone gives the type.
void SweepPairs::settle_leading_values() {
  std::vector<std::int32_t> values = std::move(leading_);
  leading_.clear();
  sweep_.type_code = 0;
  sweep_.bit_size = 0;
  // One value is the type code; two are type code and size; three start with
  // the prefix.
  if (values.size() == 3) data_.sweep_prefix = values[0];
  if (values.size() == 1) sweep_.type_code = values[0];
  if (values.size() >= 2) {
    sweep_.type_code = values[values.size() - 2];
    // A negative size is stored as 0.
    sweep_.bit_size = values.back() > 0 ? values.back() : 0;
  }
}

// The sweep options get the first look at each pair, so only codes they refuse reach the switch.
// The transforms of 46 and 47 therefore belong to the options, those of 40 and 41 to the surface
// itself.
bool SweepPairs::apply(const DxfPair& pair) {
  if (options_.apply(pair)) return true;
  switch (pair.code) {
    case 40: sweep_transform_.add(pair); return true;
    case 41: path_transform_.add(pair); return true;
    case 90:
      // The state gives a 90 its meaning: one of up to three leading values, the path's type code
      // once sweep bytes were read, or otherwise the path's size. The run 90, 90, 90, 310, 90, 90,
      // 310 reads prefix, type, size, sweep bytes, path type, path size, path bytes.
      if (state_ == State::Leading && leading_.size() < 3) {
        leading_.push_back(int32_or_zero(pair));
      } else if (state_ == State::SweepBytes) {
        path_.type_code = int32_or_zero(pair);
        state_ = State::PathTypeCode;
      } else {
        path_.bit_size = size_of(pair);
        state_ = State::PathSize;
      }
      return true;
    case 91:
      // The path starts without any sweep bytes before it, so the leading values are settled now
      // or they would be lost.
      if (state_ == State::Leading) settle_leading_values();
      path_.type_code = int32_or_zero(pair);
      state_ = State::PathTypeCode;
      return true;
    case 70:
      // A 70 after leading values announces text lines, which have no size, so the last value is
      // the type code. Here 1, 45 means prefix 1 and type 45, where settle_leading_values would
      // take 1 as the type and 45 as the size.
      if (state_ == State::Leading && !leading_.empty()) {
        sweep_.type_code = leading_.back();
        if (leading_.size() >= 2) data_.sweep_prefix = leading_.front();
        leading_.clear();
        state_ = State::SweepSatLines;
      } else if (state_ == State::PathTypeCode) {
        state_ = State::PathSatLines;
      } else {
        // Outside those two places a 70 is the alignment option.
        data_.sweep_options.alignment_option = int16_or_zero(pair);
      }
      return true;
    case 1:
    case 3: {
      // Text lines are accepted only after a 70 has opened them for one of the two groups;
      // otherwise the pair is refused.
      EmbeddedGroup* group = state_ == State::SweepSatLines ? &sweep_ : state_ == State::PathSatLines ? &path_ : nullptr;
      if (group == nullptr) return false;
      if (pair.code == 1) {
        group->add_line(pair.text);
      } else {
        group->add_continuation(pair.text);
      }
      return true;
    }
    case 310:
      if (state_ == State::Leading) {
        // The first 310 ends the leading values, so they are sorted out before its bytes are added
        // to the sweep group.
        settle_leading_values();
        state_ = State::SweepBytes;
      }
      (state_ == State::SweepBytes ? sweep_ : path_).add_hex(pair.text);
      return true;
    default: return false;
  }
}

// Call after the last pair: the embedded entities and transforms are built from the gathered parts
// only here, and options_.finish does the same for the sweep options.
void SweepPairs::finish(DwgVersion version) {
  data_.sweep_entity = finish_embedded_group(sweep_, version);
  data_.path_entity = finish_embedded_group(path_, version);
  data_.sweep_entity_transform = sweep_transform_.finish();
  data_.path_entity_transform = path_transform_.finish();
  options_.finish();
}

}  // namespace kestrand::surface_reading
