// Extended data items, records and the merge of generated groups.
#include "entities/extended_data.h"

namespace kestrand {

std::int32_t ExtendedDataItem::dxf_group() const {
  switch (kind) {
    case Kind::String: return 1000;
    case Kind::ControlString: return 1002;
    case Kind::LayerName: return 1003;
    case Kind::Binary: return 1004;
    case Kind::Handle: return 1005;
    case Kind::Point: return 1010;
    case Kind::WorldPosition: return 1011;
    case Kind::WorldDisplacement: return 1012;
    case Kind::WorldDirection: return 1013;
    case Kind::Real: return 1040;
    case Kind::Distance: return 1041;
    case Kind::ScaleFactor: return 1042;
    case Kind::Int16: return 1070;
    case Kind::Int32: return 1071;
  }
  // Reached only if kind holds a value outside the enumeration; such an item counts as a string.
  return 1000;
}

bool operator==(const ExtendedDataItem& a, const ExtendedDataItem& b) {
  if (a.kind != b.kind) return false;
  using Kind = ExtendedDataItem::Kind;
  // Only the member that belongs to the kind is compared, so leftovers in the others do not
  // matter. A real holding NaN is unequal even to itself.
  switch (a.kind) {
    case Kind::String:
    case Kind::ControlString:
    case Kind::LayerName:
      return a.text == b.text;
    case Kind::Binary:
      return a.bytes == b.bytes;
    case Kind::Handle:
      return a.handle == b.handle;
    case Kind::Point:
    case Kind::WorldPosition:
    case Kind::WorldDisplacement:
    case Kind::WorldDirection:
      return a.point == b.point;
    case Kind::Real:
    case Kind::Distance:
    case Kind::ScaleFactor:
      return a.real == b.real;
    case Kind::Int16:
    case Kind::Int32:
      return a.integer == b.integer;
  }
  return false;
}

// The match is exact, case included, and the first record wins. The pointer goes stale once
// records are added or removed.
const ExtendedDataRecord* ExtendedData::find_app(std::string_view name) const {
  for (const ExtendedDataRecord& record : records) {
    if (record.application == name) return &record;
  }
  return nullptr;
}

ExtendedDataRecord* ExtendedData::find_app(std::string_view name) {
  for (ExtendedDataRecord& record : records) {
    if (record.application == name) return &record;
  }
  return nullptr;
}

std::optional<ExtendedDataRecord> ExtendedData::remove_app(std::string_view name) {
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->application == name) {
      // Moved out before the erase, which destroys the element.
      ExtendedDataRecord removed = std::move(*it);
      records.erase(it);
      return removed;
    }
  }
  return std::nullopt;
}

void ExtendedData::set_app(ExtendedDataRecord record) {
  // An existing record is replaced where it stands, while upsert_group moves its record to the
  // end.
  if (ExtendedDataRecord* existing = find_app(record.application)) {
    *existing = std::move(record);
    return;
  }
  records.push_back(std::move(record));
}

void ExtendedData::upsert_group(const ExtendedDataRecord& record) {
  // The record is taken out, merged and appended again. The argument must not be an element of
  // records, because remove_app moves from and erases that element.
  ExtendedDataRecord target = remove_app(record.application).value_or(ExtendedDataRecord(record.application));
  std::vector<ExtendedDataItem>& existing = target.items;
  const std::vector<ExtendedDataItem>& incoming = record.items;

  // A group is a key item followed by "{"; anything else is merged item by item.
  const bool group_form = incoming.size() >= 2 && incoming[1].is_control("{");
  if (group_form) {
    const ExtendedDataItem& key = incoming.front();
    std::size_t key_index = existing.size();
    for (std::size_t i = 0; i < existing.size(); ++i) {
      if (existing[i] == key) {
        key_index = i;
        break;
      }
    }
    bool replaced = false;
    if (key_index + 1 < existing.size()) {
      int depth = 0;
      for (std::size_t i = key_index + 1; i < existing.size(); ++i) {
        if (existing[i].is_control("{")) {
          ++depth;
        } else if (existing[i].is_control("}")) {
          --depth;
          if (depth == 0) {
            // Erases from the key through the matching "}" and puts the new group in its place: A
            // { 1 } B merged with A { 2 } gives A { 2 } B.
            existing.erase(existing.begin() + static_cast<std::ptrdiff_t>(key_index),
                           existing.begin() + static_cast<std::ptrdiff_t>(i + 1));
            existing.insert(existing.begin() + static_cast<std::ptrdiff_t>(key_index), incoming.begin(),
                            incoming.end());
            replaced = true;
            break;
          }
        }
      }
    }
    // Also taken when the key exists but its braces never close.
    if (!replaced) existing.insert(existing.end(), incoming.begin(), incoming.end());
  } else {
    // The cursor only moves forward, so each incoming item takes the next old item of its kind:
    // reals 7 and 8 merged into real 1, integer 5, real 2 give 7, 5, 8. Old items without a
    // partner stay.
    std::size_t cursor = 0;
    for (const ExtendedDataItem& item : incoming) {
      std::size_t found = existing.size();
      for (std::size_t i = cursor; i < existing.size(); ++i) {
        if (existing[i].kind == item.kind) {
          found = i;
          break;
        }
      }
      if (found < existing.size()) {
        existing[found] = item;
        cursor = found + 1;
      } else {
        existing.push_back(item);
        // After one append the later items are appended too, which keeps their incoming order.
        cursor = existing.size();
      }
    }
  }
  records.push_back(std::move(target));
}

}  // namespace kestrand
