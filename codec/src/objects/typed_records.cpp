// Equality of the objects that keep a shared typed record: the records are
// compared by value where their members can be, else by identity.
#include <concepts>
#include <tuple>

#include "objects/cad_object.h"
#include "objects/typed_records.h"

namespace kestrand {
namespace {

// Equality runs from cheap to costly: plain members first, then the record pointers, then the
// alternatives the two records hold. Differing indices end the comparison early, which also
// guarantees that std::get finds the type being visited. An alternative without operator== equals
// only itself, so two separate records holding one compare unequal.
template <class Variant>
bool same_alternatives(const Variant& a, const Variant& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        const T& right = std::get<T>(b);
        if constexpr (std::equality_comparable<T>) {
          return left == right;
        } else {
          return &left == &right;
        }
      },
      a);
}

// The pointer test comes first, so two nulls are equal and a shared record equals itself even if
// it holds a NaN. One null against a record is unequal, and the callback never sees a null.
template <class Record, class Same>
bool same_shared_record(const std::shared_ptr<const Record>& a, const std::shared_ptr<const Record>& b, Same same) {
  if (a == b) return true;
  if (!a || !b) return false;
  return same(*a, *b);
}

}  // namespace

bool operator==(const AssociativeObject& a, const AssociativeObject& b) {
  if (std::tie(a.common, a.sub_kind, a.version, a.name, a.class_name, a.dxf_name, a.data) !=
      std::tie(b.common, b.sub_kind, b.version, b.name, b.class_name, b.dxf_name, b.data)) {
    return false;
  }
  return same_shared_record(a.record, b.record,
                            [](const AssocRecord& x, const AssocRecord& y) { return same_alternatives(x.value, y.value); });
}

bool operator==(const ExtendedObject& a, const ExtendedObject& b) {
  if (std::tie(a.common, a.sub_kind, a.data, a.data_table) != std::tie(b.common, b.sub_kind, b.data, b.data_table)) {
    return false;
  }
  return same_shared_record(a.record, b.record, [](const ExtendedObjectRecord& x, const ExtendedObjectRecord& y) {
    return same_alternatives(x.body, y.body);
  });
}

}  // namespace kestrand
