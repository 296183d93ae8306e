#include "io/dwg/dwg_writer/named_color_objects.h"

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
  return true;
}

std::optional<std::string> optional_text(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// An existing DBCOLOR with exactly these names and this colour; `colors`
// lists the document's DBCOLOR handles, ascending.
std::optional<std::uint64_t> find_book_color(const CadDocument& document, const std::vector<std::uint64_t>& colors,
                                             const std::string& book, const std::string& color_name,
                                             const CadColor& color) {
  for (const std::uint64_t handle : colors) {
    const DbColor* existing = document.objects.find_as<DbColor>(handle);
    if (existing != nullptr && existing->book_name == book && existing->color_name == color_name &&
        same_book_color(existing->color, color)) {
      return handle;
    }
  }
  return std::nullopt;
}

}  // namespace

void collect_named_color_need(const CadDocument& document, std::vector<NamedColorNeed>& needs, std::uint64_t owner,
                              bool attribute, std::uint64_t index, const CadEntityCommon& common) {
  const std::optional<std::string>& name = common.color_name();
  if (!name || name->empty()) return;
  if (const std::optional<std::uint64_t>& reference = common.color_handle()) {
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
  if (!version_at_least(view.get().version, DwgVersion::AC1018)) {
    return CadError::not_implemented("Named entity colors require DWG R2004 or later");
  }

  CadDocument& document = view.mut();
  document.compute_handle_seed();
  std::vector<std::uint64_t> colors;
  for (const std::uint64_t handle : document.objects.sorted_keys()) {
    if (document.objects.find_as<DbColor>(handle) != nullptr) colors.push_back(handle);
  }
  for (const NamedColorNeed& need : needs) {
    const auto [book_part, color_part] = split_dollar_name(need.name);
    const std::string book = book_part.value_or(std::string());
    const std::string color_name = color_part.value_or(std::string());
    std::uint64_t target = 0;
    if (const std::optional<std::uint64_t> found = find_book_color(document, colors, book, color_name, need.color)) {
      target = *found;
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
      colors.push_back(target);
    }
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
