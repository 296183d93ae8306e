// Line-style fields from collected pairs: each field takes the first value of
// its group (or, for the entry lists, every value in file order) under the
// record's marker; a missing value or one of another kind gives the default.
#include "io/dxf/reader/section_reader/object_linetype_style_fields.h"

#include <algorithm>
#include <optional>
#include <string>

namespace kestrand {
namespace {

// Entry lists built from a file count never exceed this many entries.
constexpr std::int32_t kMaxLinetypeEntries = 100000;

using MaybeValue = std::optional<DataItem::Value>;

// Only the 8-, 16- and 32-bit integer alternatives count as an integer here. A bool, real, text,
// handle or byte value gives 0, just as a missing value does, so a caller can't tell a stored 0
// from an absent or mistyped one.
std::int32_t ls_int(const MaybeValue& v) {
  if (!v) return 0;
  if (const auto* b = std::get_if<std::uint8_t>(&*v)) return *b;
  if (const auto* s = std::get_if<std::int16_t>(&*v)) return *s;
  if (const auto* i = std::get_if<std::int32_t>(&*v)) return *i;
  return 0;
}

// The bool alternative has to be tested before the integers, because ls_int gives 0 for a bool and
// a stored true would be lost. An integer counts as true when it is not 0, so 2 and -1 are both
// true.
bool ls_bool(const MaybeValue& v) {
  if (!v) return false;
  if (const auto* b = std::get_if<bool>(&*v)) return *b;
  return ls_int(v) != 0;
}

// The fallback also replaces a value of another kind: an integer held under a real group is not
// converted.
double ls_real(const MaybeValue& v, double fallback) {
  if (v) {
    if (const auto* d = std::get_if<double>(&*v)) return *d;
  }
  return fallback;
}

std::uint64_t ls_handle(const MaybeValue& v) {
  if (v) {
    if (const auto* h = std::get_if<HandleValue>(&*v)) return h->value;
  }
  return 0;
}

// Takes its argument by value so that the text can be moved out instead of copied.
std::string ls_text(MaybeValue v) {
  if (v) {
    if (auto* t = std::get_if<std::string>(&*v)) return std::move(*t);
  }
  return {};
}

// The result is 16 bytes whatever the length read: a 10-byte value fills the first ten and leaves
// six zeros, and of a 20-byte value the last four are dropped.
std::array<std::uint8_t, 16> ls_id16(const MaybeValue& v) {
  std::array<std::uint8_t, 16> id{};
  if (v) {
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&*v)) {
      std::copy_n(bytes->begin(), std::min<std::size_t>(bytes->size(), id.size()), id.begin());
    }
  }
  return id;
}

// The i-th drained value, none past the end.
MaybeValue nth(const std::vector<DataItem::Value>& values, std::size_t i) {
  if (i < values.size()) return values[i];
  return std::nullopt;
}

// Binds the pair list and the marker so that the functions below name only the group code. Both
// members are borrowed and must outlive this object. The methods are const, yet they work on the
// caller's list through the reference, so a value taken once is not there for a second take of the
// same code.
struct LinetypePairs {
  std::vector<UnknownGroupValue>& pairs;
  std::string_view marker;
  MaybeValue take(std::int32_t code) const { return take_group_value(pairs, marker, code); }
  std::vector<DataItem::Value> drain(std::int32_t code) const { return drain_group_values(pairs, marker, code); }
};

// Clamping comes before the cast, so a negative count can't turn into a huge size: -5 gives 0,
// 250000 gives 100000, and a missing count gives 0.
std::size_t entry_count(const MaybeValue& v) {
  return static_cast<std::size_t>(std::clamp(ls_int(v), 0, kMaxLinetypeEntries));
}

// The declared count, not the number of values found, sets how many strokes result. Each
// per-stroke group is drained into its own list, and stroke i is put together from the i-th value
// of each list.
StrokePatternData take_stroke_pattern(const LinetypePairs& in) {
  StrokePatternData data;
  data.flag_290 = ls_bool(in.take(290));
  data.flag_291 = ls_bool(in.take(291));
  data.int_92 = ls_int(in.take(92));
  data.real_41 = ls_real(in.take(41), 0.0);
  data.real_42 = ls_real(in.take(42), 0.0);
  // Keeps the low two bits, so the mode lies in 0 to 3; a 5 in the file becomes 1.
  data.mode_281 = static_cast<std::uint8_t>(ls_int(in.take(281)) & 3);
  const std::size_t count = entry_count(in.take(93));
  const auto f292 = in.drain(292), f293 = in.drain(293), f294 = in.drain(294), f295 = in.drain(295),
             f296 = in.drain(296), r43 = in.drain(43), r44 = in.drain(44), r45 = in.drain(45), i94 = in.drain(94),
             i95 = in.drain(95);
  data.strokes.resize(count);
  // With a count of 3 and two values of group 43, the third stroke gets real_43 = 0.0. Values
  // beyond the count are dropped with the local lists.
  for (std::size_t i = 0; i < count; ++i) {
    StrokeEntry& e = data.strokes[i];
    e.flag_292 = ls_bool(nth(f292, i));
    e.flag_293 = ls_bool(nth(f293, i));
    e.flag_294 = ls_bool(nth(f294, i));
    e.flag_295 = ls_bool(nth(f295, i));
    e.flag_296 = ls_bool(nth(f296, i));
    e.real_43 = ls_real(nth(r43, i), 0.0);
    e.real_44 = ls_real(nth(r44, i), 0.0);
    e.real_45 = ls_real(nth(r45, i), 0.0);
    e.int_94 = ls_int(nth(i94, i));
    e.int_95 = ls_int(nth(i95, i));
  }
  return data;
}

// Built like the stroke pattern, with group 93 as the count and one list per group, but groups
// 290, 291, 92, 41 and 42 belong to each entry here, while a stroke pattern holds them once. The
// two layouts therefore can't share a reader.
PointComponentData take_point_component(const LinetypePairs& in) {
  PointComponentData data;
  const std::size_t count = entry_count(in.take(93));
  data.handle_340 = ls_handle(in.take(340));
  const auto h341 = in.drain(341), f290 = in.drain(290), f291 = in.drain(291), f292 = in.drain(292),
             f293 = in.drain(293), f294 = in.drain(294), f295 = in.drain(295), i92 = in.drain(92),
             i94 = in.drain(94), i95 = in.drain(95), r41 = in.drain(41), r42 = in.drain(42), r43 = in.drain(43),
             i96 = in.drain(96);
  data.entries.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    PointEntry& e = data.entries[i];
    e.handle_341 = ls_handle(nth(h341, i));
    e.flag_290 = ls_bool(nth(f290, i));
    e.flag_291 = ls_bool(nth(f291, i));
    e.flag_292 = ls_bool(nth(f292, i));
    e.flag_293 = ls_bool(nth(f293, i));
    e.flag_294 = ls_bool(nth(f294, i));
    e.flag_295 = ls_bool(nth(f295, i));
    e.int_92 = ls_int(nth(i92, i));
    e.int_94 = ls_int(nth(i94, i));
    e.int_95 = ls_int(nth(i95, i));
    e.int_96 = ls_int(nth(i96, i));
    e.real_41 = ls_real(nth(r41, i), 0.0);
    e.real_42 = ls_real(nth(r42, i), 0.0);
    e.real_43 = ls_real(nth(r43, i), 0.0);
  }
  return data;
}

// Which fields a group code feeds depends on the kind, so a wrong kind misplaces values without an
// error. Kinds above 3 all take the default branch.
ComponentPayload take_component_payload(const LinetypePairs& in, std::uint8_t kind) {
  switch (kind) {
    case 0: {
      SymbolComponentData symbol;
      // These two reals default to 1.0, not to the 0.0 used for the other payload reals.
      symbol.real_41 = ls_real(in.take(41), 1.0);
      symbol.real_42 = ls_real(in.take(42), 1.0);
      symbol.flag_290 = ls_bool(in.take(290));
      symbol.flag_291 = ls_bool(in.take(291));
      symbol.handle_340 = ls_handle(in.take(340));
      return symbol;
    }
    case 1: {
      const auto reals = in.drain(41);
      const auto handles = in.drain(340);
      // This kind reads no count: the longer list decides. Three reals and two handles give three
      // entries, the last with handle 0.
      std::vector<CompoundEntry> entries(std::max(reals.size(), handles.size()));
      for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].handle_340 = ls_handle(nth(handles, i));
        entries[i].real_41 = ls_real(nth(reals, i), 0.0);
      }
      return entries;
    }
    case 2: return take_stroke_pattern(in);
    case 3: return take_point_component(in);
    default: {
      InternalComponentData internal;
      internal.pattern = take_stroke_pattern(in);
      internal.int_96 = ls_int(in.take(96));
      internal.int_97 = ls_int(in.take(97));
      const bool has_98 = ls_bool(in.take(297));
      // Group 98 is taken even when flag 297 is false, so that it doesn't stay behind among the
      // pairs. It is stored only when the flag is set, and then as 0 if the group is missing.
      const std::int32_t value_98 = ls_int(in.take(98));
      if (has_98) internal.int_98 = value_98;
      return internal;
    }
  }
}

}  // namespace

// Works on the caller's list and picks values by code, so the order of the pairs in the file
// matters only among repeats of one code.
LinetypeStyleDefinition take_linetype_definition_fields(std::vector<UnknownGroupValue>& pairs,
                                                        std::string_view marker) {
  const LinetypePairs in{pairs, marker};
  LinetypeStyleDefinition d;
  d.text_1 = ls_text(in.take(1));
  d.id_310 = ls_id16(in.take(310));
  d.real_40 = ls_real(in.take(40), 0.0);
  d.real_41 = ls_real(in.take(41), 0.0);
  d.handle_340 = ls_handle(in.take(340));
  d.int_90 = ls_int(in.take(90));
  d.int_91 = ls_int(in.take(91));
  d.int_92 = ls_int(in.take(92));
  d.flag_290 = ls_bool(in.take(290));
  d.flag_291 = ls_bool(in.take(291));
  d.flag_292 = ls_bool(in.take(292));
  d.flag_293 = ls_bool(in.take(293));
  d.flag_294 = ls_bool(in.take(294));
  return d;
}

// The groups taken here don't overlap with those of any payload kind. A code added here must keep
// to that, or it would use up a value that the payload expects.
LinetypeStyleComponent take_linetype_component_fields(std::vector<UnknownGroupValue>& pairs, std::string_view marker,
                                                      std::uint8_t kind) {
  const LinetypePairs in{pairs, marker};
  LinetypeStyleComponent c;
  c.text_1 = ls_text(in.take(1));
  c.int_90 = ls_int(in.take(90));
  in.take(91);  // a component keeps no group-91 value
  c.id_310 = ls_id16(in.take(310));
  c.real_40 = ls_real(in.take(40), 1.0);
  // Keeps the low byte: 260 becomes 4 and -1 becomes 255.
  c.byte_280 = static_cast<std::uint8_t>(ls_int(in.take(280)) & 0xFF);
  c.payload = take_component_payload(in, kind);
  return c;
}

}  // namespace kestrand
