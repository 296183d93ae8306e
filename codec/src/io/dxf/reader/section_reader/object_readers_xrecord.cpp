// XRECORD: every data pair is kept in file order with its group code and a
// value typed by the code; a value that does not parse is kept as its text.
#include <limits>
#include <string>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "support/codec_lookups.h"

namespace kestrand {
namespace {

// Splits the pairs of an XRECORD into the record's own header data and its free entries. The
// reading loop takes out the handle, owner, reactors, extension dictionary and cloning flag, using
// the currently open 102 group to tell what a 330 or 360 means. Whatever it does not claim goes to
// the entry builder, which may read further pairs from the same stream to complete a point. The
// finished record is stored under its handle.
enum class XRecordGroup : std::uint8_t { None, Reactors, XDictionary };

// Both ends are included. A number outside them counts as not parsed, so 40000 under a 16-bit code
// stays text instead of wrapping.
std::optional<std::int64_t> xrecord_decimal_in(std::string_view text, std::int64_t lo, std::int64_t hi) {
  const auto value = parse_int64_value(text);
  if (!value || *value < lo || *value > hi) return std::nullopt;
  return value;
}

// The kind follows the range of the code: 350 gives 1, 360 gives 2, 330 gives 3, and any other
// code, such as 340, gives 4.
std::uint8_t reference_kind_of(std::int32_t code) {
  if (code >= 350 && code <= 359) return 1;
  if (code >= 360 && code <= 369) return 2;
  if (code >= 330 && code <= 339) return 3;
  return 4;
}

// One data pair as an entry; points pull their companion pairs from the stream.
CadResult<void> add_xrecord_entry(XRecord& record, DxfPairStream& stream, const DxfPair& pair) {
  const std::string_view text = trim_white_space(pair.text);
  DataItem item;
  item.code = pair.code;
  // The untrimmed text is set first, so each case below that fails to parse can simply leave it.
  item.value = pair.text;
  using Kind = ObjectGroupValueKind;
  switch (object_group_value_kind(pair.code)) {
    case Kind::Text: break;
    case Kind::Point: {
      // Unlike the other kinds, a coordinate that does not parse becomes 0.0 and the text is not
      // kept.
      Vector3 point{parse_double_value(text).value_or(0.0), 0.0, 0.0};
      std::optional<DxfPair> next = KESTRAND_TRY(stream.next_group_pair());
      // Codes 10, 20, 30 make one entry with code 10. For 10, 20, 40 the z stays 0.0 and the 40 is
      // pushed back to become its own entry; a z is looked for after a y has matched.
      if (next && next->code == pair.code + 10) {
        point.y = parse_double_value(trim_white_space(next->text)).value_or(0.0);
        next = KESTRAND_TRY(stream.next_group_pair());
        if (next && next->code == pair.code + 20) {
          point.z = parse_double_value(trim_white_space(next->text)).value_or(0.0);
          // Marks the z pair as used, so it is not pushed back below.
          next.reset();
        }
      }
      if (next) stream.push_back(std::move(*next));
      item.value = point;
      break;
    }
    case Kind::Real:
      if (const auto v = parse_double_value(text)) item.value = *v;
      break;
    case Kind::Int8:
      // Text with a minus sign is refused before parsing, so "-0" stays text too.
      if (!text.empty() && text.front() != '-') {
        if (const auto v = xrecord_decimal_in(text, 0, 255)) item.value = static_cast<std::uint8_t>(*v);
      }
      break;
    case Kind::Int16:
      if (const auto v = xrecord_decimal_in(text, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()))
        item.value = static_cast<std::int16_t>(*v);
      break;
    case Kind::Int32:
      if (const auto v = xrecord_decimal_in(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
        item.value = static_cast<std::int32_t>(*v);
      break;
    case Kind::Int64:
      if (const auto v = parse_int64_value(text)) item.value = *v;
      break;
    case Kind::Boolean:
      if (const auto v = parse_int32_value(text)) item.value = *v != 0;
      break;
    case Kind::Handle:
      if (const auto h = vorn::parse_hex_uint64(text)) item.value = HandleValue{*h};
      break;
    case Kind::ObjectReference:
      if (const auto h = vorn::parse_hex_uint64(text)) {
        item.value = HandleValue{*h};
        // `references` and `reference_kinds` run in parallel and must grow together: entry i of
        // one belongs to entry i of the other.
        record.references.push_back(*h);
        record.reference_kinds.push_back(reference_kind_of(pair.code));
      }
      break;
    case Kind::ByteChunk: {
      std::vector<std::uint8_t> bytes;
      append_hex_bytes(bytes, pair.text);
      // The chunk is added to the joined data before it is moved into its own item; consecutive
      // chunks thus also form one run of bytes.
      record.binary_data.insert(record.binary_data.end(), bytes.begin(), bytes.end());
      item.value = std::move(bytes);
      break;
    }
    case Kind::Other: record.has_only_known_codes = false; break;
  }
  record.items.push_back(std::move(item));
  return {};
}

}  // namespace

CadResult<void> read_xrecord_object(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  XRecord record;
  record.record_flag = 0;
  XRecordGroup group = XRecordGroup::None;
  bool owner_taken = false;
  bool cloning_taken = false;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::int32_t code = pair->code;
    if (code == 5) {
      if (const auto h = strict_handle(*pair)) record.common.handle = *h;
      continue;
    }
    // This one marker is dropped; a 100 pair with any other text becomes an entry.
    if (code == 100 && pair->text == "AcDbXrecord") continue;
    if (code == 102) {
      if (pair->text == "{ACAD_REACTORS") {
        group = XRecordGroup::Reactors;
        continue;
      }
      if (pair->text == "{ACAD_XDICTIONARY") {
        group = XRecordGroup::XDictionary;
        continue;
      }
      // A closing brace with no known group open is data and is kept as an entry, like a 102 with
      // another name.
      if (pair->text == "}" && group != XRecordGroup::None) {
        group = XRecordGroup::None;
        continue;
      }
    } else if (code == 280 && !cloning_taken) {
      // The first 280 is the cloning flag, with a value outside 0..5 stored as 0; later ones are
      // entries.
      cloning_taken = true;
      const auto v = pair_as_int16(*pair);
      record.record_flag = v && *v >= 0 && *v <= 5 ? static_cast<std::uint8_t>(*v) : 0;
      continue;
    } else if (code == 330 && group == XRecordGroup::Reactors) {
      record.common.reactors.push_back(parse_hex_u64(pair->text));
      continue;
    } else if (code == 330 && group == XRecordGroup::None && !owner_taken) {
      // The first 330 outside a group is the owner, and each later one there is an entry with a
      // reference.
      record.common.owner = parse_hex_u64(pair->text);
      owner_taken = true;
      continue;
    } else if (code == 360 && group == XRecordGroup::XDictionary) {
      record.common.extension_dictionary = parse_hex_u64(pair->text);
      continue;
    }
    KESTRAND_TRY(add_xrecord_entry(record, stream, *pair));
  }
  const std::uint64_t handle = record.common.handle;
  store_object(context, handle, std::move(record));
  return {};
}

}  // namespace kestrand
