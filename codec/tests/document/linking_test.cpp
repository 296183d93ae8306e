/*
 * Checks link_tables_after_dxf_read, the pass that repairs and connects the handles of a freshly
 * read CadDocument. Each test builds documents in memory, usually from read_document, plants
 * missing, shared or unresolved handles and names, runs the pass and compares records, entities,
 * objects, header and entity index with the expected result. Together the tests fix an order of
 * precedence: an object gives way to a record or entity with the same handle, and a table's own
 * handle gives way to both records and objects. References to a moved object follow it, apart from
 * exceptions such as reactors. Expected numbers depend on the highest handle in use and on the
 * header's seed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.h"
#include "record_builders.h"

using namespace kestrand;
using kestrand::document_tests::dictionary;
using kestrand::document_tests::named;

namespace {

// An owner of 0 stands for an entity that was read without one; the pass is then expected to find
// an owner for it.
CadEntity linked_line(uint64_t handle, uint64_t owner = 0) {
  Line line;
  line.common.handle = handle;
  line.common.owner_handle = owner;
  return CadEntity(line);
}

// A document as a DXF reader leaves it: model and paper space, no defaults.
CadDocument read_document() {
  CadDocument doc;
  // Both counters start at 1 although handles up to 0x24 are in use below, so the pass has to
  // raise them itself before it gives out a number.
  doc.next_handle = 1;
  doc.header.handseed = 1;
  BlockRecord model = named<BlockRecord>("*Model_Space", 0x1F);
  model.block_entity = 0x20;
  model.end_block_entity = 0x21;
  BlockRecord paper = named<BlockRecord>("*Paper_Space", 0x22);
  paper.block_entity = 0x23;
  paper.end_block_entity = 0x24;
  // These checks are EXPECT and not ASSERT because a fatal gtest assertion returns without a
  // value, which does not compile in a function that returns a document.
  EXPECT_TRUE(doc.block_records.add(model).ok());
  EXPECT_TRUE(doc.block_records.add(paper).ok());
  doc.header.model_space_block_handle = 0x1F;
  doc.header.paper_space_block_handle = 0x22;
  EXPECT_TRUE(doc.app_ids.add(named<AppIdRecord>("ACAD", 0x12)).ok());
  EXPECT_TRUE(doc.layers.add(named<LayerRecord>("0", 0x10)).ok());
  return doc;
}

}  // namespace

TEST(Linking, ConsistentDocumentOnlyGetsSeedsAndSpaceMarkers) {
  CadDocument doc = read_document();
  // Model space's own BLOCK and ENDBLK entities: their handles are no other
  // record's, so the block record keeps both.
  Block block;
  block.common.handle = 0x20;
  doc.push_entity(CadEntity(block));
  BlockEnd end;
  end.common.handle = 0x21;
  doc.push_entity(CadEntity(end));
  doc.push_entity(linked_line(0x30, 0x1F));
  doc.objects.insert(0x40, dictionary(0x40, 0, {}));
  // The copy is taken after the last insertion, so the comparison of the object maps below covers
  // everything the pass could have touched.
  CadDocument before = doc;
  link_tables_after_dxf_read(doc);
  // The dictionary at 0x40 has the highest handle in the document, so both counters must end at
  // 0x41.
  EXPECT_EQ(doc.next_handle, 0x41u);
  EXPECT_EQ(doc.header.handseed, 0x41u);
  EXPECT_TRUE(doc.objects == before.objects);
  EXPECT_EQ(doc.layers.get("0")->handle, 0x10u);
  // The line is owned by 0x1F, the model space record, and is therefore marked with 2.
  EXPECT_EQ(doc.entity(0x30)->common().entity_mode, 2);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->block_entity, 0x20u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->end_block_entity, 0x21u);
}

TEST(Linking, MissingRecordHandlesAndObjectKeys) {
  CadDocument doc = read_document();
  // The seed lies above every handle in the document, so new handles count up from 0x100 in the
  // order in which the pass visits things: the layer gets 0x100, the line type 0x101, the text
  // style uses up 0x102 and the object under key 0 gets 0x103. That leaves 0x104 as the final
  // seed. Visiting the tables in another order would shift these numbers.
  doc.header.handseed = 0x100;
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Walls")).ok());
  ASSERT_TRUE(doc.line_types.add(named<LineTypeRecord>("Dashed")).ok());
  TextStyleRecord stale = named<TextStyleRecord>("Old");
  ASSERT_TRUE(doc.text_styles.add(stale).ok());
  // Changing the name in place leaves the table key as it was, so a lookup by the current name
  // does not reach the record. A number is still spent on it, while the record itself keeps handle
  // 0.
  doc.text_styles.get_mut("Old")->name = "New";  // found by its old key only
  doc.objects.insert(0, dictionary(0, 0, {}));
  Dictionary keyed = dictionary(0, 0, {});
  // Here the key is usable and just the object's own handle is missing. The object takes over its
  // key, 0x2A, and no new number is spent.
  doc.objects.insert(0x2A, keyed);
  link_tables_after_dxf_read(doc);
  EXPECT_EQ(doc.layers.get("walls")->handle, 0x100u);
  EXPECT_EQ(doc.line_types.get("dashed")->handle, 0x101u);
  EXPECT_EQ(doc.text_styles.entries()[0].second.handle, 0u);  // 0x102 was used up
  EXPECT_FALSE(doc.objects.contains(0));
  ASSERT_NE(doc.objects.find(0x103), nullptr);
  EXPECT_EQ(doc.objects.find(0x103)->handle(), 0x103u);
  EXPECT_EQ(doc.objects.find(0x2A)->handle(), 0x2Au);
  EXPECT_EQ(doc.header.handseed, 0x104u);
}

TEST(Linking, AcadMovesFirst) {
  // The match on ACAD ignores case, and the entries it overtakes keep their relative order: MYAPP,
  // acad, OTHER becomes acad, MYAPP, OTHER. The table's own handle, 9, has to survive the
  // reordering.
  CadDocument doc;
  doc.app_ids.handle = 9;
  for (const char* n : {"MYAPP", "acad", "OTHER"}) ASSERT_TRUE(doc.app_ids.add(named<AppIdRecord>(n, 0x50)).ok());
  link_tables_after_dxf_read(doc);
  ASSERT_EQ(doc.app_ids.size(), 3u);
  EXPECT_EQ(doc.app_ids.entries()[0].second.name, "acad");
  EXPECT_EQ(doc.app_ids.entries()[1].second.name, "MYAPP");
  EXPECT_EQ(doc.app_ids.entries()[2].second.name, "OTHER");
  EXPECT_EQ(doc.app_ids.handle, 9u);

  // A table without an ACAD entry is left alone: the pass does not add one.
  CadDocument single;
  ASSERT_TRUE(single.app_ids.add(named<AppIdRecord>("MYAPP", 0x50)).ok());
  link_tables_after_dxf_read(single);
  EXPECT_EQ(single.app_ids.size(), 1u);
}

TEST(Linking, ObjectCollidingWithLayerMovesAndReferencesFollow) {
  CadDocument doc = read_document();
  // Layer L and a dictionary both claim 0x30. The layer keeps it and the dictionary moves, so from
  // here on 0x30 is planted in every place that is expected to follow the dictionary, and in a few
  // that are expected not to.
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("L", 0x30)).ok());
  doc.objects.insert(0x30, dictionary(0x30, 0x31, {}));
  // This dictionary collides with nothing and stays at 0x31, but its entry X names the one that
  // moves and has to be rewritten.
  doc.objects.insert(0x31, dictionary(0x31, 0, {{"X", 0x30}}));
  Line line;
  line.common.handle = 0x32;
  line.common.extension_dictionary = 0x30;
  line.common.reactors = {0x30};
  doc.push_entity(CadEntity(line));
  Insert insert;
  insert.common.handle = 0x34;
  Attrib attribute;
  attribute.common.reactors = {0x30};
  insert.attributes = {attribute};
  doc.push_entity(CadEntity(insert));
  doc.record_xdictionaries[0x10] = 0x30;
  doc.record_xdictionaries[0x30] = 0x31;  // the object's own entry moves with it
  doc.layers.get_mut("0")->plot_style_handle = 0x30;
  doc.layers.get_mut("0")->material_handle = 0x30;
  doc.header.group_dictionary_handle = 0x30;
  doc.header.named_objects_dictionary_handle = 0x30;
  doc.header.cmlstyle_handle = 0x30;
  doc.block_records.get_mut("*Model_Space")->layout = 0x30;
  // Views and viewports follow in their object references, not in their UCS ones.
  ViewRecord view = named<ViewRecord>("V", 0x13);
  view.background_handle = view.live_section_handle = view.visual_style_handle = view.sun_handle = 0x30;
  view.named_ucs_handle = view.base_ucs_handle = 0x30;
  ASSERT_TRUE(doc.views.add(view).ok());
  VPortRecord vport = named<VPortRecord>("*Active", 0x14);
  vport.background_handle = vport.visual_style_handle = vport.sun_handle = 0x30;
  vport.named_ucs_handle = vport.base_ucs_handle = 0x30;
  doc.vports.add_disambiguated(vport);
  // The read-side tables of the object follow it.
  doc.objects_with_ds_data.insert(0x30);
  // These tables hold handles as keys, as values or as both, so 0x30 is planted on either side. An
  // entry under the old key must be moved and not copied, which is why the checks below also ask
  // for a count of 0 at 0x30. Values of 0x31 beside it must stay as they are.
  doc.view_rep_handle_lists[0x30] = {0x31, 0x30};
  doc.handle_links_a[0x31] = 0x30;
  doc.handle_links_b[0x30] = 0x31;
  doc.handle_links_b[0x31] = 0x30;
  doc.record_xdata[0x30].records = {ExtendedDataRecord("ACAD", {ExtendedDataItem::string("KEPT")})};
  doc.linetype_style_components[0x31] = {"component", 0x30, 0x31};
  doc.handle_lists[0x31] = {"", "", {0x30}, 0x31, 0x30};
  doc.section_definition_owners = {0x31, 0x30};
  link_tables_after_dxf_read(doc);

  EXPECT_EQ(doc.layers.get("L")->handle, 0x30u);
  // The insert's 0x34 is the highest handle in the document, so the first new one is 0x35. Another
  // entity or object with a higher handle would change this number.
  const uint64_t moved = 0x35;
  ASSERT_NE(doc.objects.find(moved), nullptr);
  EXPECT_EQ(doc.objects.find(moved)->handle(), moved);
  EXPECT_FALSE(doc.objects.contains(0x30));
  EXPECT_EQ(doc.objects.find_as<Dictionary>(0x31)->entries[0].handle, moved);
  EXPECT_EQ(doc.entity(0x32)->common().extension_dictionary, moved);
  EXPECT_EQ(doc.entity(0x32)->common().reactors, std::vector<uint64_t>{0x30});  // reactors stay as read
  EXPECT_EQ(doc.record_xdictionaries.at(0x10), moved);
  EXPECT_EQ(doc.record_xdictionaries.count(0x30), 0u);
  EXPECT_EQ(doc.record_xdictionaries.at(moved), 0x31u);
  EXPECT_EQ(doc.objects_with_ds_data, std::unordered_set<uint64_t>{moved});
  EXPECT_EQ(doc.view_rep_handle_lists.count(0x30), 0u);
  EXPECT_EQ(doc.view_rep_handle_lists.at(moved), (std::vector<uint64_t>{0x31, moved}));
  EXPECT_EQ(doc.handle_links_a.at(0x31), moved);
  EXPECT_EQ(doc.handle_links_b, (std::unordered_map<uint64_t, uint64_t>{{moved, 0x31}, {0x31, moved}}));
  EXPECT_EQ(doc.record_xdata.count(0x30), 0u);
  ASSERT_EQ(doc.record_xdata.count(moved), 1u);
  EXPECT_EQ(doc.record_xdata.at(moved).records.size(), 1u);
  EXPECT_EQ(doc.linetype_style_components.at(0x31), (LinetypeStyleComponentEntry{"component", moved, 0x31}));
  EXPECT_EQ(doc.handle_lists.at(0x31), (FieldSummary{"", "", {moved}, 0x31, moved}));
  EXPECT_EQ(doc.section_definition_owners, (std::vector<uint64_t>{0x31, moved}));
  EXPECT_EQ(doc.layers.get("0")->plot_style_handle, moved);
  EXPECT_EQ(doc.layers.get("0")->material_handle, moved);
  EXPECT_EQ(doc.header.group_dictionary_handle, moved);
  EXPECT_EQ(doc.header.named_objects_dictionary_handle, moved);
  EXPECT_EQ(doc.header.cmlstyle_handle, moved);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->layout, moved);
  const ViewRecord& v = *doc.views.get("V");
  for (uint64_t h : {v.background_handle, v.live_section_handle, v.visual_style_handle, v.sun_handle}) {
    EXPECT_EQ(h, moved);
  }
  // The UCS references of views and viewports keep 0x30 even though the object with that number
  // has gone elsewhere.
  EXPECT_EQ(v.named_ucs_handle, 0x30u);
  EXPECT_EQ(v.base_ucs_handle, 0x30u);
  const VPortRecord& p = *doc.vports.get("*Active");
  for (uint64_t h : {p.background_handle, p.visual_style_handle, p.sun_handle}) EXPECT_EQ(h, moved);
  EXPECT_EQ(p.named_ucs_handle, 0x30u);
  EXPECT_EQ(p.base_ucs_handle, 0x30u);
  // An attribute is reached through its insert, and its reactors stay as read, just like those of
  // the line.
  EXPECT_EQ(doc.entity(0x34)->get_if<Insert>()->attributes[0].common.reactors, std::vector<uint64_t>{0x30});
}

// Each entity kind's references to an object that yields its handle to a layer
// follow the object to its new handle.
TEST(Linking, EntityReferencesFollowARenumberedObject) {
  using Handles = std::vector<uint64_t>;
  // The new number is not known while the cases are being built, so this value holds its place and
  // is exchanged for the real handle before each comparison.
  constexpr uint64_t kMoved = UINT64_MAX;  // stands for the object's new handle
  // One entity kind with its planted references. The function reads the handles back in a fixed
  // order and the last field lists the expected values in that same order, so a reference added to
  // one has to be added to the other at the same position.
  struct Case {
    const char* what;
    CadEntity entity;
    std::function<Handles(const CadEntity&)> references;
    Handles after;
  };
  Line line;
  line.common.set_color_handle(0x30);
  Insert insert;
  insert.view_rep_handle = 0x30;
  RasterImage image;
  image.image_def_handle = 0x30;
  Underlay underlay;
  underlay.definition_handle = 0x30;
  SectionLine section;
  section.style_handle = section.view_handle = 0x30;
  DrawingView view;
  view.handle_330 = view.handle_340 = 0x30;
  // Every object reference of the common data follows, not only the colour book.
  Line styled;
  styled.common.set_material_handle(0x30);
  styled.common.set_plot_style_handle(0x30);
  styled.common.set_full_visual_style(0x30);
  styled.common.set_face_visual_style(0x30);
  styled.common.set_edge_visual_style(0x30);
  Wipeout wipeout;
  wipeout.image_def_handle = wipeout.image_def_reactor_handle = 0x30;
  RasterImage reacting;
  reacting.image_def_reactor_handle = 0x30;
  Viewport viewport;
  viewport.visual_style_handle = viewport.background_handle = viewport.sun_handle = viewport.shade_plot_handle = 0x30;
  MultiLeader leader;
  leader.style_handle = 0x30;
  Solid3D solid;
  solid.history_handle = 0x30;
  Region region;
  region.history_handle = 0x30;
  Body body;
  body.history_handle = 0x30;
  Surface surface;
  surface.history_handle = 0x30;
  ExtendedEntity proxy;
  ExtendedProxyEntity proxy_data;
  // Just the first reference names the moving object. The second, 0x31, shows that a neighbour in
  // the same list is left as read.
  proxy_data.references = {{0x30, 2}, {0x31, 3}};
  proxy.payload = proxy_data;
  ExtendedEntity custom;
  ExtendedNamed custom_data;
  custom_data.name = "WALL";
  custom_data.references = {{0x30, 2}};
  // A kept handle value follows; an integer that holds the same number does not.
  custom_data.values = {{"PtDbWall", HandleValue{0x30}, 340}, {"PtDbWall", std::int32_t{0x30}, 90}};
  custom.payload = custom_data;
  // The last two cases capture this helper by reference, so it has to stay alive until the loop
  // over the cases has finished.
  const auto payload = [](const CadEntity& e) -> const ExtendedEntityKind& {
    return e.get_if<ExtendedEntity>()->payload;
  };
  const Case cases[] = {
      {"colour book", CadEntity(line),
       [](const CadEntity& e) { return Handles{e.common().color_handle().value_or(0)}; }, {kMoved}},
      {"insert", CadEntity(insert), [](const CadEntity& e) { return Handles{*e.get_if<Insert>()->view_rep_handle}; },
       {kMoved}},
      {"common references", CadEntity(styled),
       [](const CadEntity& e) {
         const CadEntityCommon& c = e.common();
         return Handles{c.material_handle().value_or(0), c.plot_style_handle().value_or(0),
                        c.full_visual_style().value_or(0), c.face_visual_style().value_or(0),
                        c.edge_visual_style().value_or(0)};
       },
       {kMoved, kMoved, kMoved, kMoved, kMoved}},
      {"wipeout", CadEntity(wipeout),
       [](const CadEntity& e) {
         const Wipeout& w = *e.get_if<Wipeout>();
         return Handles{w.image_def_handle.value_or(0), w.image_def_reactor_handle.value_or(0)};
       },
       {kMoved, kMoved}},
      {"image reactor", CadEntity(reacting),
       [](const CadEntity& e) { return Handles{e.get_if<RasterImage>()->image_def_reactor_handle.value_or(0)}; },
       {kMoved}},
      {"viewport", CadEntity(viewport),
       [](const CadEntity& e) {
         const Viewport& v = *e.get_if<Viewport>();
         return Handles{v.visual_style_handle.value_or(0), v.background_handle.value_or(0), v.sun_handle.value_or(0),
                        v.shade_plot_handle.value_or(0)};
       },
       {kMoved, kMoved, kMoved, kMoved}},
      {"multileader", CadEntity(leader),
       [](const CadEntity& e) { return Handles{e.get_if<MultiLeader>()->style_handle.value_or(0)}; }, {kMoved}},
      {"3D solid", CadEntity(solid),
       [](const CadEntity& e) { return Handles{e.get_if<Solid3D>()->history_handle.value_or(0)}; }, {kMoved}},
      {"region", CadEntity(region),
       [](const CadEntity& e) { return Handles{e.get_if<Region>()->history_handle.value_or(0)}; }, {kMoved}},
      {"body", CadEntity(body),
       [](const CadEntity& e) { return Handles{e.get_if<Body>()->history_handle.value_or(0)}; }, {kMoved}},
      {"surface", CadEntity(surface),
       [](const CadEntity& e) { return Handles{e.get_if<Surface>()->history_handle.value_or(0)}; }, {kMoved}},
      {"image", CadEntity(image),
       [](const CadEntity& e) { return Handles{*e.get_if<RasterImage>()->image_def_handle}; }, {kMoved}},
      {"underlay", CadEntity(underlay),
       [](const CadEntity& e) { return Handles{e.get_if<Underlay>()->definition_handle}; }, {kMoved}},
      {"section line", CadEntity(section),
       [](const CadEntity& e) {
         return Handles{e.get_if<SectionLine>()->style_handle, e.get_if<SectionLine>()->view_handle};
       },
       {kMoved, kMoved}},
      {"drawing view", CadEntity(view),
       [](const CadEntity& e) {
         return Handles{e.get_if<DrawingView>()->handle_330, e.get_if<DrawingView>()->handle_340};
       },
       {kMoved, kMoved}},
      {"proxy", CadEntity(proxy),
       [&](const CadEntity& e) {
         const auto& refs = std::get<ExtendedProxyEntity>(payload(e)).references;
         return Handles{refs[0].handle, refs[1].handle};
       },
       {kMoved, 0x31}},
      {"custom record", CadEntity(custom),
       [&](const CadEntity& e) {
         // The three results are a reference, a kept handle value and a plain integer. The first
         // two become the new handle, while the integer must still read 0x30.
         const auto& kept = std::get<ExtendedNamed>(payload(e));
         return Handles{kept.references[0].handle, std::get<HandleValue>(kept.values[0].value).value,
                        static_cast<uint64_t>(std::get<std::int32_t>(kept.values[1].value))};
       },
       {kMoved, kMoved, 0x30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc = read_document();
    ASSERT_TRUE(doc.layers.add(named<LayerRecord>("L", 0x30)).ok());
    doc.objects.insert(0x30, dictionary(0x30, 0, {{"MOVED", 1}}));
    // The cases are const, so each document gets its own copy of the entity. Its handle, 0x32,
    // keeps clear of the contested 0x30 and is the one used for the lookup at the end.
    CadEntity entity = c.entity;
    entity.as_entity_trait().set_handle(0x32);
    doc.push_entity(std::move(entity));
    link_tables_after_dxf_read(doc);
    uint64_t moved = 0x30;
    // The object is recognised by its entry name and not by a computed number. If it was not
    // moved, or has vanished, the variable stays at 0x30 and the assertion after the loop ends the
    // test.
    for (const auto& [key, object] : doc.objects) {
      const auto* d = object.as<Dictionary>();
      if (d != nullptr && !d->entries.empty() && d->entries[0].name == "MOVED") moved = key;
    }
    ASSERT_NE(moved, 0x30u);
    Handles expected = c.after;
    for (uint64_t& h : expected) h = h == kMoved ? moved : h;
    EXPECT_EQ(c.references(*doc.entity(0x32)), expected);
  }
}

TEST(Linking, TableHandlesAndBlockEntities) {
  CadDocument doc = read_document();
  doc.layers.handle = 0x10;  // the same as layer "0"
  doc.header.layer_control_handle = 0x10;
  // A table handle of 0 is left at 0, unlike the handle of a record, which is filled in.
  doc.line_types.handle = 0;
  // A and B both name 0x50, and two BLOCK entities carry it. A comes first and keeps the number. B
  // gets a new one and takes the first of the two entities with it, whose owner becomes B's
  // handle, 0x62. The second entity keeps 0x50, so the index entry for 0x50 must then lead to
  // position 1.
  BlockRecord a = named<BlockRecord>("A", 0x60);
  a.block_entity = 0x50;
  a.end_block_entity = 0x61;
  BlockRecord b = named<BlockRecord>("B", 0x62);
  b.block_entity = 0x50;
  // A missing ENDBLK handle is filled in even though no entity in the document carries one for
  // this record.
  b.end_block_entity = 0;
  ASSERT_TRUE(doc.block_records.add(a).ok());
  ASSERT_TRUE(doc.block_records.add(b).ok());
  Block first;
  first.common.handle = 0x50;
  Block second;
  second.common.handle = 0x50;
  doc.push_entity(CadEntity(first));
  doc.push_entity(CadEntity(second));
  // The entries only tell the two objects apart after they moved.
  doc.objects.insert(0x90, dictionary(0x90, 0, {{"NINETY", 1}}));
  // Inserted after 0x90, so the ascending order checked at the end cannot come from the order of
  // insertion.
  doc.objects.insert(0x70, dictionary(0x70, 0, {{"SEVENTY", 1}}));
  ASSERT_TRUE(doc.views.add(named<ViewRecord>("V", 0x90)).ok());
  ASSERT_TRUE(doc.ucss.add(named<UcsRecord>("U", 0x70)).ok());
  // Two tables sharing a handle that nothing else uses both keep it.
  doc.views.handle = doc.ucss.handle = 0x77;
  link_tables_after_dxf_read(doc);

  EXPECT_EQ(doc.layers.get("0")->handle, 0x10u);
  EXPECT_NE(doc.layers.handle, 0x10u);
  EXPECT_EQ(doc.header.layer_control_handle, doc.layers.handle);
  EXPECT_EQ(doc.line_types.handle, 0u);
  EXPECT_EQ(doc.block_records.get("A")->block_entity, 0x50u);
  const BlockRecord* record_b = doc.block_records.get("B");
  EXPECT_NE(record_b->block_entity, 0x50u);
  EXPECT_NE(record_b->end_block_entity, 0u);
  const CadEntity* renumbered = doc.entity(record_b->block_entity);
  ASSERT_NE(renumbered, nullptr);
  EXPECT_EQ(renumbered->common().owner_handle, 0x62u);
  EXPECT_EQ(doc.entity_index.at(0x50), 1u);
  EXPECT_EQ(doc.entities[1]->common().handle, 0x50u);
  EXPECT_EQ(doc.views.handle, 0x77u);
  EXPECT_EQ(doc.ucss.handle, 0x77u);
  // Objects renumbered in ascending key order: 0x70 gets the lower handle.
  EXPECT_FALSE(doc.objects.contains(0x70));
  EXPECT_FALSE(doc.objects.contains(0x90));
  // A value of 0 means that the object was not found again, so both are checked against 0 before
  // they are compared with each other.
  uint64_t seventy = 0, ninety = 0;
  for (const auto& [key, object] : doc.objects) {
    const auto* moved = object.as<Dictionary>();
    if (moved == nullptr || moved->entries.empty()) continue;
    (moved->entries[0].name == "SEVENTY" ? seventy : ninety) = key;
  }
  EXPECT_NE(seventy, 0u);
  EXPECT_NE(ninety, 0u);
  EXPECT_LT(seventy, ninety);
}

// A table whose handle collides with a record takes a new one, and only its
// own header control handle follows it.
TEST(Linking, EachCollidingTableHandleMovesWithItsOwnControlHandle) {
  // Ties a table to its control handle in the header. The tables are of different types, so their
  // handles are reached through a function that returns a reference. The header fields all belong
  // to one class and share one type, so a pointer to member is enough for them.
  struct TableCase {
    const char* name;
    uint64_t& (*handle)(CadDocument&);
    uint64_t HeaderVariables::*control;
  };
  const TableCase tables[] = {
      {"vports", [](CadDocument& d) -> uint64_t& { return d.vports.handle; }, &HeaderVariables::vport_control_handle},
      {"line types", [](CadDocument& d) -> uint64_t& { return d.line_types.handle; },
       &HeaderVariables::linetype_control_handle},
      {"layers", [](CadDocument& d) -> uint64_t& { return d.layers.handle; }, &HeaderVariables::layer_control_handle},
      {"text styles", [](CadDocument& d) -> uint64_t& { return d.text_styles.handle; },
       &HeaderVariables::style_control_handle},
      {"views", [](CadDocument& d) -> uint64_t& { return d.views.handle; }, &HeaderVariables::view_control_handle},
      {"ucss", [](CadDocument& d) -> uint64_t& { return d.ucss.handle; }, &HeaderVariables::ucs_control_handle},
      {"app ids", [](CadDocument& d) -> uint64_t& { return d.app_ids.handle; },
       &HeaderVariables::appid_control_handle},
      {"dim styles", [](CadDocument& d) -> uint64_t& { return d.dim_styles.handle; },
       &HeaderVariables::dimstyle_control_handle},
      {"block records", [](CadDocument& d) -> uint64_t& { return d.block_records.handle; },
       &HeaderVariables::block_control_handle},
      {"vx", [](CadDocument& d) -> uint64_t& { return d.vx_table.handle; }, &HeaderVariables::vx_control_handle},
  };
  for (const TableCase& moved : tables) {
    SCOPED_TRACE(moved.name);
    CadDocument doc = read_document();
    // Every other table and control handle at its own free number.
    uint64_t free_handle = 0x100;
    // The ten tables get 0x100 to 0x109 in list order. When the line types are the colliding
    // table, their 0x101 is then overwritten with 0x10 and must be replaced by the pass, while
    // 0x100 and 0x102 to 0x109 must come back unchanged.
    for (const TableCase& t : tables) {
      t.handle(doc) = free_handle;
      doc.header.*t.control = free_handle;
      ++free_handle;
    }
    moved.handle(doc) = 0x10;  // the handle of layer "0"
    doc.header.*moved.control = 0x10;
    link_tables_after_dxf_read(doc);
    EXPECT_EQ(doc.layers.get("0")->handle, 0x10u);
    EXPECT_NE(moved.handle(doc), 0x10u);
    EXPECT_NE(moved.handle(doc), 0u);
    EXPECT_EQ(doc.header.*moved.control, moved.handle(doc));
    uint64_t expected = 0x100;
    for (const TableCase& t : tables) {
      if (&t != &moved) {
        EXPECT_EQ(t.handle(doc), expected) << t.name;
        EXPECT_EQ(doc.header.*t.control, expected) << t.name;
      }
      // Counts past the moved table as well, so the expected numbers stay in step with those given
      // out before the pass.
      ++expected;
    }
  }
}

TEST(Linking, ObjectCollidingOnlyWithTableHandleKeepsIt) {
  CadDocument doc = read_document();
  // Between an object and a table the object wins: the dictionary stays at 0x44 and the layer
  // table gets another number. This is the reverse of a collision with a record, where the object
  // has to move.
  doc.layers.handle = 0x44;
  doc.objects.insert(0x44, dictionary(0x44, 0, {}));
  link_tables_after_dxf_read(doc);
  EXPECT_TRUE(doc.objects.contains(0x44));
  EXPECT_NE(doc.layers.handle, 0x44u);
}

TEST(Linking, OwnersAndSpaceMarkers) {
  CadDocument doc = read_document();
  BlockRecord paper3 = named<BlockRecord>("*Paper_Space3", 0x80);
  // The name differs from the one above by a trailing letter, and that is enough for the block not
  // to count as paper space: its line is marked 0 and not 1.
  BlockRecord paper3a = named<BlockRecord>("*Paper_Space3a", 0x81);
  BlockRecord listing = named<BlockRecord>("B", 0x82);
  // B lists two lines. 0x95 has no owner and is claimed through this list, while 0x96 already
  // names block C and stays there, so an owner that was read takes precedence over a listing.
  listing.entity_handles = {0x95, 0x96};
  ASSERT_TRUE(doc.block_records.add(paper3).ok());
  ASSERT_TRUE(doc.block_records.add(paper3a).ok());
  ASSERT_TRUE(doc.block_records.add(listing).ok());
  BlockRecord c = named<BlockRecord>("C", 0x83);
  ASSERT_TRUE(doc.block_records.add(c).ok());
  doc.push_entity(linked_line(0x90));
  Line paper_line;
  paper_line.common.handle = 0x91;
  paper_line.common.entity_mode = 1;
  doc.push_entity(CadEntity(paper_line));
  doc.push_entity(linked_line(0x92, 0x80));
  doc.push_entity(linked_line(0x93, 0x81));
  doc.push_entity(linked_line(0x94, 0x7777));
  doc.push_entity(linked_line(0x95));
  doc.push_entity(linked_line(0x96, 0x83));
  link_tables_after_dxf_read(doc);
  struct Case {
    uint64_t handle;
    uint64_t owner;
    uint8_t marker;
  };
  // Without an owner, the marker chooses the space: 0x90 goes to model space, 0x1F, with marker 2,
  // and 0x91, read with marker 1, goes to paper space, 0x22. With an owner, the owner chooses the
  // marker: 0x92 lies in a numbered paper space and gets 1. The owner 0x7777 of 0x94 belongs to no
  // record, yet it is kept and the marker is 0. Entities of ordinary blocks get 0 too.
  const Case cases[] = {{0x90, 0x1F, 2}, {0x91, 0x22, 1}, {0x92, 0x80, 1}, {0x93, 0x81, 0},
                        {0x94, 0x7777, 0}, {0x95, 0x82, 0}, {0x96, 0x83, 0}};
  for (const Case& c : cases) {
    const CadEntity* e = doc.entity(c.handle);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->common().owner_handle, c.owner) << std::hex << c.handle;
    EXPECT_EQ(e->common().entity_mode, c.marker) << std::hex << c.handle;
  }

  // When no entity has an owner at all, the listing block still claims its entity.
  CadDocument ownerless = read_document();
  BlockRecord lister = named<BlockRecord>("B", 0x82);
  lister.entity_handles = {0x95};
  ASSERT_TRUE(ownerless.block_records.add(lister).ok());
  ownerless.push_entity(linked_line(0x95));
  // No block lists this line, so it falls back to model space, while 0x95 beside it goes to the
  // block that lists it.
  ownerless.push_entity(linked_line(0x97));
  link_tables_after_dxf_read(ownerless);
  EXPECT_EQ(ownerless.entity(0x95)->common().owner_handle, 0x82u);
  EXPECT_EQ(ownerless.entity(0x95)->common().entity_mode, 0);
  EXPECT_EQ(ownerless.entity(0x97)->common().owner_handle, 0x1Fu);
  EXPECT_EQ(ownerless.entity(0x97)->common().entity_mode, 2);
}

TEST(Linking, ImagePathsColourBooksAndXRecordNames) {
  CadDocument doc = read_document();
  ImageDefinition definition;
  definition.common.handle = 0x70;
  definition.file_name = "plan.png";
  doc.objects.insert(0x70, definition);
  RasterImage empty_path;
  empty_path.common.handle = 0x80;
  empty_path.image_def_handle = 0x70;
  // Copied after the definition handle was set, so both images refer to 0x70. The definition's
  // file name fills in the empty path and must not replace the one that is already there.
  RasterImage own_path = empty_path;
  own_path.common.handle = 0x81;
  own_path.file_path = "mine.png";
  doc.push_entity(CadEntity(empty_path));
  doc.push_entity(CadEntity(own_path));

  DbColor color;
  color.common.handle = 0x71;
  color.book_name = "BOOK";
  color.color_name = "RED";
  color.color = CadColor::rgb(255, 0, 0);
  doc.objects.insert(0x71, color);
  struct Case {
    uint64_t handle;
    const char* text;
    bool linked;
  };
  // The text is split at the $ into a book and a colour, and both are matched without regard to
  // case. A linked entity also takes over the spelling of the book, so Book$Red becomes BOOK$RED.
  // Text without a $, or with nothing in front of it, names no book and is left as it was.
  const Case cases[] = {{0x82, "Book$Red", true}, {0x83, "Red", false}, {0x84, "$Red", false}};
  for (const Case& c : cases) {
    Line line;
    line.common.handle = c.handle;
    line.common.set_color_name(c.text);
    doc.push_entity(CadEntity(line));
  }

  XRecord record;
  record.common.handle = 0x72;
  doc.objects.insert(0x72, record);
  // Two entries lead to the same record. B stands first in the list although A sorts first, so the
  // expected name shows that list order decides.
  doc.objects.insert(0x73, dictionary(0x73, 0, {{"B", 0x72}, {"A", 0x72}}));
  link_tables_after_dxf_read(doc);

  EXPECT_EQ(doc.entity(0x80)->get_if<RasterImage>()->file_path, "plan.png");
  EXPECT_EQ(doc.entity(0x81)->get_if<RasterImage>()->file_path, "mine.png");
  for (const Case& c : cases) {
    const CadEntityCommon& common = doc.entity(c.handle)->common();
    if (c.linked) {
      EXPECT_EQ(common.color_handle(), 0x71u);
      EXPECT_EQ(common.color, CadColor::rgb(255, 0, 0));
      EXPECT_EQ(common.color_name(), "BOOK$RED");
    } else {
      EXPECT_FALSE(common.color_handle().has_value());
      EXPECT_EQ(common.color_name(), c.text);
    }
  }
  EXPECT_EQ(doc.objects.find_as<XRecord>(0x72)->name, "B");
}

// The colour-book handle is tried before the text, and the attributes of an
// INSERT are linked like the INSERT itself.
TEST(Linking, ColourBookHandleFirstAndInsertAttributes) {
  CadDocument doc = read_document();
  DbColor red;
  red.common.handle = 0x71;
  red.book_name = "BOOK";
  red.color_name = "RED";
  red.color = CadColor::rgb(255, 0, 0);
  doc.objects.insert(0x71, red);
  // Starts as a copy of red, so every field that should differ has to be overwritten. The empty
  // colour name is deliberate: the joined text then ends in the separator, as in Other$.
  DbColor blue = red;
  blue.common.handle = 0x74;
  blue.book_name = "Other";
  blue.color_name = "";
  blue.color = CadColor::rgb(0, 0, 255);
  doc.objects.insert(0x74, blue);
  // Book "AB" with colour "C" and book "A" with colour "BC" join to the same
  // letters: the split of the entity's text tells them apart.
  DbColor split_early = red;
  split_early.common.handle = 0x75;
  split_early.book_name = "AB";
  split_early.color_name = "C";
  split_early.color = CadColor::rgb(1, 2, 3);
  doc.objects.insert(0x75, split_early);
  DbColor split_late = split_early;
  split_late.common.handle = 0x76;
  split_late.book_name = "A";
  split_late.color_name = "BC";
  split_late.color = CadColor::rgb(4, 5, 6);
  doc.objects.insert(0x76, split_late);
  Line by_split;
  by_split.common.handle = 0x85;
  // Splits into book a and colour bc, which is 0x76. If the two parts were joined without their
  // separator, 0x75 would match as well, and it was inserted first.
  by_split.common.set_color_name("a$bc");
  doc.push_entity(CadEntity(by_split));
  Line by_handle;
  by_handle.common.handle = 0x82;
  // Handle and text disagree: 0x74 is the book Other, while the text alone would lead to 0x71. The
  // handle decides, and both the colour and the text are then rewritten from 0x74.
  by_handle.common.set_color_handle(0x74);
  by_handle.common.set_color_name("Book$Red");
  doc.push_entity(CadEntity(by_handle));
  Insert insert;
  insert.common.handle = 0x83;
  Attrib attribute;
  attribute.common.handle = 0x84;
  attribute.common.set_color_name("book$red");
  // The attribute is not pushed as an entity of its own, so the pass has to go into the insert to
  // link it.
  insert.attributes = {attribute};
  doc.push_entity(CadEntity(insert));
  link_tables_after_dxf_read(doc);
  const CadEntityCommon& line = doc.entity(0x82)->common();
  EXPECT_EQ(line.color_handle(), 0x74u);
  EXPECT_EQ(line.color, CadColor::rgb(0, 0, 255));
  EXPECT_EQ(line.color_name(), "Other$");
  const CadEntityCommon& linked = doc.entity(0x83)->get_if<Insert>()->attributes.at(0).common;
  EXPECT_EQ(linked.color_handle(), 0x71u);
  EXPECT_EQ(linked.color_name(), "BOOK$RED");
  const CadEntityCommon& split = doc.entity(0x85)->common();
  EXPECT_EQ(split.color_handle(), 0x76u);
  EXPECT_EQ(split.color, CadColor::rgb(4, 5, 6));
  EXPECT_EQ(split.color_name(), "A$BC");
}

// Many colour books and many entities naming them: each entity finds its book
// through a lookup, not a scan of every DBCOLOR object. The first of two entries
// with names equal but for case is the one linked.
TEST(Linking, ManyColourBooksLinkInLinearTime) {
  CadDocument doc = read_document();
  // The books take handles 0x10000 to 0x19C3F, the twin sits at 0x3F000 and the lines start at
  // 0x40000, so no handle collides and the checks can compute each one. A larger count must keep
  // these ranges apart. Comparing every line with every book would come to about 1.6 billion
  // comparisons, which the time limit below is there to catch.
  constexpr uint64_t kBooks = 40000;
  for (uint64_t i = 0; i < kBooks; ++i) {
    DbColor color;
    color.common.handle = 0x10000 + i;
    color.book_name = "BOOK" + std::to_string(i);
    color.color_name = "RED";
    color.color = CadColor::rgb(static_cast<uint8_t>(i % 256), 0, 0);
    doc.objects.insert(color.common.handle, color);
  }
  DbColor twin;
  twin.common.handle = 0x3F000;
  twin.book_name = "book7";
  twin.color_name = "red";
  doc.objects.insert(twin.common.handle, twin);
  for (uint64_t i = 0; i < kBooks; ++i) {
    Line line;
    line.common.handle = 0x40000 + i;
    // The lines name the books in reverse: the first line names book 39999 and the last names book
    // 0. A link made by position instead of by name would therefore fail.
    line.common.set_color_name("Book" + std::to_string(kBooks - 1 - i) + "$Red");
    doc.push_entity(CadEntity(line));
  }
  const auto started = std::chrono::steady_clock::now();
  link_tables_after_dxf_read(doc);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // The samples lead to books 39999, 7 and 0. For the middle one, i is 39992 and the book is 40000
  // - 1 - 39992 = 7, the one that has a twin. The link must go to 0x10007 and not to 0x3F000.
  for (uint64_t i : {uint64_t{0}, kBooks - 1 - 7, kBooks - 1}) {
    const CadEntityCommon& common = doc.entity(0x40000 + i)->common();
    const uint64_t book = kBooks - 1 - i;
    EXPECT_EQ(common.color_handle(), 0x10000 + book);
    EXPECT_EQ(common.color_name(), "BOOK" + std::to_string(book) + "$RED");
  }
}

TEST(Linking, TopOfHandleSpaceNeverWrapsOrRepeats) {
  CadDocument doc = read_document();
  // With the largest handle in use, one more than the highest would wrap round to 0, so new
  // handles have to come from the gaps below. Three are needed here: for the layer NoHandle, for
  // the object that collides at 0x40 and for the object under key 0.
  doc.push_entity(linked_line(UINT64_MAX, 0x1F));
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("NoHandle")).ok());
  // The lowest handles are taken, one after another: the free search must
  // pass over each of them.
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("One", 1)).ok());
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Two", 2)).ok());
  ASSERT_TRUE(doc.layers.add(named<LayerRecord>("Three", 3)).ok());
  ASSERT_TRUE(doc.line_types.add(named<LineTypeRecord>("L", 0x40)).ok());
  doc.objects.insert(0x40, dictionary(0x40, 0, {}));  // collides with the line type
  doc.objects.insert(0, dictionary(0, 0, {}));
  link_tables_after_dxf_read(doc);

  std::unordered_set<uint64_t> seen;
  // Fails for a handle of 0 and for one that was seen before. A single set serves tables, entities
  // and objects, so a clash between them shows up too. The BLOCK and ENDBLK handles can be counted
  // with their records because no entity in this document carries them.
  auto unique = [&seen](uint64_t h) {
    EXPECT_NE(h, 0u);
    EXPECT_TRUE(seen.insert(h).second) << std::hex << h;
  };
  for (const auto& entry : doc.layers) unique(entry.second.handle);
  for (const auto& entry : doc.line_types) unique(entry.second.handle);
  for (const auto& entry : doc.app_ids) unique(entry.second.handle);
  for (const auto& entry : doc.block_records) {
    unique(entry.second.handle);
    unique(entry.second.block_entity);
    unique(entry.second.end_block_entity);
  }
  for (const SharedEntity& e : doc.entities) unique(e->common().handle);
  EXPECT_EQ(doc.objects.size(), 2u);
  for (const auto& [key, object] : doc.objects) {
    EXPECT_EQ(key, object.handle());
    unique(key);
  }
  // The seed stops at the largest value and does not go on to 0.
  EXPECT_EQ(doc.header.handseed, UINT64_MAX);

  // New handles of the document keep clear of every handle in use, too.
  uint64_t extra = doc.take_handle();
  EXPECT_EQ(seen.count(extra), 0u);
  EXPECT_NE(extra, 0u);
}

TEST(Linking, AcadReorderKeepsDuplicateNames) {
  CadDocument doc;
  // The first two names are equal but for case, and both records are kept. Putting ACAD in front
  // must neither drop one of them nor swap them, and a lookup by name must still lead to the
  // earlier record, 0x50.
  doc.app_ids.add_disambiguated(named<AppIdRecord>("MYAPP", 0x50));
  doc.app_ids.add_disambiguated(named<AppIdRecord>("MyApp", 0x51));
  doc.app_ids.add_disambiguated(named<AppIdRecord>("ACAD", 0x52));
  link_tables_after_dxf_read(doc);
  ASSERT_EQ(doc.app_ids.size(), 3u);
  EXPECT_EQ(doc.app_ids.entries()[0].second.name, "ACAD");
  EXPECT_EQ(doc.app_ids.entries()[1].second.handle, 0x50u);
  EXPECT_EQ(doc.app_ids.entries()[2].second.handle, 0x51u);
  EXPECT_EQ(doc.app_ids.get("myapp")->handle, 0x50u);
}

// Records, entities and objects collide however the entity handles are
// ordered in the list: ascending, in a few ascending runs, or descending;
// the handles just outside them collide with nothing.
TEST(Linking, CollisionsFoundWhateverTheEntityOrder) {
  std::vector<uint64_t> ascending;
  for (uint64_t h = 0x100; h < 0x200; ++h) ascending.push_back(h);
  // The list has 0x100 handles, so 0x80 cuts it in half: this order runs from 0x180 to 0x1FF and
  // then from 0x100 to 0x17F.
  std::vector<uint64_t> two_runs(ascending.begin() + 0x80, ascending.end());
  two_runs.insert(two_runs.end(), ascending.begin(), ascending.begin() + 0x80);
  // This order runs from 0x1C0 to 0x1FF, then from 0x100 to 0x13F and last from 0x140 to 0x1BF.
  std::vector<uint64_t> three_runs(ascending.begin() + 0xC0, ascending.end());
  three_runs.insert(three_runs.end(), ascending.begin(), ascending.begin() + 0x40);
  three_runs.insert(three_runs.end(), ascending.begin() + 0x40, ascending.begin() + 0xC0);
  std::vector<uint64_t> descending(ascending.rbegin(), ascending.rend());
  // The handle lists are held by reference, so the vectors above have to outlive this array.
  const struct {
    const char* name;
    const std::vector<uint64_t>& handles;
  } cases[] = {{"ascending", ascending}, {"two runs", two_runs}, {"three runs", three_runs}, {"descending", descending}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument doc = read_document();
    for (uint64_t handle : c.handles) doc.push_entity(linked_line(handle));
    BlockRecord hit = named<BlockRecord>("HIT", 0x60);
    hit.block_entity = 0x150;  // an entity's handle: renumbered
    hit.end_block_entity = 0x6000;
    ASSERT_TRUE(doc.block_records.add(hit).ok());
    // The keys sit where a range check could be off by one: 0x13F and 0x140 as well as 0x1BF and
    // 0x1C0 lie on either side of a joint in the three runs, 0x100 and 0x1FF are the outer ends,
    // and 0xFF and 0x200 are one step beyond them. 0x5000 is far from all entities.
    for (uint64_t key : {0xFF, 0x100, 0x13F, 0x140, 0x1BF, 0x1C0, 0x1FF, 0x200, 0x5000}) {
      doc.objects.insert(key, dictionary(key, 0, {}));
    }
    link_tables_after_dxf_read(doc);

    for (uint64_t key : {0x100, 0x13F, 0x140, 0x1BF, 0x1C0, 0x1FF}) {
      EXPECT_FALSE(doc.objects.contains(key)) << std::hex << key;
    }
    EXPECT_TRUE(doc.objects.contains(0x5000));
    // Just outside the entities' handles: kept.
    EXPECT_TRUE(doc.objects.contains(0xFF));
    EXPECT_TRUE(doc.objects.contains(0x200));
    EXPECT_NE(doc.block_records.get("HIT")->block_entity, 0x150u);
    EXPECT_EQ(doc.block_records.get("HIT")->end_block_entity, 0x6000u);
    // The entity at 0x150 is a LINE and not the block's own BLOCK, so it keeps its number and the
    // block record has to give way.
    EXPECT_EQ(doc.entity(0x150)->kind(), EntityKind::Line);
  }
}

// Many block records naming one BLOCK handle that many BLOCK entities carry:
// the first record keeps it, each later one takes the next entity of that
// handle in list order under a new handle, and the last entity keeps the old
// handle in the index. Each record takes its entity without a scan of the
// entities of that handle.
TEST(Linking, ManyRecordsSharingABlockHandleTakeTheirEntitiesInTime) {
  // Record handles run from 0x1000 to 0x1969F and ENDBLK handles start at 0x100000, so 0x50 is the
  // one contested number. A larger count has to keep the two ranges apart. Searching the entities
  // of that handle from the start for each record would make the work grow with the square of the
  // count.
  constexpr uint64_t kCount = 100000;
  CadDocument doc = read_document();
  for (uint64_t i = 0; i < kCount; ++i) {
    BlockRecord record = named<BlockRecord>("B" + std::to_string(i), 0x1000 + i);
    record.block_entity = 0x50;
    record.end_block_entity = 0x100000 + i;
    ASSERT_TRUE(doc.block_records.add(record).ok());
    Block block;
    block.common.handle = 0x50;
    doc.push_entity(CadEntity(block));
  }
  const auto started = std::chrono::steady_clock::now();
  link_tables_after_dxf_read(doc);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  EXPECT_EQ(doc.block_records.get("B0")->block_entity, 0x50u);
  std::unordered_set<uint64_t> given;
  for (uint64_t i = 1; i < kCount; ++i) {
    const BlockRecord* record = doc.block_records.get("B" + std::to_string(i));
    // These are ASSERT checks, so the first wrong record ends the test instead of adding up to
    // 100000 failure messages.
    ASSERT_NE(record->block_entity, 0x50u) << i;
    ASSERT_TRUE(given.insert(record->block_entity).second) << i;
    // B0 keeps 0x50 and moves no entity, so the positions lag one behind the records: B1 takes the
    // entity at position 0 and B99999 the one at 99998. Position 99999 is left over and still
    // carries 0x50.
    ASSERT_EQ(doc.entities[i - 1]->common().handle, record->block_entity) << i;
    ASSERT_EQ(doc.entities[i - 1]->common().owner_handle, record->handle) << i;
    ASSERT_EQ(doc.entity_index.at(record->block_entity), i - 1) << i;
  }
  EXPECT_EQ(doc.entity_index.at(0x50), kCount - 1);
  EXPECT_EQ(doc.entities[kCount - 1]->common().handle, 0x50u);
}

// Block records whose BLOCK and ENDBLK handles collide with each other, with
// records, entities and objects, and the BLOCK, ENDBLK and LINE entities that
// carry those handles, drawn at random from a few handles (now and then one
// at the top of the handle space, so new handles come from the free search).
// Each renumbered BLOCK or ENDBLK handle must move the first entity of its
// kind that still carries the old handle, in record order, and leave the
// index mapping the old handle to the first entity still carrying it. The
// expected result is worked out here by scanning the entity list afresh for
// every renumbered handle.
TEST(Linking, SharedBlockHandlesMoveTheirEntitiesAsAFreshScanWould) {
  // The fixed start value makes every run draw the same documents, so a failing round can be
  // repeated. It must not be 0, because the shifts and XORs below would then yield nothing but 0.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state](uint64_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % bound;
  };
  // 0x20, 0x21, 0x23 and 0x24 are the BLOCK and ENDBLK handles of the two space records, 0x10 is
  // layer "0" and 0x60 is the dictionary inserted in each round. The largest handle has to stay
  // last, since pick leaves it out by drawing from the first nine entries unless top is set.
  // Adding an entry means changing both bounds there.
  constexpr uint64_t kPool[] = {0x20, 0x21, 0x23, 0x24, 0x50, 0x51, 0x52, 0x10, 0x60, UINT64_MAX};
  auto pick = [&](bool top) { return kPool[next(top ? 10 : 9)]; };
  size_t moved = 0;
  size_t shared = 0;
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const bool top = next(8) == 0;
    CadDocument doc = read_document();
    doc.objects.insert(0x60, dictionary(0x60, 0, {}));
    const uint64_t record_count = next(6);
    for (uint64_t i = 0; i < record_count; ++i) {
      const uint64_t choice = next(8);
      // About one record in eight claims 0x50, which entities may carry too, and about one in
      // eight has no handle. The others get distinct handles from 0x1000 upwards.
      const uint64_t handle = choice == 0 ? 0x50 : choice == 1 ? 0 : 0x1000 + i;
      BlockRecord record = named<BlockRecord>("R" + std::to_string(i), handle);
      record.block_entity = next(6) == 0 ? 0 : pick(top);
      record.end_block_entity = next(6) == 0 ? 0 : pick(top);
      ASSERT_TRUE(doc.block_records.add(record).ok());
    }
    const uint64_t entity_count = next(12);
    for (uint64_t i = 0; i < entity_count; ++i) {
      const uint64_t handle = pick(top);
      const uint64_t kind = next(3);
      if (kind == 0) {
        Block block;
        block.common.handle = handle;
        // Every entity is given an owner, here and below, so the pass has none to fill in. A
        // changed owner can then be put down to a moved BLOCK or ENDBLK handle.
        block.common.owner_handle = 0x1F;
        doc.push_entity(CadEntity(block));
      } else if (kind == 1) {
        BlockEnd end;
        end.common.handle = handle;
        end.common.owner_handle = 0x1F;
        doc.push_entity(CadEntity(end));
      } else {
        doc.push_entity(linked_line(handle, 0x1F));
      }
    }

    // What the test tracks for one entity. The list is filled before the pass runs, and the moves
    // are then replayed on it, so it does not depend on how the pass finds its entities.
    struct Slot {
      EntityKind kind;
      uint64_t handle;
      uint64_t owner;
    };
    std::vector<Slot> expected;
    for (const SharedEntity& e : doc.entities) {
      expected.push_back({e->kind(), e->common().handle, e->common().owner_handle});
    }
    std::map<uint64_t, size_t> expected_index;
    // The index is copied into an ordered map before the pass and again after it, so the two can
    // be compared as a whole.
    for (const auto& entry : doc.entity_index) expected_index[entry.first] = entry.second;
    std::vector<std::pair<uint64_t, uint64_t>> before;
    for (const auto& entry : doc.block_records) {
      before.emplace_back(entry.second.block_entity, entry.second.end_block_entity);
    }

    link_tables_after_dxf_read(doc);

    ASSERT_EQ(doc.block_records.size(), before.size());
    std::unordered_map<uint64_t, size_t> carried;
    // Counts entities of every kind by the handle they had before the pass. It is not lowered when
    // one moves, because it serves just to tell whether a handle was shared at the start.
    for (const Slot& slot : expected) ++carried[slot.handle];
    // Records are replayed in table order, and the order matters: each move changes the list that
    // the next search looks through, so two records naming the same handle take different
    // entities.
    for (size_t r = 0; r < before.size(); ++r) {
      const BlockRecord& record = doc.block_records.entries()[r].second;
      for (bool block : {true, false}) {
        const uint64_t old_handle = block ? before[r].first : before[r].second;
        // The new number is read from the linked record and not predicted. What is tested here is
        // that the right entity, its owner and the index follow that number.
        const uint64_t new_handle = block ? record.block_entity : record.end_block_entity;
        // An old handle of 0 was merely filled in and has no entity to move, and an unchanged
        // handle moves nothing.
        if (old_handle == 0 || old_handle == new_handle) continue;
        const EntityKind kind = block ? EntityKind::Block : EntityKind::BlockEnd;
        // Searches the list as it stands now, with the moves of earlier records already made. A
        // null kind accepts every entity, which is what the index needs.
        auto first_of = [&expected](uint64_t handle, const EntityKind* wanted) -> std::optional<size_t> {
          for (size_t i = 0; i < expected.size(); ++i) {
            if (expected[i].handle == handle && (wanted == nullptr || expected[i].kind == *wanted)) return i;
          }
          return std::nullopt;
        };
        const std::optional<size_t> position = first_of(old_handle, &kind);
        // No entity of this kind carries the old handle any more, so the record has its new number
        // but neither the entities nor the index change.
        if (!position) continue;
        if (carried[old_handle] > 1) ++shared;
        ++moved;
        expected[*position].handle = new_handle;
        expected[*position].owner = record.handle;
        // Take a LINE, a BLOCK and a second BLOCK, all at 0x50, in positions 0 to 2. When a
        // record's BLOCK handle is renumbered, position 1 moves, the new handle maps to 1 and 0x50
        // maps to 0, the LINE, because the first entity left counts whatever its kind. If none is
        // left, the old handle drops out of the index.
        expected_index.erase(old_handle);
        if (const std::optional<size_t> rest = first_of(old_handle, nullptr)) expected_index[old_handle] = *rest;
        expected_index[new_handle] = *position;
      }
    }
    ASSERT_EQ(doc.entities.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(doc.entities[i]->kind(), expected[i].kind) << i;
      EXPECT_EQ(doc.entities[i]->common().handle, expected[i].handle) << i;
      EXPECT_EQ(doc.entities[i]->common().owner_handle, expected[i].owner) << i;
    }
    std::map<uint64_t, size_t> index;
    for (const auto& entry : doc.entity_index) index[entry.first] = entry.second;
    EXPECT_EQ(index, expected_index);
    // Stops at the first failing round, so the output shows one document and not thousands of
    // follow-on failures.
    if (HasFailure()) break;
  }
  // The draw reaches what the cursor and the ordered sets are for.
  EXPECT_GT(moved, 1000u);
  // Counts the moves in which several entities carried the old handle at the start. Other pool
  // values or odds can push either total below its limit even when every round passes.
  EXPECT_GT(shared, 500u);
}
