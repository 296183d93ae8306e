/*
 * Carries over to the records what the entities of the document hold beyond their groups, matching
 * the two by handle. attach_r12_record_metadata first indexes the entities and then walks the
 * records once; on a match it sets the viewport index, resolves a SHAPE through attach_shape and
 * gives indexes to the child records that r12_compound_span finds behind it. The maps hold
 * pointers into the document, which must not change during the pass. The first SHAPE that cannot
 * be resolved ends the pass with an error, and records handled before it stay changed.
 */
#include "io/dwg/r12/writer_metadata.h"

#include <fmt/format.h>

#include <string_view>
#include <unordered_map>

#include "io/dwg/r12/metadata.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Empty both when the entity has no AC1009 metadata and when its metadata holds no index, so
// assigning the result can clear a record's earlier value.
std::optional<std::uint16_t> own_viewport_index(const CadEntityCommon& common) {
  const auto& metadata = common.r12_metadata();
  return metadata ? metadata->viewport_index : std::nullopt;
}

// The name is read as a number only when shape_number is 0 and there is no style handle. Number 0
// with the name "132" gives 132, number 0 with a style handle stays 0, and so does number 0 with a
// blank name.
CadResult<std::int32_t> r12_shape_number_of(const Shape& shape) {
  std::int64_t number = shape.shape_number;
  if (number == 0 && !shape.style_handle) {
    const std::string_view name = vorn::trim_ascii_space(shape.shape_name);
    if (!name.empty()) {
      // One optional sign, then decimal digits only.
      const auto parsed = vorn::parse_int32(name);
      if (!parsed) {
        return CadError::invalid_format("AC1009 SHAPE " + shape.shape_name + " requires a numeric shape_number");
      }
      number = *parsed;
    }
  }
  if (number < 0 || number > 255) {
    return CadError::invalid_format(fmt::format("AC1009 SHAPE number {} must be between 0 and 255", number));
  }
  return static_cast<std::int32_t>(number);
}

// The text styles and STYLE records a SHAPE's style is looked up in, indexed
// on first use: a scan of both per SHAPE made that shapes x styles.
struct ShapeStyleIndex {
  ShapeStyleIndex(const CadDocument& document, const std::vector<R12EntityRecord>& style_records)
      : document(document), style_records(style_records) {}

  // Both are references, so the index must not outlive the document or the STYLE records; the keys
  // of records_by_name also view text inside those records.
  const CadDocument& document;
  const std::vector<R12EntityRecord>& style_records;
  bool built = false;
  // Handle -> the last text style of that handle, as a scan keeping the last match gave.
  std::unordered_map<std::uint64_t, const TextStyleRecord*> styles_by_handle;
  // Handle, and name without case -> the first STYLE record of it.
  std::unordered_map<std::uint64_t, std::size_t> records_by_handle;
  std::unordered_map<std::string_view, std::size_t, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual>
      records_by_name;

  // Scans once and returns at once on later calls, so styles or records changed after the first
  // call are not seen. The position stored for a record counts all STYLE records, with or without
  // a handle or name, because it becomes the style index in the file.
  void build() {
    if (built) return;
    built = true;
    for (const auto& entry : document.text_styles) styles_by_handle.insert_or_assign(entry.second.handle, &entry.second);
    for (std::size_t i = 0; i < style_records.size(); ++i) {
      if (const auto handle = r12_pairs_handle(style_records[i].pairs)) records_by_handle.try_emplace(*handle, i);
      if (const std::string* name = r12_group_text(style_records[i].pairs, 2)) records_by_name.try_emplace(*name, i);
    }
  }
};

// Works in two steps: find the text style in the document, then find that style's position among
// the STYLE records. A style name that is not found is an error even if a style handle is present.
// The record is changed only after the last check, so a failure leaves it as it came in.
CadResult<void> attach_shape(ShapeStyleIndex& index, const Shape& shape, R12EntityRecord& record) {
  const CadDocument& document = index.document;
  const std::int32_t number = KESTRAND_TRY(r12_shape_number_of(shape));
  const TextStyleRecord* style = nullptr;
  if (!shape.style_name.empty()) {
    style = document.text_styles.get(shape.style_name);
  } else if (shape.style_handle) {
    index.build();
    const auto found = index.styles_by_handle.find(*shape.style_handle);
    if (found != index.styles_by_handle.end()) style = found->second;
  } else {
    style = document.text_styles.get("STANDARD");
  }
  if (style == nullptr) return CadError::invalid_format("AC1009 SHAPE references unavailable style " + shape.style_name);
  // Needed for the name and STANDARD paths, where the index may still be empty; after the handle
  // path the call returns at once.
  index.build();
  std::optional<std::size_t> position;
  // A style with a handle is looked up by that handle alone. If no STYLE record carries it, the
  // name is not tried and the SHAPE fails.
  if (style->handle != 0) {
    if (const auto found = index.records_by_handle.find(style->handle); found != index.records_by_handle.end()) {
      position = found->second;
    }
  } else if (const auto found = index.records_by_name.find(style->name); found != index.records_by_name.end()) {
    position = found->second;
  }
  if (!position) return CadError::invalid_format("AC1009 SHAPE style is unavailable in the native STYLE table");
  // style_index is one byte wide: position 255 still fits, while 256 would be cut to 0 and select
  // the first style.
  if (*position >= 256) return CadError::invalid_format("AC1009 SHAPE style index exceeds 255");
  record.style_index = static_cast<std::uint8_t>(*position);
  std::erase_if(record.pairs, [](const R12Pair& pair) { return pair.code == 7 || pair.code == 70; });
  record.pairs.push_back({70, std::to_string(number)});
  record.pairs.push_back({7, style->name});
  return {};
}

}  // namespace

// A POLYLINE at 4 with VERTEX records at 5 to 7 and a SEQEND at 8 gives {5, 9}. The span is empty
// for other types, for an INSERT whose group 66 is missing or 0, and for an index at or past the
// last record.
std::pair<std::size_t, std::size_t> r12_compound_span(const std::vector<R12EntityRecord>& records, std::size_t i) {
  const std::size_t first = i + 1;
  if (i >= records.size() || first >= records.size()) return {first, first};
  const R12EntityRecord& head = records[i];
  std::string_view child;
  if (head.type_name == "INSERT" && group_value_int(head.pairs, 66, 0) != 0) child = "ATTRIB";
  if (head.type_name == "POLYLINE") child = "VERTEX";
  if (child.empty()) return {first, first};
  std::size_t end = first;
  while (end < records.size() && records[end].type_name == child) ++end;
  if (end < records.size() && records[end].type_name == "SEQEND") ++end;
  return {first, end};
}

CadResult<void> attach_r12_record_metadata(const CadDocument& document, std::vector<R12EntityRecord>& records,
                                           const std::vector<R12EntityRecord>& style_records) {
  std::unordered_map<std::uint64_t, const CadEntityCommon*> commons;
  std::unordered_map<std::uint64_t, const Shape*> shapes;
  std::unordered_map<std::uint64_t, const Insert*> inserts;
  for (const SharedEntity& entity : document.entities) {
    if (!entity) continue;
    const CadEntityCommon& common = entity->common();
    commons[common.handle] = &common;
    if (const auto* shape = entity->get_if<Shape>()) shapes[common.handle] = shape;
    if (const auto* insert = entity->get_if<Insert>()) {
      inserts[common.handle] = insert;
      for (const Attrib& attribute : insert->attributes) {
        // Attributes without a handle would all land on key 0, so they are left out here and get
        // their index by position from their INSERT below.
        if (attribute.common.handle != 0) commons[attribute.common.handle] = &attribute.common;
      }
    }
  }
  if (commons.empty()) return {};
  ShapeStyleIndex style_index(document, style_records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto handle = r12_pairs_handle(records[i].pairs);
    if (!handle) continue;
    const auto found = commons.find(*handle);
    if (found == commons.end()) continue;
    const CadEntityCommon& common = *found->second;
    records[i].viewport_index = own_viewport_index(common);
    if (records[i].type_name == "SHAPE") {
      const auto shape = shapes.find(*handle);
      if (shape == shapes.end()) return CadError::invalid_format("AC1009 SHAPE identity is unavailable");
      KESTRAND_TRY(attach_shape(style_index, *shape->second, records[i]));
    }
    const auto [first, end] = r12_compound_span(records, i);
    if (const auto& metadata = common.r12_metadata()) {
      const auto& children = metadata->child_viewport_indexes;
      // The last slot of the child list belongs to the SEQEND. With three slots, the first two
      // children take slots 0 and 1 and the SEQEND takes slot 2; a third VERTEX gets no index,
      // since 2 + 1 < 3 fails.
      for (std::size_t k = first; k < end; ++k) {
        const std::size_t j = k - first;
        if (records[k].type_name == "SEQEND") {
          records[k].viewport_index = children.empty() ? std::nullopt : children.back();
        } else {
          records[k].viewport_index = j + 1 < children.size() ? children[j] : std::nullopt;
        }
      }
    }
    // Runs after the child list so that an attribute's own index, or its lack of one, replaces
    // what the list gave. Records and attributes pair up by position until the shorter run ends.
    if (const auto insert = inserts.find(*handle); insert != inserts.end()) {
      const auto& attributes = insert->second->attributes;
      for (std::size_t j = 0; j < end - first && j < attributes.size(); ++j) {
        if (records[first + j].type_name == "ATTRIB") {
          records[first + j].viewport_index = own_viewport_index(attributes[j].common);
        }
      }
    }
  }
  return {};
}

}  // namespace kestrand
