/*
 * Puts viewport indexes and SHAPE numbers and styles from the AC1009 records onto the entities of
 * a document already read from its DXF text. The records are first gathered into a map from handle
 * to head record and children, and the document's entities are then looked up in it by their own
 * handles. That match works only if the handles in the records' pairs are the ones the document
 * was read with, so handle assignment must come first. A SHAPE whose number or style cannot be
 * resolved ends the pass with an error.
 */
#include "io/dwg/r12/metadata.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// A head record with the records that belong to it.
struct R12Compound {
  // Points into the caller's record list, as the children do, so the lists must not grow, move or
  // be reordered while the map is in use.
  const R12EntityRecord* head = nullptr;
  std::vector<const R12EntityRecord*> children;
};

// The index is not moved past the children, so a VERTEX or ATTRIB with a handle also gets an entry
// as a head of its own, without children.
void collect_r12_compounds(const std::vector<R12EntityRecord>& list,
                           std::unordered_map<std::uint64_t, R12Compound>& map) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const R12EntityRecord& record = list[i];
    const std::optional<std::uint64_t> handle = r12_pairs_handle(record.pairs);
    // A record without a usable handle cannot be matched with a document entity.
    if (!handle) continue;
    std::string_view child;
    if (record.type_name == "POLYLINE") child = "VERTEX";
    if (record.type_name == "INSERT" && group_value_int(record.pairs, 66, 0) != 0) child = "ATTRIB";
    R12Compound compound{&record, {}};
    if (!child.empty()) {
      // Takes the unbroken run of child records behind the head, then the SEQEND that closes it.
      // POLYLINE, VERTEX, VERTEX, SEQEND, LINE gives the POLYLINE three children and leaves the
      // LINE alone.
      std::size_t next = i + 1;
      while (next < list.size() && list[next].type_name == child) compound.children.push_back(&list[next++]);
      if (next < list.size() && list[next].type_name == "SEQEND") compound.children.push_back(&list[next]);
    }
    // A repeated handle keeps the record met last, so one from the block list replaces one from
    // the entity list.
    map.insert_or_assign(*handle, std::move(compound));
  }
}

// A shape number: decimal digits with an optional "+", 0 to 255.
std::optional<std::uint8_t> r12_shape_number(std::string_view text) {
  // One sign at most is dropped: "+007" gives 7, while a lone "+" leaves nothing and gives none.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Leading zeros are allowed; the value stops growing once past a byte.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

struct R12StyleEntry {
  std::string name;
  std::uint64_t handle = 0;
};

// A style index on the record decides the style; only without one is the name in group 7 looked
// up.
CadResult<void> apply_r12_shape(Shape& shape, const R12EntityRecord& head, std::span<const R12TableRecord> styles,
                                const std::unordered_map<std::string, R12StyleEntry>& style_map) {
  const std::string* number_text = r12_group_text(head.pairs, 70);
  const std::optional<std::uint8_t> number = number_text ? r12_shape_number(*number_text) : std::nullopt;
  if (!number) {
    return CadError::invalid_format(
        fmt::format("Invalid AC1009 SHAPE number {}", number_text ? *number_text : std::string()));
  }
  shape.shape_number = *number;
  if (head.style_index) {
    const std::size_t k = *head.style_index;
    if (k >= styles.size()) {
      return CadError::invalid_format(fmt::format("AC1009 SHAPE references missing style index {}", k));
    }
    const R12TableRecord& style = styles[k];
    std::optional<std::uint64_t> handle;
    // Only the first group 5 counts. If it is no valid handle the style has no identity, even if
    // another group 5 follows.
    for (const R12Pair& pair : style.pairs) {
      if (pair.code != 5) continue;
      R12PairList single{pair};
      handle = r12_pairs_handle(single);
      break;
    }
    if (!handle) return CadError::invalid_format("AC1009 SHAPE style identity is unavailable");
    shape.style_handle = *handle;
    const std::string* name = r12_group_text(style.pairs, 2);
    shape.style_name = name ? *name : std::string();
    return {};
  }
  // A missing or empty name means STANDARD, which must then exist in the document like any other
  // name. The key is in upper case, so "Romans" finds "ROMANS", but the shape gets the name as the
  // document spells it.
  const std::string* group7 = r12_group_text(head.pairs, 7);
  const std::string name = group7 && !group7->empty() ? *group7 : std::string("STANDARD");
  const auto found = style_map.find(vorn::ascii_uppercase(name));
  if (found == style_map.end()) {
    return CadError::invalid_format(fmt::format("AC1009 SHAPE references missing style {}", name));
  }
  shape.style_handle = found->second.handle;
  shape.style_name = found->second.name;
  return {};
}

}  // namespace

std::optional<std::uint64_t> r12_pairs_handle(const R12PairList& pairs) {
  const std::string* text = r12_group_text(pairs, 5);
  if (text == nullptr) return std::nullopt;
  // " 2A " gives 42.
  const std::optional<std::uint64_t> handle = vorn::parse_hex_uint64(vorn::trim_ascii_space(*text));
  if (!handle || *handle == 0) return std::nullopt;
  return handle;
}

CadEntity& make_entity_mut(SharedEntity& entity) { return make_entity_unique(entity); }

// read_r12_dwg drops record pairs when this is false, so whatever new data apply_r12_metadata
// takes from the records must be covered here too.
bool r12_records_carry_metadata(const std::vector<R12EntityRecord>& entities,
                                const std::vector<R12EntityRecord>& blocks) {
  const auto carries = [](const std::vector<R12EntityRecord>& list) {
    return std::any_of(list.begin(), list.end(), [](const R12EntityRecord& record) {
      return record.viewport_index.has_value() || record.type_name == "SHAPE";
    });
  };
  return carries(entities) || carries(blocks);
}

CadResult<void> apply_r12_metadata(CadDocument& document, const std::vector<R12EntityRecord>& entities,
                                   const std::vector<R12EntityRecord>& blocks,
                                   std::span<const R12TableRecord> style_records) {
  // Without a viewport index and without a SHAPE nothing below changes an
  // entity: the lists need no map then.
  if (!r12_records_carry_metadata(entities, blocks)) return {};
  std::unordered_map<std::string, R12StyleEntry> style_map;
  for (const auto& [key, style] : document.text_styles) {
    // Of names that differ only in case, the first one met stays.
    style_map.emplace(vorn::ascii_uppercase(style.name), R12StyleEntry{style.name, style.handle});
  }
  std::unordered_map<std::uint64_t, R12Compound> compounds;
  collect_r12_compounds(entities, compounds);
  collect_r12_compounds(blocks, compounds);
  if (compounds.empty()) return {};

  for (SharedEntity& slot : document.entities) {
    if (!slot) continue;
    const auto found = compounds.find(slot->common().handle);
    if (found == compounds.end()) continue;
    const R12Compound& compound = found->second;
    // Asked for only after a match, so that entities without a record are not made unique.
    CadEntity& entity = make_entity_mut(slot);
    std::vector<std::optional<std::uint16_t>> children;
    children.reserve(compound.children.size());
    bool any = compound.head->viewport_index.has_value();
    for (const R12EntityRecord* child : compound.children) {
      // A child without an index still takes a place, which keeps the list parallel to the child
      // records.
      children.push_back(child->viewport_index);
      any = any || child->viewport_index.has_value();
    }
    if (any) entity.common_mut().set_r12_metadata(R12EntityMetadata{compound.head->viewport_index, children});
    if (Insert* insert = entity.get_if<Insert>()) {
      // The closing SEQEND is a child but no attribute: two ATTRIB records and a SEQEND make three
      // children, and with two attributes the count is 2.
      const std::size_t count = std::min(insert->attributes.size(), compound.children.size());
      for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::uint16_t> index = compound.children[i]->viewport_index;
        insert->attributes[i].common.set_r12_metadata(
            index ? std::optional<R12EntityMetadata>(R12EntityMetadata{index, {}}) : std::nullopt);
      }
    }
    if (Shape* shape = entity.get_if<Shape>()) {
      KESTRAND_TRY(apply_r12_shape(*shape, *compound.head, style_records, style_map));
    }
  }
  return {};
}

}  // namespace kestrand
