// Raster images: the IMAGE entity's own fields, and the pass that gives every
// IMAGE the path and name of its IMAGEDEF object. Image files are never opened
// here; only their paths are kept.
#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>
#include <vector>

#include "dxf/blocks/record_links_p.h"
#include "dxf/driver/driver_p.h"
#include "dxf/entities/images_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "dxf/entities/entity_updates_p.h"
#include "dxf/objects/walks_p.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

using Tags = std::span<const dxf::DxfTag>;

Tags subclass_part(Tags tags, std::string_view marker) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].value.has_stored_text() && tags[i].stored_text() == marker) {
      return tags.subspan(i);
    }
  }
  return tags;
}

std::uint8_t percent(const dxf::DxfTag* t, std::uint8_t fallback) {
  if (!t) return fallback;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(t->as_int(), 0, 100));
}

bool store_has_image(const doc::ObjectStore& store) {
  for (const doc::SharedEntity& e : store)
    if (e->is<doc::Image>()) return true;
  return false;
}

using ResolvedImages = std::unordered_map<doc::Handle, const ImageDefinition*>;

// Copies the resolved definitions into the store's IMAGE entities; the
// texts only while the budget lasts.
void apply_image_definitions(doc::ObjectStore& store, const ResolvedImages& resolved, std::uint64_t& budget) {
  // The store's IMAGE entities that have a resolved definition, in store order.
  for (doc::Handle h : collect_mapped_image_handles(store, resolved)) {
    const ImageDefinition& def = *resolved.at(h);
    const std::uint64_t cost = def.name.size() + def.file_path.size();
    const bool texts_allowed = budget >= cost;
    if (texts_allowed) budget -= cost;
    update_entity_for_image_defs(store, h, def, texts_allowed);
  }
}

}  // namespace

doc::Image read_raster_image(std::span<const dxf::DxfTag> record) {
  const Tags tags = subclass_part(record, "AcDbRasterImage");
  doc::Image image;
  image.clip.clear();
  image.clip = collect_code14_points(tags, kImageClipPointCap);
  // Every real of the record reads a non-finite value as 0, the clip points too.
  for (geom::Vec2& p : image.clip) {
    if (!std::isfinite(p.x)) p.x = 0.0;
    if (!std::isfinite(p.y)) p.y = 0.0;
  }
  if (const auto* t = first_tag(tags, 71); t && t->as_int() == 1 && image.clip.size() > 2) {
    image.clip.resize(2);
  }
  image.insertion = read_tag_point(tags, 10);
  image.u = read_tag_point(tags, 11);
  image.v = read_tag_point(tags, 12);
  const auto* su = first_tag(tags, 13);
  const auto* sv = first_tag(tags, 23);
  image.size = {su ? tag_number(*su) : 1.0, sv ? tag_number(*sv) : 1.0};
  if (const auto* t = first_tag(tags, 280)) image.clipping = t->as_int() != 0;
  const auto* flags = first_tag(tags, 70);
  image.display_flags =
      flags && flags->as_int() >= 0 && flags->as_int() < 65536 ? static_cast<std::uint16_t>(flags->as_int()) : 7;
  image.brightness = percent(first_tag(tags, 281), 50);
  image.contrast = percent(first_tag(tags, 282), 50);
  image.fade = percent(first_tag(tags, 283), 0);
  image.image.clear();
  image.image_name.clear();
  return image;
}

void collect_image_object(std::unordered_map<HandleKey, ImageDefinition>& definitions,
                          HandleNames& entry_names, std::string_view type,
                          std::span<const dxf::DxfTag> tags) {
  if (type == "DICTIONARY") {
    std::optional<std::string> pending;
    for (const auto& t : tags) {
      if (t.code == 3) {
        pending = t.text();
      } else if ((t.code == 350 || t.code == 360) && pending) {
        entry_names[HandleKey(t.text())] = std::move(*pending);
        pending.reset();
      }
    }
  } else if (type == "IMAGEDEF") {
    const auto* h = first_tag(tags, 5);
    const HandleKey handle = h ? HandleKey(h->text()) : HandleKey();
    const Tags part = subclass_part(tags, "AcDbRasterImageDef");
    ImageDefinition def;
    const auto* u = first_tag(part, 11);
    const auto* v = first_tag(part, 21);
    if (u && v && tag_number(*u) > 0.0 && tag_number(*v) > 0.0) {
      def.pixel_size = geom::Vec2{tag_number(*u), tag_number(*v)};
    }
    if (const auto* r = first_tag(part, 281); r && r->as_int() >= 0 && r->as_int() <= 255) {
      def.resolution_units = static_cast<std::uint8_t>(r->as_int());
    }
    if (const auto* p = first_tag(part, 1)) def.file_path = p->text();
    definitions[handle] = std::move(def);
  }
}

void resolve_image_definitions(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                               std::span<const std::pair<doc::Handle, HandleKey>> pending) {
  bool any = store_has_image(drawing.model);
  for (const doc::Layout& l : drawing.layouts) any = any || store_has_image(l.store);
  for (const auto& [name, block] : drawing.blocks) any = any || store_has_image(block->store);
  if (!any) return;

  std::unordered_map<HandleKey, ImageDefinition> definitions;
  HandleNames entry_names;
  for (const dxf::DxfSection& s : sections) {
    if (s.name != "OBJECTS") continue;
    const auto starts = dxf::record_starts(s.tags);
    for (const auto& r : dxf::split_records(s.tags, starts)) collect_image_object(definitions, entry_names, r.type_name, r.tags);
  }
  for (auto& [handle, def] : definitions) {
    if (auto it = entry_names.find(handle); it != entry_names.end()) def.name = it->second;
  }
  const ResolvedImages resolved = join_through_key(pending, definitions);
  if (resolved.empty()) return;
  std::uint64_t budget = kImageTextBudget;
  apply_image_definitions(drawing.model, resolved, budget);
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i) {
    apply_image_definitions(drawing.layouts.items_mut()[i].store, resolved, budget);
  }
  // The stores keep their handle index current on each update, and block_mut
  // drops the block table's name index, so no cached lookup outlives the change.
  std::vector<std::string> names;
  for (const auto& [name, block] : drawing.blocks) {
    if (!collect_mapped_image_handles(block->store, resolved).empty()) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (doc::Block* block = drawing.blocks.block_mut(name)) {
      apply_image_definitions(block->store, resolved, budget);
    }
  }
}

}  // namespace vorn::io
