// Loft round-trip records.
#include "support/loft_roundtrip.h"

#include <algorithm>

#include "support/dictionary_names.h"
#include "support/loft_options.h"
#include "support/private_dictionaries.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {


// The most curve bytes written to one 310 item; the reader accepts other chunk sizes as long as
// they add up to the declared length.
constexpr std::size_t kChunkSize = 127;
// The largest bit count the reader accepts for one curve: 2^26 bits, which is 8 MiB of bytes.
constexpr std::uint64_t kMaxCurveBits = std::uint64_t{1} << 26;

const LoftedSurfaceData* lofted(const CadEntity& entity) {
  const Surface* surface = entity.get_if<Surface>();
  // Null both for an entity that is no surface and for a surface holding another kind of data, so
  // callers need a single test.
  return surface ? std::get_if<LoftedSurfaceData>(&surface->data) : nullptr;
}

LoftedSurfaceData* lofted_mut(CadEntity* entity) {
  // Accepts null, so the result of entity_mut can be passed in without a check.
  Surface* surface = entity ? entity->get_if<Surface>() : nullptr;
  return surface ? std::get_if<LoftedSurfaceData>(&surface->data) : nullptr;
}

// This test and has_curves decide who wins: a stored record is read back only into a surface that
// holds nothing of that sort itself.
bool has_references(const LoftedSurfaceData& d) {
  return !d.cross_section_handles.empty() || !d.guide_handles.empty() || d.path_handle.has_value();
}

bool has_curves(const LoftedSurfaceData& d) { return !d.cross_sections.empty() || !d.guides.empty() || d.path.has_value(); }

const XRecord* dictionary_record(const CadDocument& document, std::uint64_t entity, const char* key) {
  return document.extension_record(entity, key);
}

// The surface's own extension dictionary (a copy when another record shares
// it), which the surface and the document's owner map then name.
Dictionary take_private_dictionary(CadDocument& document, std::uint64_t surface, DictionaryUseIndex& uses) {
  // The caller gets a value, so later edits to it reach the document only when
  // store_private_record inserts it.
  Dictionary dictionary =
      private_extension_dictionary(document, surface, document.extension_dictionary_handle(surface), &uses);
  CadEntity* entity = document.entity_mut(surface);
  if (entity != nullptr && entity->is<Surface>()) entity->common_mut().extension_dictionary = dictionary.common.handle;
  document.record_xdictionaries[surface] = dictionary.common.handle;
  return dictionary;
}

// The reference kind a handle entry's group code gives: 3 soft pointer, 4
// hard pointer, 1 soft owner, 2 hard owner; 0 for other codes.
std::uint8_t loft_reference_kind(std::int32_t code) {
  if (code >= 330 && code <= 339) return 3;
  if (code >= 340 && code <= 349) return 4;
  if (code >= 350 && code <= 359) return 1;
  if (code >= 360 && code <= 369) return 2;
  return 0;
}

// Writes the record of `key` into the dictionary: under the handle of the
// XRECORD the dictionary already owns for that key, else under a new one,
// listed once and as a hard-owned entry.
std::uint64_t place_record(CadDocument& document, Dictionary& dictionary, const char* key,
                           std::vector<DataItem> items) {
  const std::uint64_t self = dictionary.common.handle;
  std::uint64_t handle = 0;
  for (const DictionaryEntry& entry : dictionary.entries) {
    // Names match without regard to ASCII letter case, here and in the two erasures below.
    if (!vorn::equals_ignoring_ascii_case(entry.name, key)) continue;
    const XRecord* existing = document.objects.find_as<XRecord>(entry.handle);
    // An XRECORD with another owner is not reused, because overwriting it would change the data of
    // that owner. The search goes on, and a new handle is taken if no owned record turns up.
    if (existing != nullptr && existing->common.owner == self) {
      handle = entry.handle;
      break;
    }
  }
  if (handle == 0) handle = document.take_handle();
  XRecord record;
  record.common.handle = handle;
  record.common.owner = self;
  record.name = key;
  record.items = std::move(items);
  // Has to follow the assignment of the items, from which the references are built. This record
  // starts with no earlier kinds, so each kind comes from the group code.
  rebuild_xrecord_references(record);
  // Removes all entries of this name before one is added, so duplicates that differ only in letter
  // case collapse into a single entry.
  std::erase_if(dictionary.entries,
                [key](const DictionaryEntry& e) { return vorn::equals_ignoring_ascii_case(e.name, key); });
  std::erase_if(dictionary.hard_owned_names,
                [key](const std::string& name) { return vorn::equals_ignoring_ascii_case(name, key); });
  dictionary.entries.push_back({key, handle});
  dictionary.hard_owned_names.emplace_back(key);
  document.objects.insert(handle, std::move(record));
  return handle;
}

// Files the items under `key` in the surface's private dictionary (removes the
// entry when there are none), stores the dictionary, and tells the index of
// uses what was written.
void store_private_record(CadDocument& document, std::uint64_t surface, Dictionary dictionary, const char* key,
                          std::optional<std::vector<DataItem>> items, DictionaryUseIndex& uses) {
  // Stays empty when the entry is removed, so the index is then told of the surface and the
  // dictionary only.
  std::optional<std::uint64_t> placed;
  if (items) {
    placed = place_record(document, dictionary, key, std::move(*items));
  } else {
    remove_dictionary_entry(document, dictionary, key, &uses);
  }
  // Read before the dictionary is moved into the document on the next line.
  const std::uint64_t dictionary_handle = dictionary.common.handle;
  document.objects.insert(dictionary_handle, std::move(dictionary));
  // The index is given the document, so it is told only after the dictionary and the record are in
  // place there.
  uses.changed(document, surface);
  uses.changed(document, dictionary_handle);
  if (placed) uses.changed(document, *placed);
}

}  // namespace

std::optional<std::int32_t> loft_curve_type_code(const CadEntity& entity) {
  // This switch also decides which entities can be copied into a loft: clone_entity_by_handle
  // refuses a kind that has no code here, so a new case widens both.
  switch (entity.kind()) {
    case EntityKind::Point: return 27;
    case EntityKind::Line: return 19;
    case EntityKind::Arc: return 17;
    case EntityKind::Circle: return 18;
    case EntityKind::Ellipse: return 35;
    case EntityKind::Spline: return 36;
    case EntityKind::LwPolyline: return 77;
    case EntityKind::Region: return 37;
    case EntityKind::Ray: return 40;
    case EntityKind::XLine: return 41;
    default: return std::nullopt;
  }
}

std::optional<LoftCurve> clone_entity_by_handle(const CadDocument& document, std::uint64_t handle) {
  const CadEntity* entity = document.entity(handle);
  if (entity == nullptr || !loft_curve_type_code(*entity)) return std::nullopt;
  // The loft gets an entity object of its own, so the document can later change or drop the named
  // entity without touching the curve.
  return std::make_shared<const CadEntity>(*entity);
}

std::vector<DataItem> loft_references_items(const LoftReferences& r) {
  // The handles share code 330, so only the three counts and the order tell their roles. Cross
  // sections A and B, guide C and path D give 91 = 2, 92 = 1, 93 = 1, then A, B, C, D. The
  // surface's own handle is not written; the reader takes it from the entity that holds the
  // record.
  std::vector<DataItem> items;
  items.reserve(4 + r.cross_sections.size() + r.guides.size() + 1);
  items.push_back({90, std::int32_t{1}});
  items.push_back({91, static_cast<std::int32_t>(r.cross_sections.size())});
  items.push_back({92, static_cast<std::int32_t>(r.guides.size())});
  items.push_back({93, std::int32_t{r.path ? 1 : 0}});
  for (const std::uint64_t h : r.cross_sections) items.push_back({330, HandleValue{h}});
  for (const std::uint64_t h : r.guides) items.push_back({330, HandleValue{h}});
  if (r.path) items.push_back({330, HandleValue{*r.path}});
  return items;
}

std::optional<std::vector<DataItem>> loft_curves_items(const LoftCurves& curves, const LoftCurveCodec& codec) {
  std::vector<DataItem> items;
  // After the version, each curve is a run of 70 (role), 91 (type code), 92 (bit length) and its
  // 310 chunks. A curve of 300 bytes gives chunks of 127, 127 and 46.
  items.push_back({90, std::int32_t{1}});
  const auto add = [&](const LoftCurve& curve, std::int16_t role) {
    // A null curve or one the codec cannot encode fails the whole list: a reader could not tell
    // that a curve had been left out.
    if (!curve) return false;
    const std::optional<EncodedLoftCurve> encoded = codec.encode(*curve);
    if (!encoded) return false;
    items.push_back({70, role});
    items.push_back({91, encoded->type_code});
    items.push_back({92, static_cast<std::int32_t>(encoded->bit_length)});
    for (std::size_t at = 0; at < encoded->bytes.size(); at += kChunkSize) {
      const std::size_t n = std::min(kChunkSize, encoded->bytes.size() - at);
      items.push_back({310, std::vector<std::uint8_t>(encoded->bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                      encoded->bytes.begin() + static_cast<std::ptrdiff_t>(at + n))});
    }
    return true;
  };
  // Roles are 0 for a cross section, 1 for a guide and 2 for the path. Within a role the order of
  // the list is kept, as the reader appends curves in the order it meets them.
  for (const LoftCurve& c : curves.cross_sections) {
    if (!add(c, 0)) return std::nullopt;
  }
  for (const LoftCurve& c : curves.guides) {
    if (!add(c, 1)) return std::nullopt;
  }
  if (curves.path && !add(*curves.path, 2)) return std::nullopt;
  return items;
}

std::optional<LoftCurves> decode_loft_embedded_entities(const std::vector<DataItem>& items,
                                                        const LoftCurveCodec& codec) {
  // Unlike in loft_references_from_items, order matters here: the version has to be the first
  // item, and each curve has to open with 70, 91 and 92 in that sequence.
  if (items.empty() || items[0].code != 90 || data_item_integer(items[0]) != 1) return std::nullopt;
  LoftCurves curves;
  std::size_t i = 1;
  while (i < items.size()) {
    // The length test comes first, so a list that ends within a curve's three leading items is
    // refused without reading past its end.
    if (i + 3 > items.size() || items[i].code != 70 || items[i + 1].code != 91 || items[i + 2].code != 92) {
      return std::nullopt;
    }
    const auto role = data_item_integer(items[i]);
    const auto type_code = data_item_integer(items[i + 1]);
    const auto bits = data_item_integer(items[i + 2]);
    if (!role || !type_code || !bits || *bits < 1 || static_cast<std::uint64_t>(*bits) > kMaxCurveBits) {
      return std::nullopt;
    }
    // Rounded up to whole bytes: 12 bits need 2.
    const std::size_t expected = (static_cast<std::size_t>(*bits) + 7) / 8;
    i += 3;
    std::vector<std::uint8_t> bytes;
    while (i < items.size() && items[i].code == 310) {
      const auto* chunk = std::get_if<std::vector<std::uint8_t>>(&items[i].value);
      // Refuses the chunk that would pass the declared length before it is copied, so the buffer
      // stays within the limit on bits.
      if (chunk == nullptr || bytes.size() + chunk->size() > expected) return std::nullopt;
      bytes.insert(bytes.end(), chunk->begin(), chunk->end());
      ++i;
    }
    // Catches the opposite case, chunks that end too early.
    if (bytes.size() != expected) return std::nullopt;
    std::optional<CadEntity> curve =
        codec.decode(static_cast<std::int32_t>(*type_code), static_cast<std::uint64_t>(*bits), bytes);
    if (!curve) return std::nullopt;
    auto shared = std::make_shared<const CadEntity>(std::move(*curve));
    if (*role == 0) {
      curves.cross_sections.push_back(std::move(shared));
    } else if (*role == 1) {
      curves.guides.push_back(std::move(shared));
    } else if (*role == 2 && !curves.path) {
      curves.path = std::move(shared);
    } else {
      // An unknown role ends here, and so does a second path.
      return std::nullopt;
    }
  }
  // A list with only the version gives an empty set of curves, which counts as decoded and not as
  // a failure.
  return curves;
}

std::optional<LoftReferences> loft_references_from_items(const std::vector<DataItem>& items) {
  const auto first = [&items](std::int32_t code) -> std::optional<std::int64_t> {
    for (const DataItem& item : items) {
      // The first item with the code decides: if it holds no integer the result is empty, and
      // later items with that code are not tried.
      if (item.code == code) return data_item_integer(item);
    }
    return std::nullopt;
  };
  const auto version = first(90);
  const auto cross = first(91);
  const auto guides = first(92);
  const auto path = first(93);
  // An absent version compares unequal to 1, so it is refused here as well.
  if (version != 1 || !cross || !guides || !path || *cross < 0 || *guides < 0 || (*path != 0 && *path != 1)) {
    return std::nullopt;
  }
  std::vector<std::uint64_t> handles;
  for (const DataItem& item : items) {
    if (item.code == 330) {
      // A 330 item that holds no handle is left out of the count checked below.
      if (const auto* h = std::get_if<HandleValue>(&item.value)) handles.push_back(h->value);
    }
  }
  // The counts come from integers of at most 32 bits, so their sum fits in 64. The exact match
  // keeps the iterator arithmetic below inside the list.
  if (static_cast<std::int64_t>(handles.size()) != *cross + *guides + *path) return std::nullopt;
  LoftReferences r;
  // The slices follow the written order: with counts 2, 1 and 1, the handles A, B, C, D give
  // sections A and B, guide C and path D.
  r.cross_sections.assign(handles.begin(), handles.begin() + *cross);
  r.guides.assign(handles.begin() + *cross, handles.begin() + *cross + *guides);
  if (*path == 1) r.path = handles.back();
  return r;
}

std::optional<LoftReferences> loft_references_from_xrecord(const CadDocument& document, const CadEntity& entity) {
  const LoftedSurfaceData* d = lofted(entity);
  // Handles already on the surface take precedence over the stored record, which is then not read.
  if (d == nullptr || has_references(*d)) return std::nullopt;
  const std::uint64_t handle = entity.common().handle;
  const XRecord* record = dictionary_record(document, handle, kLoftReferencesKey);
  if (record == nullptr) return std::nullopt;
  std::optional<LoftReferences> references = loft_references_from_items(record->items);
  if (references) references->surface = handle;
  return references;
}

std::optional<std::pair<std::uint64_t, LoftCurves>> loft_curves_xrecord_filter(const CadDocument& document,
                                                                              const CadEntity& entity) {
  const LoftedSurfaceData* d = lofted(entity);
  if (d == nullptr) return std::nullopt;
  const std::uint64_t handle = entity.common().handle;
  const std::optional<std::uint64_t> dictionary = document.extension_dictionary_handle(handle);
  // A surface without curves still passes when its dictionary has the entry. Its empty set tells
  // build_loft_roundtrip_records that a record left from earlier may have to go.
  if (!has_curves(*d) && !dictionary_contains_name(document, dictionary, kLoftCurvesKey)) return std::nullopt;
  return std::make_pair(handle, LoftCurves{d->cross_sections, d->guides, d->path});
}

std::optional<std::pair<std::uint64_t, LoftCurves>> loft_curves_from_xrecord(const CadDocument& document,
                                                                            const CadEntity& entity,
                                                                            const LoftCurveCodec& codec) {
  const LoftedSurfaceData* d = lofted(entity);
  // Curves already on the surface take precedence, and the record is not decoded.
  if (d == nullptr || has_curves(*d)) return std::nullopt;
  const std::uint64_t handle = entity.common().handle;
  const std::optional<std::uint64_t> dictionary_handle = document.extension_dictionary_handle(handle);
  if (!dictionary_handle) return std::nullopt;
  const Dictionary* dictionary = document.objects.find_as<Dictionary>(*dictionary_handle);
  if (dictionary == nullptr) return std::nullopt;
  const std::optional<std::uint64_t> record_handle = lookup_handle_by_name(*dictionary, kLoftCurvesKey);
  const XRecord* record = record_handle ? document.objects.find_as<XRecord>(*record_handle) : nullptr;
  if (record == nullptr) return std::nullopt;
  std::optional<LoftCurves> curves = decode_loft_embedded_entities(record->items, codec);
  if (!curves) return std::nullopt;
  return std::make_pair(handle, std::move(*curves));
}

bool needs_loft_roundtrip_records(const CadDocument& document) {
  for (const SharedEntity& entity : document.entities) {
    if (!entity) continue;
    const LoftedSurfaceData* d = lofted(*entity);
    if (d == nullptr) continue;
    // A surface that holds nothing itself still counts when its dictionary has one of the two
    // entries, since the build may have to remove it.
    if (has_curves(*d) || has_references(*d)) return true;
    const std::optional<std::uint64_t> dictionary = document.extension_dictionary_handle(entity->common().handle);
    if (dictionary_contains_name(document, dictionary, kLoftCurvesKey) ||
        dictionary_contains_name(document, dictionary, kLoftReferencesKey)) {
      return true;
    }
  }
  return false;
}

// Works in two passes whose order matters. The first stores the handles and copies the entities
// they name into surfaces that lack curves; the second encodes the curves each surface then holds,
// those copies included. Run the other way round, the fresh copies would be missing from the curve
// records.
void build_loft_roundtrip_records(CadDocument& document, const LoftCurveCodec& codec, DictionaryUseIndex* given) {
  DictionaryUseIndex own;
  // An index passed in by the caller is kept up to date by the changes made here; without one, a
  // local index serves this call alone.
  DictionaryUseIndex& uses = given != nullptr ? *given : own;
  // Handles are gathered first, so neither pass iterates over the entity list while it modifies
  // the document.
  std::vector<std::uint64_t> surfaces;
  for (const SharedEntity& entity : document.entities) {
    if (entity && lofted(*entity) != nullptr) surfaces.push_back(entity->common().handle);
  }
  // References: the handles, and curve copies of the entities they name for
  // a surface that holds none.
  for (const std::uint64_t handle : surfaces) {
    const CadEntity* entity = document.entity(handle);
    if (entity == nullptr || lofted(*entity) == nullptr) continue;
    // Copied because it is read again after the surface has been opened for change below.
    const LoftedSurfaceData data = *lofted(*entity);
    const bool references = has_references(data);
    if (!references &&
        !dictionary_contains_name(document, document.extension_dictionary_handle(handle), kLoftReferencesKey)) {
      continue;
    }
    LoftCurves copies;
    bool all_cross = true;
    // These turn false as soon as one handle names a missing entity or a kind that cannot be
    // copied. With three sections of which one fails, none of the three copies is used, though the
    // three handles are still written.
    bool all_guides = true;
    std::optional<LoftCurve> path;
    if (references) {
      for (const std::uint64_t h : data.cross_section_handles) {
        auto c = clone_entity_by_handle(document, h);
        all_cross = all_cross && c.has_value();
        if (c) copies.cross_sections.push_back(std::move(*c));
      }
      for (const std::uint64_t h : data.guide_handles) {
        auto c = clone_entity_by_handle(document, h);
        all_guides = all_guides && c.has_value();
        if (c) copies.guides.push_back(std::move(*c));
      }
      // A path that cannot be copied stays empty, so the assignment below then changes nothing.
      if (data.path_handle) path = clone_entity_by_handle(document, *data.path_handle);
    }
    Dictionary dictionary = take_private_dictionary(document, handle, uses);
    if (LoftedSurfaceData* target = lofted_mut(document.entity_mut(handle)); target != nullptr && references) {
      // Sections, guides and path are filled separately, each only where the surface has none, so
      // curves it already holds are not overwritten.
      if (target->cross_sections.empty() && all_cross) target->cross_sections = copies.cross_sections;
      if (target->guides.empty() && all_guides) target->guides = copies.guides;
      if (!target->path) target->path = path;
    }
    // Left empty when the surface has no handles, which makes store_private_record remove the
    // outdated entry.
    std::optional<std::vector<DataItem>> items;
    if (references) {
      items = loft_references_items({handle, data.cross_section_handles, data.guide_handles, data.path_handle});
    }
    store_private_record(document, handle, std::move(dictionary), kLoftReferencesKey, std::move(items), uses);
  }
  // Curves: each surface's curve copies, encoded.
  for (const std::uint64_t handle : surfaces) {
    // Looked up again, because the first pass may have given this surface its curves.
    const CadEntity* entity = document.entity(handle);
    if (entity == nullptr) continue;
    const std::optional<std::pair<std::uint64_t, LoftCurves>> accepted = loft_curves_xrecord_filter(document, *entity);
    if (!accepted) continue;
    const LoftCurves& copies = accepted->second;
    // False only for a surface that passed the filter because of its dictionary entry alone.
    const bool curves_present = !copies.cross_sections.empty() || !copies.guides.empty() || copies.path.has_value();
    std::optional<std::vector<DataItem>> items;
    if (curves_present) {
      items = loft_curves_items(copies, codec);
      // Curves the codec cannot encode leave any stored record as it is.
      if (!items) continue;
    } else {
      // A stored record that does not decode holds curves this codec cannot
      // read; it is kept and written back unchanged instead of being lost.
      const XRecord* record = dictionary_record(document, handle, kLoftCurvesKey);
      if (record != nullptr && !decode_loft_embedded_entities(record->items, codec)) continue;
    }
    // With no items this removes the entry. That happens when the surface has no curves and its
    // stored record decoded, or when no record was found under the key.
    store_private_record(document, handle, take_private_dictionary(document, handle, uses), kLoftCurvesKey,
                         std::move(items), uses);
  }
}

void restore_loft_roundtrip_records(CadDocument& document, const LoftCurveCodec& codec) {
  // Results are collected first and applied after the loop, so the document is not changed while
  // its entity list is being walked. Only surfaces without data of their own get into these lists.
  std::vector<std::pair<std::uint64_t, LoftReferences>> references;
  std::vector<std::pair<std::uint64_t, LoftCurves>> curves;
  for (const SharedEntity& entity : document.entities) {
    if (!entity) continue;
    if (auto r = loft_references_from_xrecord(document, *entity)) references.emplace_back(r->surface, std::move(*r));
    if (auto c = loft_curves_from_xrecord(document, *entity, codec)) curves.push_back(std::move(*c));
  }
  for (auto& [handle, r] : references) {
    // The surface is fetched anew for change; a handle that no longer leads to a lofted surface is
    // skipped.
    if (LoftedSurfaceData* d = lofted_mut(document.entity_mut(handle))) {
      d->cross_section_handles = std::move(r.cross_sections);
      d->guide_handles = std::move(r.guides);
      d->path_handle = r.path;
    }
  }
  for (auto& [handle, c] : curves) {
    if (LoftedSurfaceData* d = lofted_mut(document.entity_mut(handle))) {
      d->cross_sections = std::move(c.cross_sections);
      d->guides = std::move(c.guides);
      d->path = std::move(c.path);
    }
  }
}

void rebuild_xrecord_references(XRecord& record) {
  // The old kinds have to be taken out before the lists are cleared, as they are consulted again
  // below.
  const std::vector<std::uint8_t> previous = std::move(record.reference_kinds);
  record.modified = true;
  record.references.clear();
  record.reference_kinds.clear();
  for (const DataItem& item : record.items) {
    const auto* h = std::get_if<HandleValue>(&item.value);
    const std::uint8_t kind = loft_reference_kind(item.code);
    // Skipped items add to neither list, so references and reference_kinds stay equal in length
    // and match by position.
    if (h == nullptr || kind == 0) continue;
    const std::size_t position = record.references.size();
    record.references.push_back(h->value);
    // A nonzero kind recorded earlier at the same position wins over the group code: an old 4
    // stays 4 even if the item's code is 330, which alone would give 3. Positions count
    // references, not items, so a reference added in the middle takes over the kind of the one
    // that stood there.
    record.reference_kinds.push_back(position < previous.size() && previous[position] != 0 ? previous[position] : kind);
  }
}

std::vector<std::uint64_t> xrecord_referenced_handles(const XRecord& record) {
  // Both sources are needed: a handle item whose code gives no reference kind is absent from the
  // references, and so is found only among the items.
  std::vector<std::uint64_t> handles = record.references;
  for (const DataItem& item : record.items) {
    if (const auto* h = std::get_if<HandleValue>(&item.value)) handles.push_back(h->value);
  }
  // Sorting brings equal handles together, which std::unique needs to drop them: 7, 3, 7 becomes
  // 3, 7.
  std::sort(handles.begin(), handles.end());
  handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
  return handles;
}

}  // namespace kestrand
