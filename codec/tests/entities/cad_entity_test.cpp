// The entity union, the common data and the accessor and type-name operations.
#include "entities/cad_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand {
namespace {

// Pins the values that a caller gets without setting anything. Colour, line weight and
// transparency start as by-layer, and an empty linetype name is distinct from the layer name,
// which starts as "0".
TEST(CadEntityCommon, default_is_the_documented_start_value) {
  const CadEntityCommon common;
  EXPECT_EQ(common.handle, 0u);
  EXPECT_EQ(common.owner_handle, 0u);
  EXPECT_EQ(common.layer, "0");
  EXPECT_EQ(common.linetype, "");
  EXPECT_EQ(common.linetype_scale, 1.0);
  EXPECT_EQ(common.color, CadColor::by_layer());
  EXPECT_EQ(common.line_weight, LineWeight::by_layer());
  EXPECT_EQ(common.transparency, CadTransparency::by_layer());
  EXPECT_FALSE(common.invisible);
  // Each of these must read as unset, not as zero. They are joined in a single expectation, so a
  // failure says that at least one is set but not which.
  EXPECT_FALSE(common.layer_handle() || common.linetype_handle() || common.color_name() || common.proxy_graphics() ||
               common.extension_dictionary || common.color_handle() || common.full_visual_style() ||
               common.material_handle() || common.auxiliary_record() || common.entity_mode ||
               common.plot_style_handle());
  EXPECT_TRUE(common.reactors.empty());
  EXPECT_TRUE(common.extended_data.empty());
  EXPECT_EQ(common.raw_record, nullptr);
  EXPECT_EQ(common.cached_geometry(), nullptr);
}

// The handles carry no role of their own: the order of the calls assigns them to full, face and
// edge. The fourth, 0x13, finds no slot left and must not overwrite an earlier one.
TEST(CadEntityCommon, a_fourth_visual_style_handle_is_ignored) {
  CadEntityCommon common;
  for (std::uint64_t h : {0x10u, 0x11u, 0x12u, 0x13u}) common.add_visual_style_handle(h);
  EXPECT_EQ(common.full_visual_style(), 0x10u);
  EXPECT_EQ(common.face_visual_style(), 0x11u);
  EXPECT_EQ(common.edge_visual_style(), 0x12u);
}

// The rarely set members live in a separate block that exists only while one of them is set. The
// test shows that a copy gets a block of its own, that a move carries the values over, and that
// the block goes away with its last member.
TEST(CadEntityCommon, rarely_set_members_read_and_copy_like_optionals) {
  CadEntityCommon common;
  common.set_color_name("BOOK$RED");
  common.set_proxy_graphics(std::vector<std::uint8_t>{1, 2, 3});
  common.set_material_handle(0x40);
  common.set_auxiliary_record(AuxiliaryRecord{{{1, 2}}, 7, 1});
  common.extension_dictionary = 0x50;
  common.reactors = {0x60, 0x61};
  CadEntityCommon copy = common;
  // The copy owns its values: changing it leaves the original as it was.
  copy.set_color_name(*copy.color_name() + "X");
  // Writes straight into the copy's block. If the two objects shared it, the original's graphics
  // would grow to 4 bytes as well. The dereferences rely on the graphics having been set above.
  copy.extras_if_set()->proxy_graphics->push_back(4);
  // Unsets one member while the others remain, so the copy keeps its block and the original keeps
  // 0x40.
  copy.set_material_handle(std::nullopt);
  copy.reactors.push_back(0x62);
  copy.extension_dictionary = 0x51;
  EXPECT_EQ(common.color_name(), "BOOK$RED");
  EXPECT_EQ(copy.color_name(), "BOOK$REDX");
  EXPECT_EQ(common.proxy_graphics()->size(), 3u);
  EXPECT_EQ(copy.proxy_graphics()->size(), 4u);
  EXPECT_EQ(common.material_handle(), 0x40u);
  EXPECT_FALSE(copy.material_handle().has_value());
  EXPECT_EQ(copy.auxiliary_record(), common.auxiliary_record());
  EXPECT_EQ(common.reactors, (std::vector<std::uint64_t>{0x60, 0x61}));
  EXPECT_EQ(copy.reactors, (std::vector<std::uint64_t>{0x60, 0x61, 0x62}));
  EXPECT_EQ(common.extension_dictionary, 0x50u);
  // Moving takes the values over.
  CadEntityCommon moved = std::move(copy);
  EXPECT_EQ(moved.color_name(), "BOOK$REDX");
  EXPECT_EQ(moved.extension_dictionary, 0x51u);
  // Unsetting the last rare member releases their block.
  for (CadEntityCommon* c : {&common, &moved}) {
    c->set_color_name(std::nullopt);
    c->set_proxy_graphics(std::nullopt);
    c->set_material_handle(std::nullopt);
    c->set_auxiliary_record(std::nullopt);
    // The reactors and the extension dictionary are still set at this point, so a null result also
    // shows that neither of them keeps the block alive.
    EXPECT_EQ(c->extras_if_set(), nullptr);
  }
}

// Unlike the other rare members, the cached geometry is shared by copies and not duplicated, so
// giving it up in one object must leave it usable in the others.
TEST(CadEntityCommon, cached_geometry_is_shared_between_copies_and_released) {
  CadEntityCommon common;
  auto cache = std::make_shared<CachedGeometry>();
  common.set_cached_geometry(cache);
  const CadEntityCommon copy = common;
  EXPECT_EQ(copy.cached_geometry(), cache);
  // The three owners are the local pointer, common and copy.
  EXPECT_EQ(cache.use_count(), 3);
  common.release_cached_geometry();
  EXPECT_EQ(common.cached_geometry(), nullptr);
  // The cache was the only rare member set here, so releasing it must free the block too.
  EXPECT_EQ(common.extras_if_set(), nullptr);
  EXPECT_EQ(copy.cached_geometry(), cache);
}

// A handle may be absent, or present with the value 0, and the two must stay distinguishable after
// a copy. The cases also mix handles that fit in 32 bits with wider ones, because the wide ones
// are stored elsewhere.
TEST(CadEntityCommon, layer_and_linetype_handles_keep_presence_apart_from_value) {
  struct Case {
    std::optional<std::uint64_t> layer;
    std::optional<std::uint64_t> linetype;
  };
  // The smallest handle that no longer fits in 32 bits.
  constexpr std::uint64_t kWide = std::uint64_t{1} << 32;
  // UINT32_MAX and kWide lie on the two sides of the 32-bit edge. The largest narrow value is
  // where a mark for "absent" or "wide" could clash with a real handle, so it is tried for both
  // the layer and the linetype.
  for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{0u, std::nullopt}, Case{std::nullopt, 0x15u},
                        Case{0x10u, 0x15u}, Case{UINT64_MAX, 0u}, Case{UINT32_MAX, kWide},
                        Case{kWide + 5, UINT32_MAX}}) {
    CadEntityCommon common;
    common.set_layer_handle(c.layer);
    common.set_linetype_handle(c.linetype);
    const CadEntityCommon copy = common;
    EXPECT_EQ(copy.layer_handle(), c.layer);
    EXPECT_EQ(copy.linetype_handle(), c.linetype);
    // Setting a small handle or none over a wide one leaves nothing out of line.
    CadEntityCommon reset = copy;
    // Starts from a copy that may hold wide handles. Writing a narrow one and clearing the other
    // must also drop the stored wide values, or the null check on the block below fails.
    reset.set_layer_handle(0x20u);
    reset.set_linetype_handle(std::nullopt);
    EXPECT_EQ(reset.layer_handle(), std::optional<std::uint64_t>(0x20u));
    EXPECT_EQ(reset.linetype_handle(), std::nullopt);
    EXPECT_EQ(reset.extras_if_set(), nullptr);
  }
  // The handles share the common data's scalars instead of two words of their own.
  EXPECT_LE(sizeof(CadEntityCommon), 128u);
}

// An empty RareVector has a null data pointer, yet its iterators must compare equal so that a loop
// over it ends at once.
TEST(RareVector, an_empty_vector_holds_no_storage_and_copies_deeply) {
  RareVector<std::uint64_t> values;
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(values.data(), nullptr);
  EXPECT_EQ(values.begin(), values.end());
  // Assigning an empty vector must not allocate storage just to hold nothing.
  values = std::vector<std::uint64_t>{};
  EXPECT_EQ(values.data(), nullptr);
  values.push_back(1);
  values.emplace_back(3);
  // Inserts before the 3, so the values become 1, 2, 3.
  values.insert(values.begin() + 1, 2);
  RareVector<std::uint64_t> copy = values;
  copy[0] = 9;
  EXPECT_EQ(values, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(copy, (std::vector<std::uint64_t>{9, 2, 3}));
  // Binds to a plain vector reference, so code that takes a std::vector can read a RareVector.
  const std::vector<std::uint64_t>& as_vector = values;
  EXPECT_EQ(as_vector.size(), 3u);
  copy.erase(copy.begin());
  EXPECT_EQ(copy.front(), 2u);
  copy.clear();
  // A std::vector may keep its buffer after clear; this type must let it go and return to the null
  // state.
  EXPECT_EQ(copy.data(), nullptr);
  RareVector<std::uint64_t> empty;
  // There is no storage for begin() to point into here, so insert has to create it before it
  // places the value.
  empty.insert(empty.begin(), 7);
  EXPECT_EQ(empty, (std::vector<std::uint64_t>{7}));
  EXPECT_NE(empty, values);
}

// Sets several small fields together and reads them from a copy, so that a value which spills into
// its neighbour shows up.
TEST(CadEntityCommon, the_small_dwg_flags_keep_their_values_apart) {
  struct Case {
    std::uint8_t material;
    std::uint8_t plot_style;
    std::uint8_t reserved;
    std::uint8_t shadow;
  };
  // The rows put large values next to zeros: material 3 beside plot style 0 and the reverse, and
  // shadow flags at the full byte value of 255.
  for (const Case& c : {Case{3, 0, 1, 0}, Case{0, 3, 0, 255}, Case{2, 1, 1, 17}, Case{1, 2, 0, 3}}) {
    CadEntityCommon common;
    common.material_flags = c.material;
    common.plot_style_flags = c.plot_style;
    common.reserved_flag = c.reserved;
    common.shadow_flags = c.shadow;
    common.invisible = true;
    common.entity_mode = 2;
    const CadEntityCommon copy = common;
    EXPECT_EQ(copy.material_flags, c.material);
    EXPECT_EQ(copy.plot_style_flags, c.plot_style);
    EXPECT_EQ(copy.reserved_flag, c.reserved);
    EXPECT_EQ(copy.shadow_flags, c.shadow);
    EXPECT_TRUE(copy.invisible);
    EXPECT_EQ(copy.entity_mode, std::optional<std::uint8_t>(2));
    // Never assigned in this test, so it must still hold its default after the writes to the other
    // fields.
    EXPECT_EQ(copy.transparency, CadTransparency::by_layer());
  }
}

TEST(AttDef, assigning_a_definition_replaces_its_embedded_mtext_with_a_deep_copy) {
  AttDef source;
  source.embedded_mtext = MText{};
  source.embedded_mtext->insertion_point = {1, 2, 3};
  AttDef target;
  target.embedded_mtext = MText{};
  target.embedded_mtext->insertion_point = {9, 9, 9};
  // The target already holds a text, so the assignment has to replace an existing value and not
  // merely fill an empty one.
  target = source;
  ASSERT_TRUE(target.embedded_mtext.has_value());
  EXPECT_EQ(target.embedded_mtext->insertion_point, (Vector3{1, 2, 3}));
  // The copy owns its own text: changing it leaves the source alone.
  target.embedded_mtext->insertion_point = {4, 5, 6};
  EXPECT_EQ(source.embedded_mtext->insertion_point, (Vector3{1, 2, 3}));
  // A source without one clears the target's.
  const AttDef empty;
  // Fills the target again first, so that the next assignment has something to clear.
  target = source;
  target = empty;
  EXPECT_FALSE(target.embedded_mtext.has_value());
  // Assigning a definition to itself keeps its text.
  AttDef& alias = source;
  // Source and target are the same object here. An assignment that dropped the target's text
  // before copying would lose the only one there is.
  source = alias;
  ASSERT_TRUE(source.embedded_mtext.has_value());
  EXPECT_EQ(source.embedded_mtext->insertion_point, (Vector3{1, 2, 3}));
}

// Checks the size of an entity together with its value semantics: the record sits behind a
// pointer, so each copy must duplicate what the pointer refers to.
TEST(CadEntity, entities_stay_two_words_and_every_kind_copies_deeply) {
  // Every record lives behind the entity's pointer, so an entity is the
  // pointer and the tag whatever its kind.
  EXPECT_LE(sizeof(CadEntityCommon), 128u);
  EXPECT_LE(sizeof(CadEntity), 2 * sizeof(void*));
  Spline spline;
  spline.control_points = {{0, 0, 0}, {1, 1, 0}};
  CadEntity original(spline);
  CadEntity copy = original;
  // Clears the points through the copy's own record. Shared storage would empty the original as
  // well.
  copy.get_if<Spline>()->control_points.clear();
  copy.common_mut().layer = "other";
  EXPECT_EQ(original.get_if<Spline>()->control_points.size(), 2u);
  EXPECT_EQ(original.common().layer, "0");
  CadEntity moved = std::move(copy);
  EXPECT_EQ(moved.common().layer, "other");
  // Assigns to an entity that was just moved from; it must accept a new value and be fully usable
  // again.
  copy = original;
  EXPECT_EQ(copy.get_if<Spline>()->control_points.size(), 2u);
  // A boxed kind reads the same through the union.
  Text text;
  text.text = "boxed";
  text.common.layer = "Notes";
  const CadEntity boxed(text);
  const CadEntity boxed_copy = boxed;
  EXPECT_EQ(boxed_copy.get_if<Text>()->text, "boxed");
  EXPECT_EQ(boxed_copy.common().layer, "Notes");
  // Equal contents are not enough: the two entities must hold different records, or the pointers
  // would match.
  EXPECT_NE(boxed_copy.get_if<Text>(), boxed.get_if<Text>());
}

TEST(DefaultRecords, named_defaults_give_the_documented_values) {
  // The length of (0, 3, 4) is 5, so the stored direction is (0, 0.6, 0.8). The zero vector on the
  // next line cannot be scaled to unit length and is kept as it is.
  EXPECT_EQ(XLine::make({1, 2, 3}, {0, 3, 4}).direction, Vector3(0, 0.6, 0.8));
  EXPECT_EQ(XLine::make({1, 2, 3}, {0, 0, 0}).direction, Vector3(0, 0, 0));
  struct Case {
    Vector3 a;
    Vector3 b;
    double measurement;
  };
  // The measurement is the straight distance between the points: (3, 4, 0) gives 5 and (1, 2, 2)
  // gives 3. A new linear dimension gets that same distance although its rotation is 0; it is not
  // reduced to the x difference of 1.
  for (const Case& c : {Case{{0, 0, 0}, {3, 4, 0}, 5.0}, Case{{0, 0, 0}, {1, 2, 2}, 3.0}}) {
    const Dimension aligned = Dimension::new_aligned(c.a, c.b);
    const Dimension linear = Dimension::new_linear(c.a, c.b);
    EXPECT_EQ(aligned.kind(), Dimension::Kind::Aligned);
    EXPECT_EQ(linear.kind(), Dimension::Kind::Linear);
    EXPECT_DOUBLE_EQ(aligned.data().measurement, c.measurement);
    EXPECT_DOUBLE_EQ(linear.data().measurement, c.measurement);
    EXPECT_EQ(std::get<DimensionAligned>(aligned.value).second_point, c.b);
    EXPECT_EQ(std::get<DimensionLinear>(linear.value).first_point, c.a);
    EXPECT_EQ(std::get<DimensionLinear>(linear.value).rotation, 0.0);
    EXPECT_EQ(std::get<DimensionLinear>(linear.value).oblique_angle, 0.0);
  }
  const MultiLeader leader = new_multileader();
  EXPECT_TRUE(leader.context.roots.empty());
  EXPECT_EQ(leader.text_left_attachment, 2);
  // Every attachment of a new multileader and of its context starts at 2, the
  // value a text attachment of 0 maps to.
  EXPECT_EQ(leader.text_right_attachment, 2);
  EXPECT_EQ(leader.text_attachment_point, 2);
  EXPECT_EQ(leader.context.text_left_attachment, 2);
  EXPECT_EQ(leader.context.text_right_attachment, 2);
  EXPECT_EQ(leader.context.text_attachment, 2);
  EXPECT_EQ(leader.context.flow_direction, 1);
  EXPECT_TRUE(leader.context.word_break);
  EXPECT_EQ(new_leader().dimension_style, "Standard");
  // The 8 is the bit of the flag that marks a 3D polyline. It is on by default, and no other flag
  // is.
  EXPECT_EQ(Polyline3D::new_default().dxf_flags(), 8);
  EXPECT_EQ(Spline::new_default().normal, Vector3(0, 0, 1));
  EXPECT_EQ(Spline::new_default().degree, 3);
  // The OLE2FRAME a DWG record starts from: version 2, embedded object,
  // corners (1, 1, 0) and (0, 0, 0), no description and no payload data.
  const Ole2Frame frame = Ole2Frame::new_default();
  EXPECT_EQ(frame.version, 2);
  EXPECT_EQ(frame.object_type, 2);
  // The first corner is the larger one, so code that reads a frame must not take the first corner
  // for the minimum.
  EXPECT_EQ(frame.first_corner, Vector3(1, 1, 0));
  EXPECT_EQ(frame.second_corner, Vector3(0, 0, 0));
  EXPECT_TRUE(frame.description.empty());
  EXPECT_FALSE(frame.payload.compound.compound.has_value());
  EXPECT_TRUE(frame.payload.compound.prefix.empty());
  EXPECT_EQ(frame.common.layer, "0");
  const Mesh mesh = Mesh::new_default();
  EXPECT_EQ(mesh.version, 2);
  EXPECT_TRUE(mesh.blend_crease);
  const UnknownEntity unknown = UnknownEntity::from_class_name("ACME_THING");
  EXPECT_EQ(unknown.dxf_name, "ACME_THING");
  EXPECT_EQ(unknown.source_version, 255);
  EXPECT_FALSE(unknown.raw_dwg_record.has_value());
  // From a borrowed name: the same entity, default common data included.
  const std::string_view borrowed = "ACME_THING";
  const UnknownEntity made = UnknownEntity::make(borrowed);
  EXPECT_EQ(made.dxf_name, "ACME_THING");
  EXPECT_EQ(made.common.layer, "0");
  EXPECT_EQ(made.common.linetype_scale, 1.0);
  EXPECT_EQ(made.source_version, 255);
}

// The BLOCK that opens a definition read from DWG: the name and base point it
// is given, empty further texts and the default common data, an empty name too.
TEST(DefaultRecords, block_from_a_name_and_base_point) {
  for (const char* name : {"", "Door"}) {
    const Block block = Block::make(name, {1, 2, 3});
    EXPECT_EQ(block.name, name);
    EXPECT_EQ(block.base_point, Vector3(1, 2, 3));
    EXPECT_EQ(block.description, "");
    EXPECT_EQ(block.xref_path, "");
    EXPECT_EQ(block.common.layer, "0");
    EXPECT_EQ(block.common.linetype_scale, 1.0);
    EXPECT_EQ(block.common.handle, 0u);
  }
}

// Both members are shared pointers, so a copy refers to the same objects and costs no duplication
// of them.
TEST(CadEntityCommon, copies_share_the_cached_geometry_and_the_raw_record) {
  CadEntityCommon common;
  common.set_cached_geometry(std::make_shared<CachedGeometry>());
  common.raw_record = std::make_shared<SourceRecord>();
  const CadEntityCommon copy = common;
  EXPECT_EQ(copy.cached_geometry(), common.cached_geometry());
  EXPECT_EQ(copy.raw_record, common.raw_record);
  // Only common and copy own the cache, since the pointer passed in was a temporary. The count
  // also requires that the accessor does not hand out a further share, which would make it 3.
  EXPECT_EQ(common.cached_geometry().use_count(), 2);
}

// The top byte selects the meaning and, for a value, the low byte holds opacity, so 0xFF becomes
// transparency 0 and 0x00 becomes 255. A top byte of 2 or 3 gives a value and 1 gives by-block.
// The cases with 0 and 4 fall back to by-layer, which has no number to write and returns nothing.
TEST(CadTransparency, group_440_values) {
  EXPECT_EQ(CadTransparency::from_dxf(0x020000FF), CadTransparency::value(0));
  EXPECT_EQ(CadTransparency::from_dxf(0x020000FF).to_dxf(), 0x020000FF);
  EXPECT_EQ(CadTransparency::from_dxf(0x03000000), CadTransparency::value(255));
  EXPECT_EQ(CadTransparency::from_dxf(0x01000000), CadTransparency::by_block());
  EXPECT_EQ(CadTransparency::by_block().to_dxf(), 16777216);
  EXPECT_EQ(CadTransparency::from_dxf(0x04000010), CadTransparency::by_layer());
  EXPECT_EQ(CadTransparency::from_dxf(0), CadTransparency::by_layer());
  EXPECT_FALSE(CadTransparency::by_layer().to_dxf().has_value());
}

// The tags follow the order of the kinds, so a kind inserted in the middle would shift those after
// it. Samples at 0, 10, 30 and 47 catch such a shift.
TEST(CadEntity, kinds_keep_their_tag_order_and_boxed_records_are_deep_copied) {
  EXPECT_EQ(CadEntity(Point{}).tag(), 0u);
  EXPECT_EQ(CadEntity(MText{}).tag(), 10u);
  EXPECT_EQ(CadEntity(Solid3D{}).tag(), 30u);
  EXPECT_EQ(CadEntity(UnknownEntity{}).tag(), 47u);
  // Ties the number of alternatives to the separate count constant, so a kind added to one but not
  // to the other fails here.
  EXPECT_EQ(std::variant_size_v<CadEntity::Variant>, kEntityKindCount);

  MText mtext;
  mtext.text = "first";
  CadEntity original(mtext);
  CadEntity copy = original;
  copy.get_if<MText>()->text = "second";
  EXPECT_EQ(original.get_if<MText>()->text, "first");
  EXPECT_EQ(copy.get_if<MText>()->text, "second");
  // Asking for a kind that the entity does not hold gives null and not a converted record.
  EXPECT_EQ(original.get_if<Line>(), nullptr);
  // A default entity is a LINE with default data.
  const CadEntity line;
  // A default entity is a line although tag 0 belongs to the point, so it does not follow the
  // first kind in tag order.
  EXPECT_EQ(line.kind(), EntityKind::Line);
  ASSERT_NE(line.get_if<Line>(), nullptr);
  EXPECT_EQ(line.get_if<Line>()->end, Vector3(0, 0, 0));
  EXPECT_EQ(line.get_if<Line>()->normal, Vector3(0, 0, 1));
  EXPECT_EQ(entity_type_name(line), "LINE");
}

TEST(EntityInterface, accessors_act_on_the_common_data) {
  CadEntity entity(Line{});
  // The interface object refers to this entity and does not copy it: the layer set through it is
  // read back from the entity itself further down.
  auto e = entity.as_entity_trait();
  e.set_handle(0x2A);
  e.set_layer("Walls");
  e.set_color(CadColor::index(3));
  e.set_line_weight(LineWeight::of(35));
  e.set_transparency(CadTransparency::value(40));
  e.set_invisible(true);
  EXPECT_EQ(e.handle(), 0x2Au);
  EXPECT_EQ(e.layer(), "Walls");
  EXPECT_EQ(e.color(), CadColor::index(3));
  EXPECT_EQ(e.line_weight(), LineWeight::of(35));
  EXPECT_EQ(e.transparency(), CadTransparency::value(40));
  EXPECT_TRUE(e.is_invisible());
  EXPECT_EQ(entity.common().layer, "Walls");
  // An empty layer name is stored as given and is not replaced by "0".
  e.set_layer("");
  EXPECT_EQ(e.layer(), "");
}

// An attribute has an invisible flag of its own beside the one in the common data, and the
// interface reports it invisible if either is set.
TEST(EntityInterface, attribute_flag_counts_for_invisibility) {
  Attrib attrib = Attrib::make("TAG", "value");
  EXPECT_FALSE(CadEntity(attrib).as_entity_trait().is_invisible());
  attrib.invisible = true;
  CadEntity entity(attrib);
  // Clears only the common flag. The attribute's own flag stays set, so the entity still reads as
  // invisible.
  entity.as_entity_trait().set_invisible(false);
  EXPECT_TRUE(entity.as_entity_trait().is_invisible());
  EXPECT_TRUE(entity.get_if<Attrib>()->invisible);
  AttDef attdef;
  attdef.invisible = true;
  EXPECT_TRUE(CadEntity(attdef).as_entity_trait().is_invisible());
}

// Each dimension kind carries its own common data, so an accessor must find the active alternative
// first. A layer written to any other place would be missing from the ArcDimension read here.
TEST(EntityInterface, dimension_accessors_reach_the_active_kind) {
  Dimension dimension;
  dimension.value.emplace<ArcDimension>();
  CadEntity entity(dimension);
  entity.as_entity_trait().set_layer("Dims");
  EXPECT_EQ(std::get<ArcDimension>(entity.get_if<Dimension>()->value).common.layer, "Dims");
  EXPECT_EQ(entity.as_entity_trait().type_name(), "ARC_DIMENSION");
}

// The name depends on the kind and for some kinds on the record's content too: an insert, a
// dimension or an underlay picks its name from its fields. Several polyline and mesh kinds share
// POLYLINE, so a name does not always lead back to a single kind.
TEST(EntityInterface, type_names) {
  struct Case {
    CadEntity entity;
    std::string_view name;
  };
  // The flag alone, two columns alone or two rows alone must each be enough to turn INSERT into
  // MINSERT.
  Insert minsert_flag;
  minsert_flag.is_minsert = true;
  Insert two_columns;
  two_columns.column_count = 2;
  Insert two_rows;
  two_rows.row_count = 2;
  const Case cases[] = {
      {Insert{}, "INSERT"},
      {minsert_flag, "MINSERT"},
      {two_columns, "MINSERT"},
      {two_rows, "MINSERT"},
      {Dimension::default_of_type(0), "DIMENSION_LINEAR"},
      {Dimension::default_of_type(1), "DIMENSION_ALIGNED"},
      {Dimension::default_of_type(6), "DIMENSION_ORDINATE"},
      {Underlay::default_of_kind(0), "PDFUNDERLAY"},
      {Underlay::default_of_kind(1), "DWFUNDERLAY"},
      {Underlay::default_of_kind(2), "DGNUNDERLAY"},
      {Polyline2D{}, "POLYLINE"},
      {PolyfaceMesh{}, "POLYLINE"},
      {PolygonMesh{}, "POLYLINE"},
      {Surface::default_of_kind(3), "SURFACE"},
      {ExtendedEntity{}, "EXTENDED_ENTITY"},
      {Face3D{}, "3DFACE"},
      {RasterImage{}, "IMAGE"},
      {BlockEnd{}, "ENDBLK"},
      {TableEntity{}, "ACAD_TABLE"},
      {UnknownEntity{}, "UNKNOWN"},
      {Attrib::make("T", "v"), "ATTRIB"},
      {Solid{}, "SOLID"},
      // Every other kind gives the name of its own table row.
      {Point{}, "POINT"},
      {Line{}, "LINE"},
      {Circle{}, "CIRCLE"},
      {Arc{}, "ARC"},
      {Ellipse{}, "ELLIPSE"},
      {Polyline{}, "POLYLINE"},
      {Polyline3D{}, "POLYLINE"},
      {LwPolyline{}, "LWPOLYLINE"},
      {Text{}, "TEXT"},
      {MText{}, "MTEXT"},
      {Spline{}, "SPLINE"},
      {Helix{}, "HELIX"},
      {Hatch{}, "HATCH"},
      {Block{}, "BLOCK"},
      {Ray{}, "RAY"},
      {XLine{}, "XLINE"},
      {Viewport{}, "VIEWPORT"},
      {AttDef{}, "ATTDEF"},
      {Leader{}, "LEADER"},
      {MultiLeader{}, "MULTILEADER"},
      {MLine{}, "MLINE"},
      {Mesh{}, "MESH"},
      {Solid3D{}, "3DSOLID"},
      {Region{}, "REGION"},
      {Body{}, "BODY"},
      {Tolerance{}, "TOLERANCE"},
      {Wipeout{}, "WIPEOUT"},
      {Shape{}, "SHAPE"},
      {Seqend{}, "SEQEND"},
      {Ole2Frame{}, "OLE2FRAME"},
      {Light{}, "LIGHT"},
      {SectionLine{}, "SECTIONLINE"},
      {DrawingView{}, "DRAWINGVIEW"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.entity.as_entity_trait().type_name(), c.name) << c.name;
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// Several words lead to one kind: 72, 64 and 16 all decode to a dynamic block entity. The kind
// alone therefore cannot give the word back, and the record has to keep it.
TEST(ExtendedEntityRecord, tag_words_decode_to_kinds) {
  EXPECT_EQ(ExtendedEntity::kind_of_tag_word(87), ExtendedEntity::Kind::Named);
  EXPECT_EQ(ExtendedEntity::kind_of_tag_word(73), ExtendedEntity::Kind::Camera);
  EXPECT_EQ(ExtendedEntity::kind_of_tag_word(72), ExtendedEntity::Kind::DynamicBlockEntity);
  EXPECT_EQ(ExtendedEntity::kind_of_tag_word(64), ExtendedEntity::Kind::DynamicBlockEntity);
  EXPECT_EQ(ExtendedEntity::kind_of_tag_word(16), ExtendedEntity::Kind::DynamicBlockEntity);
  ExtendedEntity legacy;
  // For this payload the word is derived from the legacy kind: 2 gives 85.
  legacy.payload.emplace<ExtendedLegacy>().legacy_kind = 2;
  EXPECT_EQ(legacy.tag_word(), 85u);
  ExtendedEntity dynamic;
  // The stored inner tag is returned unchanged, so an entity read with 64 is not written with
  // another word of the same kind.
  dynamic.payload.emplace<DynamicBlockEntity>().inner_tag = 64;
  EXPECT_EQ(dynamic.tag_word(), 64u);
  EXPECT_EQ(CadEntity(dynamic).as_entity_trait().type_name(), "EXTENDED_ENTITY");
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// The worked examples of the packed group 70 and the cases at its edges.
TEST(FlagWords, spline_group_70_examples) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain function pointer. Each one
    // receives a fresh Spline.
    void (*set)(Spline&);
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"closed periodic control-point spline, chord, clear word", [](Spline& s) {
         s.control_points = {{0, 0, 0}, {1, 0, 0}};
         // Closed gives 1 and periodic gives 2. With control points only and a clear stored word,
         // no parameterization bit is added.
         s.closed = s.periodic = true;
       }, 3},
      {"planar fit-point spline, chord", [](Spline& s) {
         s.fit_points = {{0, 0, 0}, {1, 1, 0}};
         // 1064 is 1024 for the fit method, 32 for chord and 8 for planar. Here the chord bit
         // appears although the stored word is clear.
         s.planar = true;
       }, 1064},
      {"fit and control points without the method flag", [](Spline& s) {
         s.fit_points = {{0, 0, 0}, {1, 1, 0}};
         s.control_points = {{0, 0, 0}};
         // Parameterization 1 gives 64. Since control points are present as well, 1024 is left out
         // unless the method flag asks for it, as it does in the next row.
         s.knot_parameterization = 1;
       }, 64},
      {"fit and control points with the method flag", [](Spline& s) {
         s.fit_points = {{0, 0, 0}, {1, 1, 0}};
         s.control_points = {{0, 0, 0}};
         s.method_flags = 1;
         s.knot_parameterization = 2;
       }, 1024 + 128},
      {"parameterization 7 keeps stored bits 5 to 8 and 11 to 15", [](Spline& s) {
         s.control_points = {{0, 0, 0}};
         s.knot_parameterization = 7;
         // Parameterization 7 has no bit of its own, so bits 5 to 8 come from the stored word:
         // 0x1E0, plus 0xF800 for bits 11 to 15. The five lowest bits come from the spline's own
         // flags, which are all false here.
         s.spline_flags = 0xFFFF;
       }, 0xF9E0},
      {"stored bits 9 and 10 are never copied", [](Spline& s) {
         s.control_points = {{0, 0, 0}};
         s.spline_flags = 512 | 1024;
       }, 0},
  };
  for (const Case& c : cases) {
    Spline s;
    c.set(s);
    EXPECT_EQ(s.dxf_flags(), c.expected) << c.name;
  }
}

TEST(FlagWords, spline_group_70) {
  Spline control;
  control.control_points = {{0, 0, 0}};
  EXPECT_EQ(control.dxf_flags(), 0);
  // A stored parameterization bit makes a control-point spline write one too, but which one
  // follows from knot_parameterization. That is still chord, so the 64 comes out as 32.
  control.spline_flags = 64;  // read with a parameterization bit
  EXPECT_EQ(control.dxf_flags(), 32);
  control.closed = true;
  control.rational = true;
  control.flag_bit512 = true;
  // From the stored word 4096 is kept as it is, while 64 again only calls for the chord bit 32.
  // The 512, 4 and 1 come from the three flags set above.
  control.spline_flags = 4096 | 64;
  EXPECT_EQ(control.dxf_flags(), 4096 + 512 + 32 + 4 + 1);

  Spline fit;
  fit.fit_points = {{0, 0, 0}, {1, 1, 0}};
  EXPECT_EQ(fit.dxf_flags(), 1024 + 32);
  // Parameterization 15 gives 256. The value 7, set next, takes the stored 128 instead.
  fit.knot_parameterization = 15;
  EXPECT_EQ(fit.dxf_flags(), 1024 + 256);
  fit.knot_parameterization = 7;
  fit.spline_flags = 128;
  EXPECT_EQ(fit.dxf_flags(), 1024 + 128);

  Spline read;
  // Reading splits the word into separate fields and also keeps it whole in spline_flags. The 128
  // gives parameterization 2, and with 1024 present method_flags becomes 15.
  read.set_dxf_flags(1024 + 512 + 128 + 8 + 1);
  EXPECT_TRUE(read.closed);
  EXPECT_TRUE(read.planar);
  EXPECT_TRUE(read.flag_bit512);
  EXPECT_EQ(read.knot_parameterization, 2u);
  EXPECT_EQ(read.method_flags, 15u);
  EXPECT_EQ(read.spline_flags, 1024 + 512 + 128 + 8 + 1);

  // The value read is kept: its bits from 2048 up are written back.
  Spline kept;
  kept.control_points = {{0, 0, 0}};
  kept.set_dxf_flags(4096 + 512 + 16 + 4 + 2);
  EXPECT_FALSE(kept.closed);
  EXPECT_TRUE(kept.periodic);
  EXPECT_TRUE(kept.rational);
  EXPECT_FALSE(kept.planar);
  EXPECT_TRUE(kept.linear);
  EXPECT_EQ(kept.method_flags, 2u);
  // A full round trip: the word held no parameterization bit, so none is added on writing, and
  // 4096 comes back from the stored word.
  EXPECT_EQ(kept.dxf_flags(), 4096 + 512 + 16 + 4 + 2);
  kept.set_dxf_flags(64);
  EXPECT_EQ(kept.knot_parameterization, 1u);
  // Each call replaces the result of the one before: the parameterization goes from 1 to 15, and
  // method_flags ends at 0.
  kept.set_dxf_flags(256);
  EXPECT_EQ(kept.knot_parameterization, 15u);
  EXPECT_EQ(kept.method_flags, 0u);
}

TEST(FlagWords, attributes_dimensions_lines) {
  Attrib attrib;
  // Sets invisible with 1, preset with 8 and the seventh bit with 128. The sum of 137 must come
  // back unchanged, and the flags not named must stay false.
  attrib.set_attribute_flags(1 | 8 | 128);
  EXPECT_TRUE(attrib.invisible && attrib.preset && attrib.flag_bit7);
  EXPECT_FALSE(attrib.constant || attrib.verify || attrib.flag_bit4);
  EXPECT_EQ(attrib.attribute_flags(), 137);
  AttDef attdef;
  attdef.set_attribute_flags(2 | 4 | 16);
  EXPECT_EQ(attdef.attribute_flags(), 22);

  Dimension ordinate = Dimension::default_of_type(6);
  std::get<DimensionOrdinate>(ordinate.value).x_type = true;
  ordinate.data().user_text_position = true;
  // Type 6, plus 64 for the x type and 128 for the user text position.
  EXPECT_EQ(ordinate.dxf_type_flags(), 6 + 64 + 128);
  // The DWG bit has the opposite sense: it is set while the text is in its default place. A user
  // position therefore gives 0 here, and the untouched arc dimension below gives 1.
  EXPECT_EQ(ordinate.dwg_flags_for_output(), 0);
  EXPECT_EQ(Dimension::default_of_type(0).dxf_type_flags(), 0);
  Dimension arc;
  arc.value.emplace<ArcDimension>();
  EXPECT_EQ(arc.dxf_type_flags(), 8);
  EXPECT_EQ(arc.dwg_flags_for_output(), 1);
  // Every kind gives its own type number; only bit value 1 of the DWG flags
  // byte follows the user text position, the other bits stay as stored.
  struct KindCase {
    const char* name;
    void (*make)(Dimension&);
    std::int16_t type;
  };
  // A large radial dimension shares type 4 with the radius kind, so the number alone does not
  // identify the kind. The arc dimension uses 8.
  const KindCase kinds[] = {
      {"linear", [](Dimension& d) { d.value.emplace<DimensionLinear>(); }, 0},
      {"aligned", [](Dimension& d) { d.value.emplace<DimensionAligned>(); }, 1},
      {"two-line angular", [](Dimension& d) { d.value.emplace<DimensionAngular2Line>(); }, 2},
      {"diameter", [](Dimension& d) { d.value.emplace<DimensionDiameter>(); }, 3},
      {"radius", [](Dimension& d) { d.value.emplace<DimensionRadius>(); }, 4},
      {"three-point angular", [](Dimension& d) { d.value.emplace<DimensionAngular3Point>(); }, 5},
      {"ordinate", [](Dimension& d) { d.value.emplace<DimensionOrdinate>(); }, 6},
      {"arc", [](Dimension& d) { d.value.emplace<ArcDimension>(); }, 8},
      {"large radial", [](Dimension& d) { d.value.emplace<LargeRadialDimension>(); }, 4},
  };
  for (const KindCase& k : kinds) {
    SCOPED_TRACE(k.name);
    Dimension dimension;
    k.make(dimension);
    EXPECT_EQ(dimension.dxf_type_flags(), k.type);
    // Starts with bit 1 clear and the position not set by the user, so output must set the bit:
    // 0xF6 becomes 0xF7. The second half starts from 0xF7 with a user position and must clear it.
    dimension.data().dwg_flags = 0xF6;
    EXPECT_EQ(dimension.dwg_flags_for_output(), 0xF7);
    dimension.data().user_text_position = true;
    EXPECT_EQ(dimension.dxf_type_flags(), k.type + 128);
    dimension.data().dwg_flags = 0xF7;
    EXPECT_EQ(dimension.dwg_flags_for_output(), 0xF6);
  }

  LwPolyline lw;
  lw.closed = true;
  lw.plinegen = true;
  EXPECT_EQ(lw.dxf_flags(), 129);
  MLine mline;
  // Bit 1 is derived from whether the mline has vertices, whatever is stored. With none it is
  // removed, so 0x0F gives 0x0E; with one vertex it is added to a stored 0.
  mline.mline_flags = 0x0F;
  EXPECT_EQ(mline.dxf_flags(), 0x0E);
  mline.vertices.resize(1);
  mline.mline_flags = 0;
  EXPECT_EQ(mline.dxf_flags(), 1);
  Polyline3D polyline;
  polyline.closed = true;
  polyline.plinegen = true;
  // The 8 was never assigned here; it is the default of a Polyline3D.
  EXPECT_EQ(polyline.dxf_flags(), 1 + 8 + 128);
  // Each stored flag gives its own bit value.
  struct PolylineFlag {
    // A pointer to a member lets one loop set a different flag in each pass.
    bool Polyline3D::*flag;
    std::int16_t bit;
  };
  for (const PolylineFlag& f : {PolylineFlag{&Polyline3D::closed, 1}, PolylineFlag{&Polyline3D::spline_fit, 4},
                                PolylineFlag{&Polyline3D::polyline_3d, 8}, PolylineFlag{&Polyline3D::polygon_mesh, 16},
                                PolylineFlag{&Polyline3D::closed_n, 32}, PolylineFlag{&Polyline3D::polyface_mesh, 64},
                                PolylineFlag{&Polyline3D::plinegen, 128}}) {
    Polyline3D single;
    // This flag is on by default and would add 8 to the other cases. In its own case the next line
    // turns it on again.
    single.polyline_3d = false;
    single.*f.flag = true;
    EXPECT_EQ(single.dxf_flags(), f.bit);
  }
  Underlay underlay;
  underlay.flags = 18 & 0x1F;
  // The bit worth 16 follows this flag and not the stored word: flags holds 18, that is 16 + 2,
  // and turning the flag off leaves only 2.
  underlay.flags_bit4 = true;
  EXPECT_EQ(underlay.dxf_flags(), 18);
  underlay.flags_bit4 = false;
  EXPECT_EQ(underlay.dxf_flags(), 2);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(RayAndXLine, directions_are_unit_and_a_unit_direction_is_kept_bit_for_bit) {
  struct Case {
    Vector3 given;
    Vector3 stored;
  };
  // The first direction is the shortest text of a normalised vector: dividing
  // it by its computed length again would move its last digits.
  const Case cases[] = {
      {{0.8208410212999242, 0.5711567365892635, 0.0}, {0.8208410212999242, 0.5711567365892635, 0.0}},
      {{3.0, 4.0, 0.0}, Vector3{3.0, 4.0, 0.0}.normalized_or_self()},
      {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {{0.0, 0.0, -2.0}, {0.0, 0.0, -1.0}},
      {{3.0, 0.0, 4.0}, {0.6, 0.0, 0.8}},
  };
  // The comparisons are exact, with no tolerance, because a change in the last digit of a
  // direction is what this test looks for.
  for (const Case& c : cases) {
    EXPECT_EQ(Ray::make({}, c.given).direction, c.stored);
    EXPECT_EQ(XLine::make({}, c.given).direction, c.stored);
    // Built again from its own direction, a record keeps it.
    const Vector3 once = Ray::make({}, c.given).direction;
    // Normalising must be stable. Otherwise a direction would drift a little each time a record is
    // rebuilt from its own data.
    EXPECT_EQ(Ray::make({}, once).direction, once);
  }
  // A NaN component leaves the squared length not above zero: stored as given.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Vector3 stored = Ray::make({1, 2, 3}, {nan, 3.0, 4.0}).direction;
  EXPECT_TRUE(std::isnan(stored.x));
  // The finite components stay 3 and 4 and are not divided by a NaN length, which would turn them
  // into NaN as well.
  EXPECT_EQ(stored.y, 3.0);
  EXPECT_EQ(stored.z, 4.0);
  EXPECT_EQ(Ray::make({1, 2, 3}, {nan, 3.0, 4.0}).base_point, (Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace kestrand
