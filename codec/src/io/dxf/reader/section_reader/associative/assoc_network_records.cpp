// The network, action and dependency records and the typed values and value
// parameters they carry.
#include <algorithm>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/associative/assoc_kind_readers.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Builds the network, action and dependency records by moving a cursor forward through the pairs
// of one subclass marker at a time. A record that extends another reads the base part first, under
// the base's own marker, then opens a new cursor for its own fields. Inside an action, the field,
// value parameter and typed value readers all advance one shared cursor, so each must consume
// exactly its own pairs or the next one starts in the wrong place. Entry counts from the file pass
// through one budget per record, which the nested lists draw on together.
bool code_in(std::int32_t code, std::int32_t low, std::int32_t high) { return code >= low && code <= high; }

// Negative codes count as handles too. Code 5 also lies in the text range 0-9, so this test has to
// run before the text one.
bool is_handle_code(std::int32_t c) {
  return c < 0 || c == 5 || c == 105 || code_in(c, 320, 369) || code_in(c, 390, 399);
}
bool is_text_code(std::int32_t c) {
  return code_in(c, 0, 9) || code_in(c, 100, 102) || code_in(c, 300, 309) || code_in(c, 410, 419) ||
         code_in(c, 430, 439) || code_in(c, 470, 479) || c == 999 || code_in(c, 1000, 1009);
}
bool is_double_code(std::int32_t c) {
  return code_in(c, 38, 59) || code_in(c, 140, 149) || code_in(c, 460, 469) || code_in(c, 1040, 1042);
}
bool is_int16_code(std::int32_t c) {
  return code_in(c, 60, 79) || code_in(c, 170, 179) || code_in(c, 270, 279) || code_in(c, 370, 389) ||
         code_in(c, 400, 409);
}
bool is_int32_code(std::int32_t c) { return code_in(c, 80, 99) || code_in(c, 420, 429) || code_in(c, 440, 459); }

// One handle entry of a list whose entries are 330 or 360 pairs: the next
// pair of either code, owned when 360. A miss exhausts the cursor and gives
// (0, not owned).
AssocActionLink read_handle_ref(PairCursor& cursor) {
  while (!cursor.at_end()) {
    // The position moves before the code is tested, so skipped pairs of other codes are consumed
    // as well and later reads continue after the match.
    const CollectedPair& pair = cursor.pairs[cursor.position++];
    if (pair.code == 330 || pair.code == 360) return AssocActionLink{parse_hex_u64(pair.text), pair.code == 360};
  }
  return AssocActionLink{0, false};
}

// A count and exactly that many entries, each the next pair of `code`; the
// entries past the file's last such pair are 0.
std::vector<std::uint64_t> read_counted_handles(PairCursor& cursor, std::int32_t code, AssocListBudget& budget) {
  const std::size_t count = budget.take(cursor.read_int32(90));
  std::vector<std::uint64_t> handles;
  handles.reserve(count);
  for (std::size_t i = 0; i < count; ++i) handles.push_back(cursor.read_handle(code));
  return handles;
}

// The counted form for lists that mix both codes, so ownership is kept entry by entry. The result
// has as many links as the budget granted, with zero handles where the pairs ran out.
std::vector<AssocActionLink> read_counted_handle_refs(PairCursor& cursor, AssocListBudget& budget) {
  const std::size_t count = budget.take(cursor.read_int32(90));
  std::vector<AssocActionLink> refs;
  refs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) refs.push_back(read_handle_ref(cursor));
  return refs;
}

}  // namespace

std::size_t AssocListBudget::take(std::int64_t count) {
  if (count <= 0) return 0;
  std::size_t n = static_cast<std::size_t>(count);
  // The list limit is applied before the record limit: a first count of 250,000 gives 100,000 and
  // sets the flag.
  if (n > kMaxPerList) {
    n = kMaxPerList;
    capped = true;
  }
  // The min keeps the unsigned subtraction from wrapping. With 950,000 entries already granted, a
  // count of 80,000 is cut to the 50,000 left.
  const std::size_t left = kMaxPerRecord - std::min(entries, kMaxPerRecord);
  if (n > left) {
    n = left;
    capped = true;
  }
  // Only granted entries are charged, so a cut count does not use up more of the record's budget
  // than it builds.
  entries += n;
  return n;
}

AssocTypedValue read_assoc_typed_value(PairCursor& cursor, bool handle_rule, std::size_t handle_budget) {
  AssocTypedValue out;
  if (cursor.at_end()) return out;
  const std::vector<CollectedPair>& pairs = cursor.pairs;
  // A 70 whose value names the code of the next pair only announces that pair.
  if (cursor.is(70) && cursor.position + 1 < cursor.end()) {
    const std::optional<std::int16_t> marker = collected_int16(pairs[cursor.position].text);
    // A 70 holding 40 before a code 40 pair is skipped and the 40 is read. The same 70 before a
    // 330 is itself the value, a 16-bit 40.
    if (marker && *marker == pairs[cursor.position + 1].code) ++cursor.position;
  }
  const std::int32_t c = pairs[cursor.position].code;
  // The 330 is left unread with the value still empty, so that the caller's next handle read takes
  // it as the input.
  if (handle_rule && c == 330 && (handle_budget == 0 || !cursor.is_next(330))) return out;
  // The code is recorded before the value is read, since the reads below move the cursor on.
  out.group_code = static_cast<std::int16_t>(c);
  if (is_handle_code(c)) {
    out.value = cursor.read_handle(c);
  } else if (is_text_code(c)) {
    out.value = cursor.read_string(c);
  } else if (c == 1070) {
    out.value = static_cast<std::int16_t>(cursor.read_int32(c));
  } else if (c == 1071) {
    out.value = cursor.read_int32(c);
  } else if (is_double_code(c)) {
    out.value = cursor.read_double(c);
  } else if (is_int16_code(c)) {
    out.value = static_cast<std::int16_t>(cursor.read_int32(c));
  } else if (is_int32_code(c)) {
    out.value = cursor.read_int32(c);
  } else if (code_in(c, 280, 289)) {
    // The last class is the single-byte one. A code outside all the classes keeps its group code
    // but leaves the value at its default and the cursor unmoved.
    out.value = static_cast<std::uint8_t>(cursor.read_int32(c));
  }
  return out;
}

// Both tables have one slot more than there are pairs, so the end position is a valid index. For
// the codes 90, 1, 330, 90, 1 the starts become 0, 3, 3, 3, 5, 5 and the handle counts 0, 0, 0, 1,
// 1, 1.
ValueParamExtents::ValueParamExtents(const std::vector<CollectedPair>& pairs)
    : boundary_(pairs.size() + 1, pairs.size()), handles_before_(pairs.size() + 1, 0) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    handles_before_[i + 1] = handles_before_[i] + (code_in(pairs[i].code, 330, 369) ? 1 : 0);
  }
  // Runs backwards because each slot copies the answer of the slot after it unless a parameter
  // starts right there.
  for (std::size_t i = pairs.size(); i-- > 0;) {
    const bool starts = pairs[i].code == 90 && i + 1 < pairs.size() && pairs[i + 1].code == 1;
    boundary_[i] = starts ? i : boundary_[i + 1];
  }
}

// Subtracts two running counts, so a query costs the same however long the parameter is. The stop
// is never before the start, because a boundary is at or after its own position, and an empty
// range gives 0.
std::size_t ValueParamExtents::handles_from(std::size_t from, std::size_t end) const {
  end = std::min(end, boundary_.size() - 1);
  from = std::min(from, end);
  // A start whose 1 lies past the cursor's end is no start.
  const std::size_t stop = boundary_[from] + 1 < end ? boundary_[from] : end;
  return handles_before_[stop] - handles_before_[from];
}

// For a lone parameter. This form scans the whole pair list on each call, so a loop should build
// the extents once and use the other overload.
AssocValueParam read_assoc_value_param(PairCursor& cursor, AssocListBudget& budget) {
  return read_assoc_value_param(cursor, budget, ValueParamExtents(cursor.pairs));
}

// The extents must come from the same pair list as the cursor, because they are looked up by the
// cursor's position. The look-up happens after the header and the count are read, so the
// parameter's own leading 90 and 1 are not taken for the next one.
AssocValueParam read_assoc_value_param(PairCursor& cursor, AssocListBudget& budget, const ValueParamExtents& extents) {
  AssocValueParam out;
  out.first_integer = cursor.read_int32(90);
  out.name = cursor.read_string(1);
  out.second_integer = cursor.read_int32(90);
  const std::size_t count = budget.take(cursor.read_int32(90));
  // The handles of this parameter, up to a 90 followed by a 1 (the next
  // parameter), tell how many 330 pairs are values rather than inputs.
  const std::size_t handles = extents.handles_from(cursor.position, cursor.end());
  // Each value needs one input handle and the parameter one trailing handle; what remains can be
  // handle values. With 2 values and 4 handles the budget is 4 - 2 - 1 = 1. The comparison keeps
  // the subtraction from wrapping when handles are short.
  std::size_t handle_budget = handles >= count + 1 ? handles - count - 1 : 0;
  for (std::size_t i = 0; i < count; ++i) {
    AssocValueInput input;
    input.value = read_assoc_typed_value(cursor, true, handle_budget);
    // Uses the same 330-369 range as the extents, so a handle value of another code, such as 5,
    // does not spend a budget it was never counted in.
    if (code_in(input.value.group_code, 330, 369) && std::holds_alternative<std::uint64_t>(input.value.value) &&
        handle_budget > 0) {
      --handle_budget;
    }
    input.input = cursor.read_handle(330);
    out.values.push_back(std::move(input));
  }
  out.trailing_handle = cursor.read_handle(330);
  return out;
}

AssocActionData read_assoc_action_fields(PairCursor& cursor, AssocListBudget& budget) {
  AssocActionData out;
  out.class_version = static_cast<std::int16_t>(cursor.read_int32(90));
  out.status = cursor.read_int32(90);
  out.owning_network = cursor.read_handle(330);
  out.action_body = cursor.read_handle(360);
  out.action_index = cursor.read_int32(90);
  out.max_dependency_index = cursor.read_int32(90);
  out.dependencies = read_counted_handle_refs(cursor, budget);
  // A class version of 1 or less ends here, and the parameter lists stay empty.
  if (out.class_version <= 1) return out;
  // This number is read and dropped to step over it; otherwise the counted list below would take
  // it as its count. The one after the owned parameters is dropped for the same reason.
  cursor.read_int32(90);
  out.owned_parameters = read_counted_handles(cursor, 360, budget);
  cursor.read_int32(90);
  const std::size_t count = budget.take(cursor.read_int32(90));
  const ValueParamExtents extents(cursor.pairs);
  for (std::size_t i = 0; i < count; ++i) {
    out.value_parameters.push_back(read_assoc_value_param(cursor, budget, extents));
  }
  return out;
}

AssocActionData read_assoc_action(const PairsBySubclass& pairs, AssocListBudget& budget) {
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocAction");
  return read_assoc_action_fields(cursor, budget);
}

AssocDependencyData read_assoc_dependency(const PairsBySubclass& pairs) {
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocDependency");
  AssocDependencyData out;
  out.class_version = static_cast<std::int16_t>(cursor.read_int32(90));
  out.status = cursor.read_int32(90);
  for (bool& flag : out.flags) flag = cursor.read_int32(290) != 0;
  out.order = cursor.read_int32(90);
  out.depended_on = cursor.read_handle(330);
  // The name is present only when this flag is set. Reading it regardless would look for a pair
  // the record does not hold and disturb the handles after it.
  if (cursor.read_int32(290) != 0) out.name = cursor.read_string(1);
  out.handles[0] = cursor.read_handle(330);
  out.handles[1] = cursor.read_handle(330);
  out.handles[2] = cursor.read_handle(360);
  out.last = cursor.read_int32(90);
  return out;
}

AssocNetwork read_assoc_network(const PairsBySubclass& pairs, AssocListBudget& budget) {
  AssocNetwork out;
  // The action part and the network part draw on the same budget, so the limit covers the whole
  // record and not each part.
  out.action = read_assoc_action(pairs, budget);
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocNetwork");
  out.version = static_cast<std::uint16_t>(cursor.read_int32(90));
  out.integer = cursor.read_int32(90);
  out.actions = read_counted_handle_refs(cursor, budget);
  out.owned_actions = read_counted_handles(cursor, 330, budget);
  return out;
}

AssocValueDependency read_assoc_value_dependency(const PairsBySubclass& pairs) {
  AssocValueDependency out;
  out.dependency = read_assoc_dependency(pairs);
  PairCursor cursor = PairCursor::for_subclass(pairs, "AcDbAssocValueDependency");
  out.value_version = cursor.read_int32(90);
  out.value_name = cursor.read_string(1);
  // No input handle follows this value, so the handle rule is off and a 330 is taken as the value.
  // The budget of 0 then has no effect.
  out.value = read_assoc_typed_value(cursor, false, 0);
  return out;
}

AssocGeomDependency read_assoc_geom_dependency(const PairsBySubclass& pairs) {
  constexpr std::string_view kGeom = "AcDbAssocGeomDependency";
  AssocGeomDependency out;
  out.dependency = read_assoc_dependency(pairs);
  out.geometry_version = static_cast<std::uint16_t>(pairs.nth_int(kGeom, 90, 0));
  out.geometry_flag = pairs.nth_int(kGeom, 290, 0) != 0;
  // The identifier is read from its own subclass when the record has one, else from the pairs of
  // the dependency's subclass.
  const std::string_view marker = pairs.list("AcDbAssocPersSubentId") != nullptr ? "AcDbAssocPersSubentId" : kGeom;
  PairCursor cursor = PairCursor::for_subclass(pairs, marker);
  PersSubentId& id = out.subent;
  // Without a class name the identifier keeps its defaults, while the dependency, version and flag
  // read above are still returned.
  if (cursor.scan(1) == nullptr) return out;
  const std::string& name = cursor.pairs[cursor.position - 1].text;
  id.class_name = name;
  // The kind by the class name, whatever its letter case.
  const std::string upper = vorn::ascii_uppercase(name);
  if (upper == "ACDBASSOCSINGLEEDGEPERSSUBENTID") {
    id.kind = 1;
  } else if (upper == "ACDBASSOCEDGEPERSSUBENTID") {
    id.kind = 3;
  } else if (upper == "ACDBASSOCASMBASEDENTITYPERSSUBENTID") {
    id.kind = 5;
  } else {
    // An unrecognised class keeps its name with kind 0, and its indices and flag are read in the
    // same way.
    id.kind = 0;
  }
  while (const CollectedPair* index = cursor.at(90)) id.indices.push_back(collected_int32(index->text).value_or(0));
  // Only a trimmed 0 clears the flag and other text sets it; without a 290 the default stays.
  if (const CollectedPair* flag = cursor.scan(290)) id.last_flag = trim_white_space(flag->text) != "0";
  return out;
}

// Gathers single values from three subclasses by marker and position, so no cursor or budget is
// needed.
AssocDimDependencyBody read_assoc_dim_dependency_body(const PairsBySubclass& pairs) {
  AssocDimDependencyBody out;
  out.dependency_version = static_cast<std::uint16_t>(pairs.nth_int("AcDbAssocDependencyBody", 90, 0));
  out.base_version = static_cast<std::uint16_t>(pairs.nth_int("AcDbImpAssocDimDependencyBodyBase", 90, 0));
  out.name = pairs.nth_string("AcDbImpAssocDimDependencyBodyBase", 1, 0);
  out.body_version = static_cast<std::uint16_t>(pairs.nth_int("AcDbAssocDimDependencyBody", 90, 0));
  return out;
}

}  // namespace kestrand
