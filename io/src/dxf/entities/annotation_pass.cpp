// Annotation scaling: applying the annotation payload to the drawing, and the
// SCALE objects of the OBJECTS section.
#include "dxf/entities/annotation_pass_p.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dxf/blocks/record_links_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "dxf/entities/entity_updates_p.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/handle.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

// The quotient is tested as well as its two terms, because finite positive numbers can still
// overflow or underflow: 1e-200 paper to 1e200 drawing units gives infinity, the reverse gives 0,
// and both are refused.
bool valid_units(double paper, double drawing) {
  if (!std::isfinite(paper) || !std::isfinite(drawing) || !(paper > 0.0) || !(drawing > 0.0)) return false;
  const double ratio = drawing / paper;
  return std::isfinite(ratio) && ratio > 0.0;
}

// Names are matched through an index keyed by upper-cased name, so "Door" finds a block called
// "DOOR". A name without a block is skipped. The flag is only switched on here: blocks the payload
// leaves out keep the value they have.
void apply_blocks(doc::Drawing& drawing, const std::vector<std::string>& names) {
  if (names.empty()) return;
  const auto index = index_block_names_by_upper_name(drawing.blocks);
  for (const std::string& name : names) {
    const auto it = index.find(ascii_uppercase(name));
    if (it == index.end()) continue;
    if (doc::Block* block = drawing.blocks.block_mut(it->second)) block->annotative = true;
  }
}

// The valid scales in order, the first of each name (ASCII case ignored), at
// most kMaxEntityAnnoScales; `names` receives their folded names.
std::vector<doc::AnnoScale> accepted_scales(std::vector<doc::AnnoScale>& given,
                                            std::unordered_set<std::string>& names) {
  std::vector<doc::AnnoScale> scales;
  for (doc::AnnoScale& scale : given) {
    if (scales.size() >= kMaxEntityAnnoScales) break;
    // Validity comes before the name is claimed, so a "1:2" with 0 paper units does not shut out a
    // later valid "1:2". Refused and repeated scales do not use up the limit, which is checked
    // against the accepted ones.
    if (!valid_units(scale.paper_units, scale.drawing_units) || is_blank(scale.name)) continue;
    if (names.insert(ascii_lowercase(scale.name)).second) scales.push_back(std::move(scale));
  }
  return scales;
}

// Of the first kMaxEntityAnnoOffsetsExamined offsets, the finite ones naming a
// taken scale, the first for each scale.
std::vector<doc::AnnoOffset> accepted_offsets(std::vector<doc::AnnoOffset>& given,
                                              const std::unordered_set<std::string>& scale_names) {
  std::vector<doc::AnnoOffset> offsets;
  std::unordered_set<std::string> taken;
  // Here the limit counts entries looked at, not entries kept: the 1,001st offset is ignored even
  // if all before it were refused.
  const std::size_t examined = std::min(given.size(), kMaxEntityAnnoOffsetsExamined);
  for (std::size_t i = 0; i < examined; ++i) {
    doc::AnnoOffset& offset = given[i];
    if (!std::isfinite(offset.offset.x) || !std::isfinite(offset.offset.y) || is_blank(offset.scale)) continue;
    std::string key = ascii_lowercase(offset.scale);
    // The scale lookup must precede the insert, which moves the key away. With no accepted scale
    // the name set is empty and every offset is dropped.
    if (!scale_names.contains(key) || !taken.insert(std::move(key)).second) continue;
    offsets.push_back(std::move(offset));
  }
  return offsets;
}

// Layout position by handle: the first layout whose store holds the handle.
// Built on the first object that model space does not hold.
class LayoutIndex {
 public:
  // Only a reference is kept, so the drawing must outlive the index. Entities added to a layout
  // after the first find() are not picked up.
  explicit LayoutIndex(const doc::Drawing& drawing) : drawing_(drawing) {}

  std::optional<std::size_t> find(doc::Handle handle) {
    if (!built_) build();
    const auto it = positions_.find(handle.value);
    if (it == positions_.end()) return std::nullopt;
    return it->second;
  }

 private:
  void build() {
    built_ = true;
    for (std::size_t i = 0; i < drawing_.layouts.size(); ++i) {
      // try_emplace leaves an existing entry alone, which makes the first layout win when two hold
      // the same handle.
      for (const doc::SharedEntity& record : drawing_.layouts[i].store) positions_.try_emplace(record->handle.value, i);
    }
  }

  const doc::Drawing& drawing_;
  bool built_ = false;
  std::unordered_map<std::uint64_t, std::size_t> positions_;
};

void apply_objects(doc::Drawing& drawing, std::vector<AnnoObject>& objects) {
  if (objects.empty()) return;
  LayoutIndex layouts(drawing);
  for (AnnoObject& object : objects) {
    const auto value = doc::parse_hex_handle(object.handle);
    if (!value) continue;
    const doc::Handle handle{*value};
    doc::ObjectStore* store = nullptr;
    // Model space is asked first, so a handle found there never costs the build of the layout
    // index.
    if (drawing.model.contains(handle)) {
      store = &drawing.model;
    } else if (const auto position = layouts.find(handle)) {
      store = &drawing.layouts.items_mut()[*position].store;
    } else {
      continue;
    }
    std::unordered_set<std::string> names;
    // Must run before the offsets are filtered, since it fills the names they are checked against.
    // An object whose scales are all refused still reaches the update, with two empty lists.
    std::vector<doc::AnnoScale> scales = accepted_scales(object.scales, names);
    std::vector<doc::AnnoOffset> offsets = accepted_offsets(object.offsets, names);
    update_entity_for_annotation_scales(*store, handle, std::move(scales), std::move(offsets));
  }
}

void apply_viewports(doc::Drawing& drawing, const std::vector<AnnoViewport>& viewports) {
  SpaceStores spaces(drawing);
  for (const AnnoViewport& viewport : viewports) {
    const auto value = doc::parse_hex_handle(viewport.handle);
    if (!value) continue;
    const std::string_view scale = trim_unicode_space(viewport.scale);
    if (scale.empty() || utf8_length(scale) > kMaxAnnoScaleNameBytes) continue;
    const doc::Handle handle{*value};
    const doc::Entity* record = spaces.find(handle);
    if (record == nullptr || record->type() != doc::EntityType::Viewport) continue;
    (void)update_entity_for_annotation(spaces, handle, std::string(scale));
  }
}

}  // namespace

void apply_annotation_payload(doc::Drawing& drawing, AnnoPayload payload) {
  // Blank text, or text of 256 bytes and more, leaves the header variable as it was. Trimming
  // serves the test only: the value is stored with any surrounding spaces.
  if (payload.cannoscale && !is_blank(*payload.cannoscale) && payload.cannoscale->size() < 256) {
    drawing.header.set("CANNOSCALE", doc::HeaderValue::text(std::move(*payload.cannoscale)));
  }
  if (payload.annoallvisible) {
    // Any non-zero number is stored as 1, so 2 and -1 both become 1.
    drawing.header.set("ANNOALLVISIBLE", doc::HeaderValue::integer(*payload.annoallvisible != 0 ? 1 : 0));
  }
  apply_blocks(drawing, payload.blocks);
  apply_objects(drawing, payload.objects);
  apply_viewports(drawing, payload.viewports);
}

std::optional<doc::AnnoScale> read_scale_object(std::span<const dxf::DxfTag> tags) {
  const dxf::DxfTag* name = first_tag(tags, 300);
  const dxf::DxfTag* paper = first_tag(tags, 140);
  const dxf::DxfTag* drawing = first_tag(tags, 141);
  if (name == nullptr || paper == nullptr || drawing == nullptr) return std::nullopt;
  const double p = tag_number(*paper);
  const double d = tag_number(*drawing);
  if (!valid_units(p, d)) return std::nullopt;
  const std::string text = name->text();
  const std::string_view trimmed = trim_unicode_space(text);
  // The length is taken after trimming: 250 bytes of name followed by 50 spaces pass, 256 bytes of
  // name do not.
  if (trimmed.empty() || trimmed.size() > kMaxAnnoScaleNameBytes) return std::nullopt;
  return doc::AnnoScale{std::string(trimmed), p, d};
}

}  // namespace vorn::io
