// Linking after a DXF read: handles for records and objects, repair of handle
// collisions by precedence, rewriting of references to renumbered objects,
// owners and space markers of entities, and the name links (image paths,
// colour books, XRECORD names).
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/dollar_name.h"
#include "document/builder_helpers.h"
#include "document/cad_document.h"
#include "objects/handle_remap.h"
#include "tables/name_key.h"
#include "vorn/base/text.h"
#include "vorn/base/verify.h"

namespace kestrand {

namespace {

// ---------------------------------------------------------------------------
// Handle allocation of the linking
// ---------------------------------------------------------------------------

// Handles the linking gives out when the seed stands at the top of the handle
// space: the lowest handles nothing uses, so no handle wraps to 0 or repeats.
class HandleSource {
 public:
  explicit HandleSource(CadDocument& document) : m_document(document) {}

  // Rule A: the larger of $HANDSEED and the seed; both become one more.
  uint64_t take_a() {
    uint64_t handle = std::max(m_document.header.handseed, m_document.next_handle);
    if (handle == UINT64_MAX || handle == 0) return take_free(handle);
    m_document.next_handle = handle + 1;
    m_document.header.handseed = handle + 1;
    return handle;
  }
  // Rule B: the seed; it becomes one more; $HANDSEED waits for the end.
  uint64_t take_b() {
    uint64_t handle = m_document.next_handle;
    if (handle == UINT64_MAX || handle == 0) return take_free(handle);
    m_document.next_handle = handle + 1;
    return handle;
  }
  // Registers handles that the caller puts into use, for the free search.
  void mark_used(uint64_t handle) {
    if (m_built) m_used.insert(handle);
  }

 private:
  uint64_t take_free(uint64_t top) {
    if (!m_built) build();
    // The top handle itself may still be free.
    if (top == UINT64_MAX && m_used.count(top) == 0) {
      m_used.insert(top);
      return top;
    }
    while (m_cursor != 0 && m_used.count(m_cursor) != 0) ++m_cursor;
    VORN_VERIFY(m_cursor != 0);
    m_used.insert(m_cursor);
    return m_cursor;
  }
  void build() {
    m_built = true;
    auto use = [this](uint64_t h) {
      if (h != 0) m_used.insert(h);
    };
    auto use_table = [&use](const auto& table) {
      use(table.handle);
      for (const auto& entry : table) use(entry.second.handle);
    };
    CadDocument& d = m_document;
    use_table(d.layers);
    use_table(d.line_types);
    use_table(d.text_styles);
    use_table(d.dim_styles);
    use_table(d.app_ids);
    use_table(d.views);
    use_table(d.vports);
    use_table(d.ucss);
    use_table(d.vx_table);
    use_table(d.block_records);
    for (const auto& entry : d.block_records) {
      use(entry.second.block_entity);
      use(entry.second.end_block_entity);
      for (uint64_t h : entry.second.entity_handles) use(h);
    }
    for (const SharedEntity& entity : d.entities) use(entity->common().handle);
    for (const auto& [key, object] : d.objects) {
      use(key);
      use(object.handle());
    }
  }

  CadDocument& m_document;
  std::unordered_set<uint64_t> m_used;
  uint64_t m_cursor = 1;
  bool m_built = false;
};

// Calls f(table name, table) for the ten tables in the given order.
template <typename F>
void for_each_table_in_link_order(CadDocument& d, F&& f) {
  f("layers", d.layers);
  f("line_types", d.line_types);
  f("text_styles", d.text_styles);
  f("dim_styles", d.dim_styles);
  f("app_ids", d.app_ids);
  f("views", d.views);
  f("vports", d.vports);
  f("ucss", d.ucss);
  f("vx_table", d.vx_table);
  f("block_records", d.block_records);
}

// ---------------------------------------------------------------------------
// Steps 2 to 5
// ---------------------------------------------------------------------------

void give_record_handles(CadDocument& d, HandleSource& source) {
  // Each pair is resolved by name after its handle is taken, as the records
  // sharing a name are reachable by that name only once.
  struct Pending {
    int table;
    std::string name;
  };
  std::vector<Pending> pending;
  int index = 0;
  for_each_table_in_link_order(d, [&](const char*, auto& table) {
    for (const auto& entry : table) {
      if (entry.second.handle == 0) pending.push_back({index, entry.second.name});
    }
    ++index;
  });
  for (const Pending& p : pending) {
    uint64_t handle = source.take_a();
    int current = 0;
    for_each_table_in_link_order(d, [&](const char*, auto& table) {
      if (current++ != p.table) return;
      if (auto* record = table.get_mut(p.name)) record->handle = handle;
    });
  }
}

void key_objects_by_own_handle(CadDocument& d, HandleSource& source) {
  if (d.objects.contains(0)) {
    uint64_t handle = source.take_a();
    CadObject object = std::move(*d.objects.remove(0));
    object.set_handle(handle);
    if (auto displaced = d.objects.insert(handle, std::move(object))) {
      // The seed lies past every key, so this does not happen; should it, the
      // displaced object is renumbered instead of being dropped and lost.
      uint64_t moved = source.take_a();
      displaced->set_handle(moved);
      d.objects.insert(moved, std::move(*displaced));
    }
  }
  for (uint64_t key : d.objects.sorted_keys()) {
    const CadObject* object = d.objects.find(key);
    if (key != 0 && object->handle() == 0) d.objects.find_mut(key)->set_handle(key);
  }
}

void put_acad_first(CadDocument& d) {
  const auto& entries = d.app_ids.entries();
  if (!entries.empty() && vorn::equals_ignoring_ascii_case(entries.front().second.name, "ACAD")) return;
  if (!d.app_ids.contains("ACAD")) return;
  AppIdRecord acad = *d.app_ids.get("ACAD");
  d.app_ids.remove_key(name_key("ACAD"));
  auto rest = d.app_ids.take_entries();
  d.app_ids.insert(std::move(acad));
  // A record that shared its name with another (kept under a suffixed key)
  // would replace that one on insert; it is filed under a suffix again.
  for (auto& entry : rest) {
    if (d.app_ids.contains(entry.second.name)) {
      d.app_ids.add_disambiguated(std::move(entry.second));
    } else {
      d.app_ids.insert(std::move(entry.second));
    }
  }
}

// ---------------------------------------------------------------------------
// Steps 6 to 11: collisions
// ---------------------------------------------------------------------------

bool is_block_or_end(const CadEntity& entity) {
  return entity.kind() == EntityKind::Block || entity.kind() == EntityKind::BlockEnd;
}

struct BlockFixUp {
  uint64_t old_handle;
  uint64_t new_handle;
  uint64_t block_record;
  bool block;  // BLOCK, else ENDBLK
};

template <typename T>
void move_entry(std::unordered_map<uint64_t, T>& table, uint64_t from, uint64_t to,
                const std::function<void(T&)>& rewrite) {
  auto it = table.find(from);
  if (it == table.end()) return;
  T value = std::move(it->second);
  table.erase(it);
  if (rewrite) rewrite(value);
  table.insert_or_assign(to, std::move(value));
}

void remap_out_of_line_handle(const HandleMap& map, OutOfLineOptional<uint64_t>& handle) {
  if (handle) remap_handle(map, *handle);
}

void remap_common_references(const HandleMap& map, CadEntityCommon& common) {
  remap_out_of_line_handle(map, common.extension_dictionary);
  // References to objects beyond the color book and extension dictionary
  // follow too, so none keeps an old number. Reactors stay as read: one may
  // name an entity as well as an object, so the entity that kept the number
  // can be the one it meant.
  if (CommonExtras* extras = common.extras_if_set()) {
    remap_handle(map, extras->color_handle);
    remap_handle(map, extras->material_handle);
    remap_handle(map, extras->plot_style_handle);
    remap_handle(map, extras->full_visual_style);
    remap_handle(map, extras->face_visual_style);
    remap_handle(map, extras->edge_visual_style);
  }
}

// Every object reference an entity holds follows, not only those of the
// INSERT, IMAGE, underlay, SECTIONLINE, DRAWINGVIEW and extended kinds: a
// reference left at the old number would name the record that kept it.
void remap_entity(const HandleMap& map, CadEntity& entity) {
  remap_common_references(map, entity.common_mut());
  if (auto* insert = entity.get_if<Insert>()) {
    remap_out_of_line_handle(map, insert->view_rep_handle);
    for (Attrib& attribute : insert->attributes) remap_common_references(map, attribute.common);
  } else if (auto* image = entity.get_if<RasterImage>()) {
    remap_handle(map, image->image_def_handle);
    remap_handle(map, image->image_def_reactor_handle);
  } else if (auto* wipeout = entity.get_if<Wipeout>()) {
    remap_handle(map, wipeout->image_def_handle);
    remap_handle(map, wipeout->image_def_reactor_handle);
  } else if (auto* underlay = entity.get_if<Underlay>()) {
    remap_handle(map, underlay->definition_handle);
  } else if (auto* section = entity.get_if<SectionLine>()) {
    remap_handle(map, section->style_handle);
    remap_handle(map, section->view_handle);
  } else if (auto* view = entity.get_if<DrawingView>()) {
    remap_handle(map, view->handle_330);
    remap_handle(map, view->handle_340);
  } else if (auto* solid = entity.get_if<Solid3D>()) {
    remap_handle(map, solid->history_handle);
  } else if (auto* region = entity.get_if<Region>()) {
    remap_handle(map, region->history_handle);
  } else if (auto* body = entity.get_if<Body>()) {
    remap_handle(map, body->history_handle);
  } else if (auto* surface = entity.get_if<Surface>()) {
    remap_handle(map, surface->history_handle);
  } else if (auto* leader = entity.get_if<MultiLeader>()) {
    remap_handle(map, leader->style_handle);
  } else if (auto* viewport = entity.get_if<Viewport>()) {
    remap_handle(map, viewport->visual_style_handle);
    remap_handle(map, viewport->background_handle);
    remap_handle(map, viewport->sun_handle);
    remap_handle(map, viewport->shade_plot_handle);
  } else if (auto* extended = entity.get_if<ExtendedEntity>()) {
    if (auto* proxy = std::get_if<ExtendedProxyEntity>(&extended->payload)) {
      for (ProxyObjectReference& reference : proxy->references) remap_handle(map, reference.handle);
    } else if (auto* named = std::get_if<ExtendedNamed>(&extended->payload)) {
      for (ProxyObjectReference& reference : named->references) remap_handle(map, reference.handle);
      // The kept group values of a custom record name objects by handle too.
      for (CustomRecordValue& kept : named->values) {
        if (auto* handle = std::get_if<HandleValue>(&kept.value)) remap_handle(map, handle->value);
      }
    }
  }
}

// Handles gathered in bulk, then queried: a sorted vector, 8 bytes a handle
// and one allocation, where a node-based set costs a node each. A run of
// consecutive handles added in a row (the entities of a section, mostly) is
// kept as one range of 16 bytes instead.
class SortedHandles {
 public:
  void reserve(size_t count) { m_handles.reserve(count); }
  void add(uint64_t handle) {
    if (m_run_open && handle == m_run.last + 1 && handle != 0) {
      m_run.last = handle;
      return;
    }
    close_run();
    m_run = {handle, handle};
    m_run_open = true;
  }
  void seal() {
    close_run();
    sort_runs();
    m_handles.erase(std::unique(m_handles.begin(), m_handles.end()), m_handles.end());
    std::sort(m_ranges.begin(), m_ranges.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
    // Ranges that overlap or touch are merged, so that they stay ordered by
    // their last handle too.
    std::vector<Range> merged;
    for (const Range& range : m_ranges) {
      if (!merged.empty() && (merged.back().last == UINT64_MAX || range.first <= merged.back().last + 1)) {
        merged.back().last = std::max(merged.back().last, range.last);
      } else {
        merged.push_back(range);
      }
    }
    m_ranges = std::move(merged);
  }
  // Takes a list already in ascending order.
  void assign_sorted(std::vector<uint64_t> handles) { m_handles = std::move(handles); }
  bool contains(uint64_t handle) const {
    if (std::binary_search(m_handles.begin(), m_handles.end(), handle)) return true;
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), handle,
                                        [](uint64_t value, const Range& range) { return value < range.first; });
    return after != m_ranges.begin() && handle <= std::prev(after)->last;
  }
  bool empty() const { return m_handles.empty() && m_ranges.empty() && !m_run_open; }

 private:
  struct Range {
    uint64_t first;
    uint64_t last;
  };

  void close_run() {
    if (!m_run_open) return;
    if (m_run.last == m_run.first) {
      m_handles.push_back(m_run.first);
    } else {
      m_ranges.push_back(m_run);
    }
    m_run_open = false;
  }

  // A drawing's handles come in a few ascending runs (the records, the block
  // contents, the entities section): those runs are merged, which is linear
  // for one run; many runs are sorted outright.
  void sort_runs() {
    constexpr size_t kMaxRuns = 64;
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < m_handles.size() && starts.size() <= kMaxRuns; ++i) {
      if (m_handles[i] < m_handles[i - 1]) starts.push_back(i);
    }
    if (starts.size() > kMaxRuns) {
      std::sort(m_handles.begin(), m_handles.end());
      return;
    }
    starts.push_back(m_handles.size());
    while (starts.size() > 2) {
      std::vector<size_t> merged;
      for (size_t k = 0; k + 1 < starts.size(); k += 2) {
        merged.push_back(starts[k]);
        if (k + 2 < starts.size()) {
          std::inplace_merge(m_handles.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                             m_handles.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]),
                             m_handles.begin() + static_cast<std::ptrdiff_t>(starts[k + 2]));
        }
      }
      merged.push_back(m_handles.size());
      starts = std::move(merged);
    }
  }

  std::vector<uint64_t> m_handles;
  std::vector<Range> m_ranges;
  Range m_run{0, 0};
  bool m_run_open = false;
};

// The used set of the collision repair: the record set, the object keys and
// the few table and block handles added later.
class UsedHandles {
 public:
  UsedHandles(const SortedHandles& records, const SortedHandles& object_keys)
      : m_records(records), m_object_keys(object_keys) {}
  bool contains(uint64_t handle) const {
    return m_records.contains(handle) || m_object_keys.contains(handle) || m_added.count(handle) != 0;
  }
  bool empty() const { return m_records.empty() && m_object_keys.empty() && m_added.empty(); }
  void insert(uint64_t handle) {
    if (!m_records.contains(handle) && !m_object_keys.contains(handle)) m_added.insert(handle);
  }

 private:
  const SortedHandles& m_records;
  const SortedHandles& m_object_keys;
  std::unordered_set<uint64_t> m_added;
};

void repair_collisions(CadDocument& d, HandleSource& source) {
  // Step 6: handles in use.
  SortedHandles records;
  // Room for every record at once: a list grown past its room would hold
  // both its old and its new block while the document is at its largest.
  // The room that runs of consecutive handles leave unused is never touched.
  records.reserve(d.entities.size() + d.layers.size() + d.line_types.size() + d.text_styles.size() +
                  d.vports.size() + d.views.size() + d.ucss.size() + d.app_ids.size() + d.dim_styles.size() +
                  d.vx_table.size() + d.block_records.size());
  auto use_records = [&records](const auto& table) {
    for (const auto& entry : table) {
      if (entry.second.handle != 0) records.add(entry.second.handle);
    }
  };
  use_records(d.layers);
  use_records(d.line_types);
  use_records(d.text_styles);
  use_records(d.vports);
  use_records(d.views);
  use_records(d.ucss);
  use_records(d.app_ids);
  use_records(d.dim_styles);
  use_records(d.vx_table);
  use_records(d.block_records);
  for (const SharedEntity& entity : d.entities) {
    uint64_t h = entity->common().handle;
    if (h != 0 && !is_block_or_end(*entity)) records.add(h);
  }
  records.seal();
  SortedHandles object_keys;
  {
    std::vector<uint64_t> keys = d.objects.sorted_keys();
    keys.erase(std::remove(keys.begin(), keys.end(), uint64_t{0}), keys.end());
    object_keys.assign_sorted(std::move(keys));
  }
  UsedHandles used(records, object_keys);

  // Step 7: table handles.
  HeaderVariables& h = d.header;
  auto renumber_table = [&](auto& table, uint64_t& control) {
    if (!used.empty() && used.contains(table.handle)) {
      table.handle = source.take_b();
      control = table.handle;
    }
  };
  renumber_table(d.vports, h.vport_control_handle);
  renumber_table(d.line_types, h.linetype_control_handle);
  renumber_table(d.layers, h.layer_control_handle);
  renumber_table(d.text_styles, h.style_control_handle);
  renumber_table(d.views, h.view_control_handle);
  renumber_table(d.ucss, h.ucs_control_handle);
  renumber_table(d.app_ids, h.appid_control_handle);
  renumber_table(d.dim_styles, h.dimstyle_control_handle);
  renumber_table(d.block_records, h.block_control_handle);
  renumber_table(d.vx_table, h.vx_control_handle);
  for (uint64_t table_handle : {d.vports.handle, d.line_types.handle, d.layers.handle, d.text_styles.handle,
                                d.views.handle, d.ucss.handle, d.app_ids.handle, d.dim_styles.handle,
                                d.block_records.handle, d.vx_table.handle}) {
    if (table_handle != 0) used.insert(table_handle);
  }

  // Step 8: BLOCK and ENDBLK handles of the block records.
  std::vector<BlockFixUp> fix_ups;
  for (size_t i = 0; i < d.block_records.size(); ++i) {
    BlockRecord& record = d.block_records.record_keeping_keys(i);
    for (bool block : {true, false}) {
      uint64_t& handle = block ? record.block_entity : record.end_block_entity;
      if (handle == 0 || (!used.empty() && used.contains(handle))) {
        uint64_t old_handle = handle;
        handle = source.take_b();
        fix_ups.push_back({old_handle, handle, record.handle, block});
      }
      used.insert(handle);
    }
  }

  // Step 9: the BLOCK and ENDBLK entities follow their records. Only the
  // handles of the fix-ups are looked up, so only the entities carrying one
  // are listed (a fix-up from a missing handle changes no entity).
  std::unordered_set<uint64_t> fix_up_handles;
  for (const BlockFixUp& fix : fix_ups) {
    if (fix.old_handle == 0) continue;
    fix_up_handles.insert(fix.old_handle);
    fix_up_handles.insert(fix.new_handle);
  }
  if (!fix_up_handles.empty()) {
    // First entity of each kind per handle, found without a scan per fix-up:
    // each list is taken from its front through a cursor, and the positions
    // per handle are kept ordered in a set, so records that share one handle
    // cost a step each instead of a shift and a scan of a list of them all.
    struct Queue {
      std::vector<size_t> positions;
      size_t next = 0;
    };
    std::unordered_map<uint64_t, Queue> blocks;
    std::unordered_map<uint64_t, Queue> ends;
    std::unordered_map<uint64_t, std::set<size_t>> by_handle;
    for (size_t i = 0; i < d.entities.size(); ++i) {
      const CadEntity& entity = *d.entities[i];
      uint64_t handle = entity.common().handle;
      if (fix_up_handles.count(handle) == 0) continue;
      std::set<size_t>& positions = by_handle[handle];
      positions.insert(positions.end(), i);
      if (entity.kind() == EntityKind::Block) blocks[handle].positions.push_back(i);
      if (entity.kind() == EntityKind::BlockEnd) ends[handle].positions.push_back(i);
    }
    for (const BlockFixUp& fix : fix_ups) {
      if (fix.old_handle == 0) continue;
      auto& candidates = fix.block ? blocks : ends;
      auto found = candidates.find(fix.old_handle);
      if (found == candidates.end() || found->second.next == found->second.positions.size()) continue;
      size_t position = found->second.positions[found->second.next++];
      CadEntity& entity = make_entity_unique(d.entities[position]);
      entity.as_entity_trait().set_handle(fix.new_handle);
      entity.common_mut().owner_handle = fix.block_record;
      by_handle[fix.old_handle].erase(position);
      by_handle[fix.new_handle].insert(position);
      d.entity_index.erase(fix.old_handle);
      if (!by_handle[fix.old_handle].empty()) d.entity_index[fix.old_handle] = *by_handle[fix.old_handle].begin();
      d.entity_index[fix.new_handle] = position;
    }
  }

  // Step 10: objects yield to records and entities.
  std::vector<std::pair<uint64_t, uint64_t>> renumbering;
  if (!records.empty()) {
    for (uint64_t key : d.objects.sorted_keys()) {
      if (records.contains(key)) renumbering.emplace_back(key, source.take_b());
    }
  }
  for (const auto& [old_handle, new_handle] : renumbering) {
    CadObject object = std::move(*d.objects.remove(old_handle));
    object.set_handle(new_handle);
    d.objects.insert(new_handle, std::move(object));
  }
  if (renumbering.empty()) return;

  // Step 11: references follow the renumbered objects.
  HandleMap map;
  map.reserve(renumbering.size());
  for (const auto& [old_handle, new_handle] : renumbering) map.emplace(old_handle, new_handle);

  d.objects.for_each_mut([&map](uint64_t, CadObject& object) { remap_object_handles(object, map); });

  for (const auto& [old_handle, new_handle] : renumbering) {
    move_entry<VisibilityParameterRecord>(d.object_side_table, old_handle, new_handle,
                                          [&map](VisibilityParameterRecord& r) { remap_handles(r, map); });
    auto remap_one = [&map](uint64_t& value) { remap_handle(map, value); };
    move_entry<uint64_t>(d.record_xdictionaries, old_handle, new_handle, remap_one);
    move_entry<ExtendedData>(d.record_xdata, old_handle, new_handle, {});
    move_entry<std::vector<uint64_t>>(d.record_reactors, old_handle, new_handle,
                                      [&map](std::vector<uint64_t>& list) { remap_handles(map, list); });
    // The read-side tables of a DWG read follow their objects too.
    move_entry<uint64_t>(d.handle_links_a, old_handle, new_handle, remap_one);
    move_entry<uint64_t>(d.handle_links_b, old_handle, new_handle, remap_one);
    move_entry<FieldSummary>(d.handle_lists, old_handle, new_handle, [&map](FieldSummary& r) {
      remap_handles(map, r.object_handles);
      remap_handle(map, r.handle);
      remap_handle(map, r.owner);
    });
    move_entry<LinetypeStyleComponentEntry>(d.linetype_style_components, old_handle, new_handle,
                                            [&map](LinetypeStyleComponentEntry& r) {
                                              remap_handle(map, r.value);
                                              remap_handle(map, r.handle);
                                            });
    move_entry<LinetypeStyleHandleList>(d.linetype_style_handle_lists, old_handle, new_handle,
                                        [&map](LinetypeStyleHandleList& r) {
                                          remap_handles(map, r.handles);
                                          remap_handle(map, r.handle);
                                        });
    move_entry<std::vector<uint64_t>>(d.view_rep_handle_lists, old_handle, new_handle,
                                      [&map](std::vector<uint64_t>& list) { remap_handles(map, list); });
    move_entry<RawRecordEntry>(d.raw_records, old_handle, new_handle, {});
    if (d.objects_with_ds_data.erase(old_handle) != 0) d.objects_with_ds_data.insert(new_handle);
    if (std::optional<CadObject> copy = d.raw_record_objects.remove(old_handle)) {
      copy->set_handle(new_handle);
      d.raw_record_objects.insert(new_handle, std::move(*copy));
    }
  }
  for (auto& [key, record] : d.object_side_table) remap_handles(record, map);
  for (auto& [key, value] : d.record_xdictionaries) remap_handle(map, value);
  for (auto& [key, list] : d.record_reactors) remap_handles(map, list);
  for (auto& [key, value] : d.handle_links_a) remap_handle(map, value);
  for (auto& [key, value] : d.handle_links_b) remap_handle(map, value);
  for (auto& [key, record] : d.handle_lists) {
    remap_handles(map, record.object_handles);
    remap_handle(map, record.owner);
  }
  for (auto& [key, record] : d.linetype_style_components) remap_handle(map, record.value);
  for (auto& [key, record] : d.linetype_style_handle_lists) remap_handles(map, record.handles);
  for (auto& [key, list] : d.view_rep_handle_lists) remap_handles(map, list);
  remap_handles(map, d.section_definition_owners);

  remap_handle(map, h.named_objects_dictionary_handle);
  for (uint64_t* handle : {&h.group_dictionary_handle, &h.mlinestyle_dictionary_handle, &h.layouts_dictionary_handle,
                           &h.plotsettings_dictionary_handle, &h.plotstyles_dictionary_handle, &h.materials_dictionary_handle,
                           &h.colors_dictionary_handle, &h.visualstyle_dictionary_handle, &h.cmlstyle_handle}) {
    remap_handle(map, *handle);
  }

  for (size_t i = 0; i < d.block_records.size(); ++i) remap_handle(map, d.block_records.record_keeping_keys(i).layout);
  for (size_t i = 0; i < d.views.size(); ++i) {
    ViewRecord& view = d.views.record_keeping_keys(i);
    remap_handle(map, view.background_handle);
    remap_handle(map, view.live_section_handle);
    remap_handle(map, view.visual_style_handle);
    remap_handle(map, view.sun_handle);
  }
  for (size_t i = 0; i < d.vports.size(); ++i) {
    VPortRecord& vport = d.vports.record_keeping_keys(i);
    remap_handle(map, vport.background_handle);
    remap_handle(map, vport.visual_style_handle);
    remap_handle(map, vport.sun_handle);
  }
  // Layer plot styles and materials are objects too.
  for (size_t i = 0; i < d.layers.size(); ++i) {
    LayerRecord& layer = d.layers.record_keeping_keys(i);
    remap_handle(map, layer.plot_style_handle);
    remap_handle(map, layer.material_handle);
  }
  for (SharedEntity& slot : d.entities) remap_entity(map, make_entity_unique(slot));
}

// ---------------------------------------------------------------------------
// Steps 12 to 16: owners, space markers and names
// ---------------------------------------------------------------------------

bool is_paper_space_name(const std::string& name) {
  constexpr std::string_view prefix = "*PAPER_SPACE";
  if (name.size() < prefix.size() ||
      !vorn::equals_ignoring_ascii_case(std::string_view(name).substr(0, prefix.size()), prefix)) {
    return false;
  }
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

bool some_entity_lacks_owner(const CadDocument& d) {
  for (const SharedEntity& entity : d.entities) {
    if (entity->common().owner_handle == 0) return true;
  }
  return false;
}

void link_owners(CadDocument& d) {
  // Step 12. It only gives owners to entities without one; entities added
  // to a document with a model space always have one, so the lookup of every
  // listed handle is spared when none lacks it.
  if (some_entity_lacks_owner(d)) {
    for (const auto& entry : d.block_records) {
      const BlockRecord& record = entry.second;
      for (uint64_t handle : record.entity_handles) {
        auto it = d.entity_index.find(handle);
        if (it == d.entity_index.end()) continue;
        VORN_VERIFY(it->second < d.entities.size());
        CadEntity& entity = make_entity_unique(d.entities[it->second]);
        if (entity.common().owner_handle == 0) entity.common_mut().owner_handle = record.handle;
      }
    }
  }
  // Step 13.
  std::unordered_set<uint64_t> paper;
  for (const auto& entry : d.block_records) {
    if (is_paper_space_name(entry.second.name)) paper.insert(entry.second.handle);
  }
  const uint64_t model_space = d.header.model_space_block_handle;
  const uint64_t paper_space = d.header.paper_space_block_handle;
  for (SharedEntity& slot : d.entities) {
    CadEntityCommon& common = make_entity_unique(slot).common_mut();
    if (common.owner_handle == 0) {
      bool marked_paper = common.entity_mode.has_value() && *common.entity_mode == 1;
      common.owner_handle = marked_paper ? paper_space : model_space;
    }
    if (common.owner_handle == model_space) {
      common.entity_mode = 2;
    } else if (paper.count(common.owner_handle) != 0) {
      common.entity_mode = 1;
    } else {
      common.entity_mode = 0;
    }
  }
}

void link_image_paths(CadDocument& d) {
  std::unordered_map<uint64_t, std::string> names;
  collect_image_definition_file_names(d.objects, names);
  if (names.empty()) return;
  for (SharedEntity& slot : d.entities) {
    const auto* image = slot->get_if<RasterImage>();
    if (image == nullptr || !image->file_path.empty() || !image->image_def_handle) continue;
    auto it = names.find(*image->image_def_handle);
    if (it == names.end()) continue;
    make_entity_unique(slot).get_if<RasterImage>()->file_path = it->second;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Colour books and XRECORD names
// ---------------------------------------------------------------------------

namespace {

// The comparison key of a colour-book entry's names: both ASCII-folded, the book's
// length first so that no two pairs of names share a key.
std::string color_book_name_key(std::string_view book, std::string_view color) {
  std::string key = std::to_string(book.size());
  key += ':';
  key += vorn::ascii_lowercase(book);
  key += vorn::ascii_lowercase(color);
  return key;
}

// The colour-book entries looked up by key and by folded names, each to the first
// entry in list order: a scan of every entry per entity made linking quadratic in
// drawings with many DBCOLOR objects.
struct ColorBookIndex {
  explicit ColorBookIndex(const std::vector<ColorBookEntry>& entries) {
    by_key.reserve(entries.size());
    by_name.reserve(entries.size());
    for (const ColorBookEntry& entry : entries) {
      by_key.try_emplace(entry.key, &entry);
      by_name.try_emplace(color_book_name_key(entry.book_name, entry.color_name), &entry);
    }
  }
  std::unordered_map<uint64_t, const ColorBookEntry*> by_key;
  std::unordered_map<std::string, const ColorBookEntry*> by_name;
};

void resolve_with_index(const ColorBookIndex& index, CadEntityCommon& common) {
  const ColorBookEntry* found = nullptr;
  if (common.color_handle()) {
    if (auto it = index.by_key.find(*common.color_handle()); it != index.by_key.end()) found = it->second;
  }
  if (found == nullptr) {
    if (!common.color_name()) return;
    auto [book, color] = split_dollar_name(*common.color_name());
    if (!book || !color) return;
    auto it = index.by_name.find(color_book_name_key(*book, *color));
    if (it == index.by_name.end()) return;
    found = it->second;
  }
  common.set_color_handle(found->key);
  common.color = found->color;
  common.set_color_name(join_dollar_name(found->book_name, found->color_name));
}

}  // namespace

void resolve_named_reference(const std::vector<ColorBookEntry>& entries, CadEntityCommon& common) {
  resolve_with_index(ColorBookIndex(entries), common);
}

void CadDocument::link_named_references() {
  std::vector<ColorBookEntry> entries;
  // Handle order, so the winner among equal names does not depend on hashing.
  for (uint64_t key : objects.sorted_keys()) {
    if (const auto* color = objects.find_as<DbColor>(key)) {
      entries.push_back({key, color->book_name, color->color_name, color->color});
    }
  }
  if (entries.empty()) return;
  const ColorBookIndex index(entries);
  for (SharedEntity& slot : entities) {
    CadEntity& entity = make_entity_unique(slot);
    resolve_with_index(index, entity.common_mut());
    if (auto* insert = entity.get_if<Insert>()) {
      for (Attrib& attribute : insert->attributes) resolve_with_index(index, attribute.common);
    }
  }
}

void CadDocument::sorted_object_entries() {
  std::vector<std::pair<uint64_t, std::string>> pairs;
  for (const auto& [key, object] : objects) {
    if (const auto* dictionary = object.as<Dictionary>()) {
      for (const DictionaryEntry& entry : dictionary->entries) pairs.emplace_back(entry.handle, entry.name);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  if (objects.empty()) return;
  for (auto& [handle, name] : pairs) {
    if (objects.find_as<XRecord>(handle) != nullptr) objects.find_mut_as<XRecord>(handle)->name = std::move(name);
  }
}

// ---------------------------------------------------------------------------
// The driver
// ---------------------------------------------------------------------------

void link_tables_after_dxf_read(CadDocument& document) {
  HandleSource source(document);
  document.compute_handle_seed();
  give_record_handles(document, source);
  key_objects_by_own_handle(document, source);
  put_acad_first(document);
  repair_collisions(document, source);
  link_owners(document);
  link_image_paths(document);
  document.link_named_references();
  document.sorted_object_entries();
  document.restore_extension_record_data();
  document.header.handseed = std::max(document.header.handseed, document.next_handle);
}

}  // namespace kestrand
