// FIELD and FIELDLIST. A FIELD's pairs are first collected, then walked with
// a forward-moving cursor in the fixed order of the FIELD layout, which
// differs slightly before and after AC1021.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/object_field_value.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "io/dxf/reader/section_reader/xdata_reader.h"

namespace kestrand {
namespace {

// Upper limit for counts read from the file. It matters most for the child values, whose loop runs
// the full count even when the pairs have run out.
constexpr std::size_t kMaxFieldCount = 20000;

// Unreadable or negative text gives 0, and 50000 gives 20000. The limit is applied while the value
// is still 64 bits wide and signed, before the cast to size_t.
std::size_t field_count(std::string_view text) {
  const auto value = parse_int64_value(text);
  if (!value || *value < 0) return 0;
  return static_cast<std::size_t>(std::min<std::int64_t>(*value, static_cast<std::int64_t>(kMaxFieldCount)));
}

std::int32_t field_int32(std::string_view text) { return parse_int32_value(text).value_or(0); }

// The value as the codec's field model keeps it, by data type.
TypedValue typed_field_value(const CellValue& value) {
  // Kind 1 drops any fraction of the number, kinds 16 and 32 keep only x and y, and a missing
  // handle becomes 0. A kind not listed gives an empty value.
  switch (value.data_kind) {
    case 1: return static_cast<std::int32_t>(value.number);
    case 2: return value.number;
    case 4:
    case 512: return value.text;
    case 16:
    case 32: return Point2Value{value.point.x, value.point.y};
    case 64: return HandleValue{value.object_handle.value_or(0)};
    default: return std::monostate{};
  }
}

}  // namespace

// The first loop takes out the common data and the extended data and gathers all else in file
// order; the second part reads that list through the cursor. The cursor does not go back, so the
// order of the reads below is part of the format and cannot be rearranged freely.
CadResult<void> read_field_object(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  Field field;
  std::vector<CollectedPair> groups;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::int32_t code = pair->code;
    if (code == 5) {
      field.common.handle = parse_hex_u64(pair->text);
    } else if (code == 100) {
      continue;
    } else if (code == 330 && field.common.owner == 0) {
      // Only a 330 met while the owner is still 0 is taken; later ones fall through to the
      // collected pairs.
      field.common.owner = parse_hex_u64(pair->text);
    } else if (code == 1001) {
      // The 1001 is handed back so that read_xdata sees the run from its first pair. The pair that
      // ended the run is handed back in turn, or this loop would lose it.
      stream.push_back(std::move(*pair));
      XdataRun run = KESTRAND_TRY(read_xdata(stream));
      field.extended_data = std::move(run.data);
      if (run.next) stream.push_back(std::move(*run.next));
    } else if ((code >= 1 && code <= 9) || (code >= 300 && code <= 309)) {
      // Text codes keep their blanks, since spaces can be part of a field code or a format. The
      // other codes are trimmed below before they are parsed as numbers or handles.
      groups.push_back(CollectedPair{code, std::move(pair->text)});
    } else {
      groups.push_back(CollectedPair{code, std::string(trim_white_space(pair->text))});
    }
  }

  const std::uint8_t version = static_cast<std::uint8_t>(context.format_version);
  const bool before_ac1021 = context.format_version < DwgVersion::AC1021;
  PairCursor cursor{groups, 0};
  if (const CollectedPair* p = cursor.scan(1)) field.evaluator_id = p->text;
  while (const CollectedPair* p = cursor.at(2, 3)) field.field_code += p->text;
  // Before AC1021 the format is looked for at two places, here and after the object handles. If
  // both hold a 4, the later one stays.
  if (before_ac1021) {
    if (const CollectedPair* p = cursor.at(4)) field.format = p->text;
  }
  if (const CollectedPair* p = cursor.scan(90)) {
    const std::size_t count = field_count(p->text);
    // The count is only an upper bound: with a 90 of 3 and two 360 pairs following, the loop stops
    // after two.
    while (field.child_handles.size() < count) {
      const CollectedPair* child = cursor.at(360);
      if (!child) break;
      field.child_handles.push_back(parse_hex_u64(child->text));
    }
  }
  if (const CollectedPair* p = cursor.scan(97)) {
    const std::size_t count = field_count(p->text);
    while (field.object_handles.size() < count) {
      const CollectedPair* object = cursor.at(331);
      if (!object) break;
      field.object_handles.push_back(parse_hex_u64(object->text));
    }
  }
  if (before_ac1021) {
    if (const CollectedPair* p = cursor.at(4)) field.format = p->text;
  }
  // Runs parallel to option_codes: entry i receives the value of code i, so both arrays must
  // change together.
  std::int32_t* const options[] = {&field.evaluation_option, &field.filing_option, &field.field_state,
                                   &field.evaluation_status, &field.error_code};
  const std::int32_t option_codes[] = {91, 92, 94, 95, 96};
  for (std::size_t i = 0; i < 5; ++i) {
    if (const CollectedPair* p = cursor.scan(option_codes[i])) *options[i] = field_int32(p->text);
  }
  if (const CollectedPair* p = cursor.scan(300)) field.error_message = p->text;
  bool value_read = false;
  // From AC1021 on, a 93 can open the field's own value or give the number of child values. Only a
  // 93 directly followed by a 90 is read as the value; any other is left for the count below.
  if (before_ac1021 ? cursor.is(90) : (cursor.is(93) && cursor.is_next(90))) {
    const CellValue value = read_field_value(cursor, version);
    field.value = typed_field_value(value);
    field.value_format = value.format;
    value_read = true;
  }
  if (const CollectedPair* p = cursor.at(93)) {
    const std::size_t count = field_count(p->text);
    // Each child is a 6 key followed by a value. A child without a 6 still gets an entry, under an
    // empty key.
    for (std::size_t i = 0; i < count; ++i) {
      std::string key;
      if (const CollectedPair* k = cursor.scan(6)) key = k->text;
      field.child_values.emplace_back(std::move(key), typed_field_value(read_field_value(cursor, version)));
    }
  }
  // Second chance for the field's own value, placed after the child values and marked by a 7. It
  // is skipped when the value was already read, so it cannot replace it.
  if (!value_read && cursor.at(7)) {
    const CellValue value = read_field_value(cursor, version);
    field.value = typed_field_value(value);
    field.value_format = value.format;
  }
  if (const CollectedPair* p = cursor.at(301)) field.value_string = p->text;
  if (const CollectedPair* p = cursor.at(98)) field.value_string_length = field_int32(p->text);

  // Has to run before the field is moved into the store below, as the summary is built from its
  // members. A repeated handle replaces the earlier summary.
  context.field_index.insert_or_assign(
      field.common.handle,
      FieldSummary{field.evaluator_id, field.field_code, field.object_handles, field.common.handle, field.common.owner});
  const std::uint64_t handle = field.common.handle;
  store_object(context, handle, std::move(field));
  return {};
}

// The first nonzero 330 is the owner and the later ones are fields, up to the count from the 90.
// With an owner, a 90 of 2 and three more 330 pairs, two fields are kept. The count starts at 0,
// so field handles ahead of the 90 are dropped.
CadResult<void> read_field_list_object(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  FieldList list;
  std::size_t count = 0;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    switch (pair->code) {
      case 5: list.common.handle = parse_hex_u64(pair->text); break;
      case 90: count = field_count(trim_white_space(pair->text)); break;
      case 290: list.flag = parse_int32_value(pair->text).value_or(0) != 0; break;
      case 330:
        if (list.common.owner == 0) list.common.owner = parse_hex_u64(pair->text);
        else if (list.field_handles.size() < count) list.field_handles.push_back(parse_hex_u64(pair->text));
        break;
      default: break;
    }
  }
  const std::uint64_t handle = list.common.handle;
  store_object(context, handle, std::move(list));
  return {};
}

}  // namespace kestrand
