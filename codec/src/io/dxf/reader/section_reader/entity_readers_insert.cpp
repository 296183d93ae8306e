// INSERT reader (also ACIDBLOCKREFERENCE and ACDBVIEWREPBLOCKREFERENCE), with
// the ATTRIB records and the SEQEND that follow a reference announcing
// attributes.
#include <cmath>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// Builds a reference from its pairs and, when group 66 announced attributes, goes on to read the
// ATTRIB records and the SEQEND from the same stream. Layer, colour and line weight wait in locals
// while the pair loop runs and reach the common data only after it. The attribute and SEQEND
// readers push back a 0 pair they do not consume, so the start of the next entity stays on the
// stream for the caller. A read error ends any stage with that error, while a plain end of stream
// keeps what was read so far.
bool is_view_rep_marker(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  constexpr std::string_view kMarker = "acdbviewrepblockreference";
  // The loop below indexes the marker by positions in the trimmed text, so the lengths must be
  // equal first. "AcDbBlockReference" (18 characters against 25) already fails here.
  if (trimmed.size() != kMarker.size()) return false;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kMarker[i]) return false;
  }
  return true;
}

// A column or row count: the value, or 1 when it is below 2.
std::uint16_t insert_array_count(std::int16_t value) { return value < 2 ? 1 : static_cast<std::uint16_t>(value); }

// A scale factor of magnitude below 1e-12 (zero of either sign included)
// becomes +1e-12, so the reference never collapses.
double usable_scale(double factor) { return std::fabs(factor) < 1e-12 ? 1e-12 : factor; }

// The text of a 0 pair, trimmed and upper-cased (ASCII).
std::string upper_record_name(std::string_view text) {
  std::string name(trim_white_space(text));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// The pairs of a SEQEND record: only its handle is kept.
CadResult<void> read_insert_seqend(DxfPairStream& stream, Insert& insert) {
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return {};
    DxfPair& pair = *next.value();
    // This 0 pair opens the next record. It goes back on the stream so that whoever reads next
    // still sees it.
    if (pair.code == 0) {
      stream.push_back(std::move(pair));
      return {};
    }
    if (pair.code == 5) insert.seqend_handle = pair_handle_value(pair);
  }
}

// The ATTRIB records after a reference, up to its SEQEND or the first other pair.
CadResult<void> read_insert_attributes(DxfPairStream& stream, Insert& insert) {
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return {};
    DxfPair& pair = *next.value();
    // Only a 0 pair can open a record, so any other pair ends the list. It is put back, and the
    // attributes read so far are kept.
    if (pair.code != 0) {
      stream.push_back(std::move(pair));
      return {};
    }
    const std::string name = upper_record_name(pair.text);
    if (name == "ATTRIB") {
      // The loop relies on read_attrib leaving the next 0 pair on the stream, since that pair
      // decides whether another ATTRIB, the SEQEND or a foreign record follows.
      insert.attributes.push_back(KESTRAND_TRY(read_attrib(stream)));
      continue;
    }
    if (name == "SEQEND") return read_insert_seqend(stream, insert);
    stream.push_back(std::move(pair));
    return {};
  }
}

}  // namespace

// The handler returns true for a pair it has used, even when the value was unreadable and nothing
// changed, and false for one it does not use.
CadResult<Insert> read_insert_entity(DxfPairStream& stream) {
  Insert insert;
  PointAccumulator insertion;
  PointAccumulator normal;
  std::optional<std::string> layer;
  CadColor color = CadColor::by_layer();
  LineWeight weight = LineWeight::by_layer();
  bool attributes_follow = false;
  bool view_rep_mode = false;
  KESTRAND_TRY(read_entity_pairs(stream, insert.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 2: insert.block_name = pair.text; return true;
      case 8: layer = pair.text; return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 41: take_real(pair, insert.scale_factors.x); return true;
      case 42: take_real(pair, insert.scale_factors.y); return true;
      case 43: take_real(pair, insert.scale_factors.z); return true;
      case 44: take_real(pair, insert.column_spacing); return true;
      case 45: take_real(pair, insert.row_spacing); return true;
      case 50: take_degrees(pair, insert.rotation); return true;
      case 62:
        if (const auto c = color_of_pair(pair)) color = *c;
        return true;
      case 66: {
        const auto value = pair_as_int16(pair);
        // Only the value 1 announces attributes. Any other or unreadable value clears the flag
        // again, so the last 66 decides.
        attributes_follow = value && *value == 1;
        return true;
      }
      case 70:
        // An unreadable count keeps the earlier one; 0 or -3 gives 1, and 5 gives 5.
        if (const auto count = pair_as_int16(pair)) insert.column_count = insert_array_count(*count);
        return true;
      case 71:
        if (const auto count = pair_as_int16(pair)) insert.row_count = insert_array_count(*count);
        return true;
      // Each 100 pair sets the mode anew, so it lasts only until the next marker that is not the
      // view rep one.
      case 100: view_rep_mode = is_view_rep_marker(pair.text); return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 330:
        // 330 is the view rep handle only under that marker; elsewhere it is declined here.
        if (!view_rep_mode) return false;
        insert.view_rep_handle = pair_handle_value(pair);
        return true;
      case 370:
        if (const auto w = line_weight_of_pair(pair)) weight = *w;
        return true;
      default: return false;
    }
  }));
  store_point(insertion, insert.insertion_point);
  store_point(normal, insert.normal);
  // Runs after the loop so that the last value read for each axis is the one checked: 0, -2, 1
  // becomes 1e-12, -2, 1. Mirroring by a negative factor survives.
  insert.scale_factors = {usable_scale(insert.scale_factors.x), usable_scale(insert.scale_factors.y),
                          usable_scale(insert.scale_factors.z)};
  // Replaces any layer already in the common data. Only a missing group 8 gives "0"; an empty name
  // that was read stays empty.
  insert.common.layer = layer ? std::string_view(*layer) : std::string_view("0");
  insert.common.line_weight = weight;
  merge_held_color(insert.common, color);
  // Must follow the pair loop, because the ATTRIB records come after the reference's own pairs.
  // Without the announcement nothing more is read here.
  if (attributes_follow) KESTRAND_TRY(read_insert_attributes(stream, insert));
  return insert;
}

}  // namespace kestrand
