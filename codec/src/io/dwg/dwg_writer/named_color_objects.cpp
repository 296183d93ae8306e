/*
 * Works in two passes. The first only reads the view and lists each entity or attribute that lacks
 * a fitting DBCOLOR; the second opens the document for change, finds or makes the objects and sets
 * the references. Needs hold handles and positions instead of pointers, so they stay valid while
 * objects are added. Equal needs share one object through a map keyed by names and colour.
 */
#include "io/dwg/dwg_writer/named_color_objects.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "io/dwg/record_names.h"
#include "io/dwg/version_class.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Same kind; the index or the red, green and blue must match where the kind
// has them.
bool same_book_color(const CadColor& a, const CadColor& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == CadColor::Kind::Index) return a.b1 == b.b1;
  if (a.kind == CadColor::Kind::Rgb) return a.b1 == b.b1 && a.b2 == b.b2 && a.b3 == b.b3;
  // Kinds without an index or RGB value are equal by kind alone.
  return true;
}

std::optional<std::string> optional_text(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// What `same_book_color` compares of a colour, and the two names: DBCOLORs
// with equal keys are the same book colour.
struct BookColorKey {
  std::string book;
  std::string color_name;
  std::uint32_t color = 0;
  // Compares all three fields, so two keys with the same hash are still told apart.
  bool operator==(const BookColorKey&) const = default;
};

struct BookColorKeyHash {
  std::size_t operator()(const BookColorKey& key) const noexcept {
    const std::hash<std::string> text;
    // The two names get different factors, so swapping book and colour name normally changes the
    // hash.
    return text(key.book) * 0x9E3779B97F4A7C15ull ^ text(key.color_name) * 31u ^ key.color;
  }
};

BookColorKey book_color_key(const std::string& book, const std::string& color_name, const CadColor& color) {
  // The kind sits above the three colour bytes, so an index and an RGB value do not collide. For
  // RGB bytes 255, 128 and 0 the lower part is 0x0080FF. This must cover the same fields as
  // `same_book_color`.
  std::uint32_t packed = static_cast<std::uint32_t>(color.kind) << 24;
  if (color.kind == CadColor::Kind::Index) packed |= color.b1;
  if (color.kind == CadColor::Kind::Rgb) packed |= color.b1 | (color.b2 << 8) | (color.b3 << 16);
  return {book, color_name, packed};
}

}  // namespace

void collect_named_color_need(const CadDocument& document, std::vector<NamedColorNeed>& needs, std::uint64_t owner,
                              bool attribute, std::uint64_t index, const CadEntityCommon& common) {
  const std::optional<std::string>& name = common.color_name();
  if (!name || name->empty()) return;
  if (const std::optional<std::uint64_t>& reference = common.color_handle()) {
    // A reference to a missing object, or to one that is no DBCOLOR, falls through and counts as a
    // need.
    if (const DbColor* existing = document.objects.find_as<DbColor>(*reference)) {
      const std::optional<std::string> joined =
          join_dollar_name(optional_text(existing->book_name), optional_text(existing->color_name));
      if (joined && vorn::equals_ignoring_ascii_case(*joined, *name) &&
          same_book_color(existing->color, common.color)) {
        return;
      }
    }
  }
  needs.push_back({attribute, index, owner, common.color, *name});
}

CadResult<void> assign_named_color_objects(ExportView& view) {
  std::vector<NamedColorNeed> needs;
  for (const SharedEntity& shared : view.get().entities) {
    // Null entries and the block begin and end markers are passed over.
    if (!shared || shared->is<Block>() || shared->is<BlockEnd>()) continue;
    const std::uint64_t handle = shared->common().handle;
    collect_named_color_need(view.get(), needs, handle, false, 0, shared->common());
    if (const Insert* insert = shared->get_if<Insert>()) {
      for (std::size_t i = 0; i < insert->attributes.size(); ++i) {
        collect_named_color_need(view.get(), needs, handle, true, i, insert->attributes[i].common);
      }
    }
  }
  if (needs.empty()) return {};
  // Checked before `view.mut()`, so a refusal changes nothing; a drawing without needs has already
  // returned and passes for any release.
  if (!version_at_least(view.get().version, DwgVersion::AC1018)) {
    return CadError::not_implemented("Named entity colors require DWG R2004 or later");
  }

  CadDocument& document = view.mut();
  document.compute_handle_seed();
  // The DBCOLORs by names and colour, the lowest handle of equal ones: one
  // look-up per need instead of a scan of every DBCOLOR.
  std::unordered_map<BookColorKey, std::uint64_t, BookColorKeyHash> colors;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    if (const DbColor* existing = document.objects.find_as<DbColor>(handle)) {
      // `try_emplace` keeps the entry already there, so the lowest handle wins only because the
      // keys are walked in ascending order.
      colors.try_emplace(book_color_key(existing->book_name, existing->color_name, existing->color), handle);
    }
  }
  for (const NamedColorNeed& need : needs) {
    const auto [book_part, color_part] = split_dollar_name(need.name);
    // A missing part becomes empty text, the same form the DBCOLOR fields have in the keys above.
    const std::string book = book_part.value_or(std::string());
    const std::string color_name = color_part.value_or(std::string());
    std::uint64_t target = 0;
    BookColorKey key = book_color_key(book, color_name, need.color);
    // Names must match exactly here, whereas the check of an existing reference ignores ASCII
    // case.
    if (const auto found = colors.find(key); found != colors.end()) {
      target = found->second;
    } else {
      target = document.take_handle();
      DbColor made;
      made.common.handle = target;
      made.common.owner = document.header.named_objects_dictionary_handle;
      made.book_name = book;
      made.color_name = color_name;
      made.color = need.color;
      document.objects.insert(target, CadObject(std::move(made)));
      // Later needs with the same names and colour find it here.
      colors.emplace(std::move(key), target);
    }
    // Looked up again by handle in the changeable document; an owner that is not found is skipped.
    CadEntity* entity = document.entity_mut(need.owner);
    if (entity == nullptr) continue;
    if (!need.attribute) {
      entity->common_mut().set_color_handle(target);
    } else if (Insert* insert = entity->get_if<Insert>()) {
      // Positions come from this same list, so they are always in range.
      if (need.index < insert->attributes.size()) insert->attributes[need.index].common.set_color_handle(target);
    }
  }
  return {};
}

}  // namespace kestrand
