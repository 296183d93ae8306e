/*
 * Checks how an annotation payload is laid over a drawing that is already loaded, and how a SCALE
 * record turns into a named scale. Payloads come from JSON text, or are filled in by hand for long
 * lists, long names and values JSON cannot write. They are applied to an in-memory drawing, and
 * the header, blocks and entities are then compared. The sample drawing uses handle 50 in two
 * stores, which makes the lookup order visible. Copies taken beforehand show that shared data is
 * not changed in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "dxf/entity_fixture.h"
#include "dxf/entities/annotation_pass_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

using testing::entity_of;

// A missing handle fails the test but returns an empty entity, so the checks that follow can run
// on without a null pointer. The reference points into the store, so it must not outlive the store
// or a change to it.
const doc::Entity& record(const doc::ObjectStore& store, std::uint64_t handle) {
  const doc::Entity* e = store.find(doc::Handle{handle});
  EXPECT_NE(e, nullptr) << handle;
  static const doc::Entity none;
  return e ? *e : none;
}

// Model space: TEXT 2A, LINE 2B, VIEWPORT 40, LINE 50. Layout "Sheet": MTEXT 2C,
// VIEWPORT 41 and VIEWPORT 50 (also a LINE in model space). Block "DOOR" holds
// TEXT 2D.
doc::Drawing sample_drawing() {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model.insert(entity_of(0x2A, doc::Text{}));
  drawing.model.insert(entity_of(0x2B, doc::Line{}));
  drawing.model.insert(entity_of(0x40, doc::Viewport{}));
  drawing.model.insert(entity_of(0x50, doc::Line{}));
  doc::Layout sheet("Sheet", 3);
  sheet.store.insert(entity_of(0x2C, doc::MText{}));
  sheet.store.insert(entity_of(0x41, doc::Viewport{}));
  // The same handle as the LINE in model space. ViewportScales relies on this clash, so the two
  // numbers have to stay equal.
  sheet.store.insert(entity_of(0x50, doc::Viewport{}));
  // Added after the default layouts; sheet_of depends on this being the last one.
  drawing.layouts.items_mut().push_back(std::move(sheet));
  doc::Block door;
  door.name = "DOOR";
  door.store.insert(entity_of(0x2D, doc::Text{}));
  drawing.blocks.insert(std::move(door));
  doc::Block window;
  // Mixed case and no content: this block is only there to be found by a name in other letter
  // case.
  window.name = "Window";
  drawing.blocks.insert(std::move(window));
  return drawing;
}

// Text that doesn't parse fails the test and gives an empty payload, so the caller can go on.
AnnoPayload payload_of(const char* text) {
  auto payload = parse_anno_payload(text);
  EXPECT_TRUE(payload.has_value()) << text;
  return payload ? std::move(*payload) : AnnoPayload{};
}

const doc::Layout& sheet_of(const doc::Drawing& drawing) { return drawing.layouts.items().back(); }

TEST(AnnotationPayloadApply, HeaderVariables) {
  struct Case {
    const char* payload;
    std::optional<std::string> cannoscale;
    std::optional<std::int64_t> annoallvisible;
  };
  // The longest accepted name and the first one that is too long.
  const std::string name255(255, 'n');
  const std::string name256(256, 'n');
  const Case cases[] = {
      {R"({"version": 1})", "1:1", 7},
      {R"({"version": 1, "cannoscale": " 1:50 ", "annoallvisible": 2})", " 1:50 ", 1},
      {R"({"version": 1, "cannoscale": " \t ", "annoallvisible": 0})", "1:1", 0},
      {R"({"version": 1, "cannoscale": null, "annoallvisible": -3})", "1:1", 1},
  };
  for (const Case& c : cases) {
    doc::Drawing drawing = doc::Drawing::new_default();
    // Both variables get known values first, so a field that is absent, null or blank can be seen
    // to leave them alone. A nonzero annoallvisible, such as 2 or -3, is stored as 1. A scale name
    // keeps the blanks around it, but blanks alone are not a name.
    drawing.header.set("CANNOSCALE", doc::HeaderValue::text("1:1"));
    drawing.header.set("ANNOALLVISIBLE", doc::HeaderValue::integer(7));
    apply_annotation_payload(drawing, payload_of(c.payload));
    EXPECT_EQ(*drawing.header.get("CANNOSCALE")->as_text_ptr(), *c.cannoscale) << c.payload;
    EXPECT_EQ(*drawing.header.get("ANNOALLVISIBLE")->as_integer_ptr(), *c.annoallvisible) << c.payload;
  }
  for (const std::string* name : {&name255, &name256}) {
    doc::Drawing drawing = doc::Drawing::new_default();
    AnnoPayload payload;
    payload.version = 1;
    payload.cannoscale = *name;
    apply_annotation_payload(drawing, std::move(payload));
    const doc::HeaderValue* set = drawing.header.get("CANNOSCALE");
    // A new drawing has no CANNOSCALE, so the variable exists afterwards only if the name of 255
    // characters was accepted.
    EXPECT_EQ(set != nullptr, name->size() == 255);
  }
}

TEST(AnnotationPayloadApply, BlocksAreFoundIgnoringCase) {
  doc::Drawing drawing = sample_drawing();
  // Holds the block as another owner would, so the change below has to go to a copy.
  const doc::SharedBlock snapshot = drawing.blocks.block_by_name("DOOR");
  // "missing" has no block and is passed over; the entry after it is still applied.
  apply_annotation_payload(drawing, payload_of(R"({"version": 1, "blocks": ["door", "missing", "WINDOW"]})"));
  EXPECT_TRUE(drawing.blocks.block_by_name("DOOR")->annotative);
  EXPECT_TRUE(drawing.blocks.block_by_name("Window")->annotative);
  EXPECT_FALSE(snapshot->annotative);  // a shared block is copied before it changes
}

TEST(AnnotationPayloadApply, ObjectScalesAndOffsets) {
  doc::Drawing drawing = sample_drawing();
  // A copy of the store from before the change, compared at the end of the test.
  const doc::ObjectStore model_before = drawing.model;
  // Entry 2A tries the rules for scales. Of its seven, these are dropped: the third for 0 paper
  // units, the fourth because 1e-320 / 1e300 comes out as 0, the blank name, and the repeated
  // 1:100. The handle itself is found despite its blanks and lower case.
  apply_annotation_payload(drawing, payload_of(R"({"version": 1, "objects": [
    {"handle": " 2a ", "scales": [
        {"name": "1:50", "paperUnits": 1, "drawingUnits": 50},
        {"name": "1:50 ", "paperUnits": 1, "drawingUnits": 50},
        {"name": "1:50", "paperUnits": 0, "drawingUnits": 50},
        {"name": "1:5O", "paperUnits": 1e-320, "drawingUnits": 1e300},
        {"name": "  ", "paperUnits": 1, "drawingUnits": 2},
        {"name": "1:100", "paperUnits": 1, "drawingUnits": 100},
        {"name": "1:100", "paperUnits": 1, "drawingUnits": 100}],
     "offsets": [
        {"scale": "1:100", "offset": {"x": 1, "y": 2}},
        {"scale": "1:200", "offset": {"x": 3, "y": 4}},
        {"scale": "1:100", "offset": {"x": 5, "y": 6}},
        {"scale": "1:50", "offset": [7, 8]}]},
    {"handle": "0x2B", "scales": [{"name": "1:2", "paperUnits": 1, "drawingUnits": 2}]},
    {"handle": "2B", "scales": [{"name": "1:2", "paperUnits": 1, "drawingUnits": 2}]},
    {"handle": "2C", "scales": [{"name": "Half", "paperUnits": 1, "drawingUnits": 2},
                                {"name": "HALF", "paperUnits": 1, "drawingUnits": 4}],
     "offsets": [{"scale": "half", "offset": {"x": 1, "y": 1}}]},
    {"handle": "2D", "scales": [{"name": "1:2", "paperUnits": 1, "drawingUnits": 2}]},
    {"handle": "99", "scales": [{"name": "1:2", "paperUnits": 1, "drawingUnits": 2}]}
  ]})"));

  const doc::EntityCommon& text = record(drawing.model, 0x2A).common;
  ASSERT_EQ(text.annotation_scales().size(), 3u);
  EXPECT_EQ(text.annotation_scales()[0], (doc::AnnoScale{"1:50", 1, 50}));
  EXPECT_EQ(text.annotation_scales()[1].name, "1:50 ");  // differs by its trailing space
  EXPECT_EQ(text.annotation_scales()[2].name, "1:100");
  // Of four offsets, two remain. 1:200 is not among the object's scales, and the second one for
  // 1:100 doesn't replace the first. The pair written as an array, [7, 8], is accepted like the x
  // and y form.
  ASSERT_EQ(text.annotation_offsets().size(), 2u);
  EXPECT_EQ(text.annotation_offsets()[0].scale, "1:100");
  EXPECT_EQ(text.annotation_offsets()[0].offset, (geom::Vec2{1, 2}));
  EXPECT_EQ(text.annotation_offsets()[1].scale, "1:50");

  EXPECT_TRUE(record(drawing.model, 0x2B).common.annotation_scales().empty());  // a LINE is not annotative
  // Names that differ only in ASCII letter case are one scale: the first is
  // taken, and an offset names it in any case.
  const doc::EntityCommon& mtext = record(sheet_of(drawing).store, 0x2C).common;
  ASSERT_EQ(mtext.annotation_scales().size(), 1u);
  EXPECT_EQ(mtext.annotation_scales()[0], (doc::AnnoScale{"Half", 1, 2}));
  ASSERT_EQ(mtext.annotation_offsets().size(), 1u);
  EXPECT_EQ(mtext.annotation_offsets()[0].scale, "half");
  // This entity is a TEXT, which could carry scales in model space, but it sits inside a block.
  // Objects are looked up in model space and the layouts only.
  EXPECT_TRUE(record(drawing.blocks.block_by_name("DOOR")->store, 0x2D).common.annotation_scales().empty());
  EXPECT_TRUE(record(model_before, 0x2A).common.annotation_scales().empty());  // the snapshot is untouched
}

TEST(AnnotationPayloadApply, ScaleListIsCutAtOneThousand) {
  doc::Drawing drawing = sample_drawing();
  AnnoPayload payload;
  payload.version = 1;
  AnnoObject object;
  object.handle = "2A";
  // Name i + 1 goes with i + 1 drawing units, so the last name kept shows where the list was cut:
  // 1:1000 is entry 1000 and 1:1001 falls away.
  for (int i = 0; i < 1001; ++i) object.scales.push_back({"1:" + std::to_string(i + 1), 1.0, i + 1.0});
  for (int i = 0; i < 1001; ++i) object.offsets.push_back({"1:" + std::to_string(i + 1), {1.0, 1.0}});
  // JSON has no way to write infinity, which is one reason this payload is built by hand.
  object.offsets[0].offset.x = std::numeric_limits<double>::infinity();
  // Past the first 1000: not examined, though its scale has no offset yet.
  object.offsets.push_back({"1:1", {2.0, 2.0}});
  payload.objects.push_back(std::move(object));
  apply_annotation_payload(drawing, std::move(payload));
  const doc::EntityCommon& text = record(drawing.model, 0x2A).common;
  EXPECT_EQ(text.annotation_scales().size(), 1000u);
  EXPECT_EQ(text.annotation_scales().back().name, "1:1000");
  // 1000 offsets are examined and the infinite one is dropped, leaving 999. Dropped entries count
  // towards the limit, so later ones don't move up to take their place.
  EXPECT_EQ(text.annotation_offsets().size(), 999u);  // first not finite; only the first 1000 examined
}

TEST(AnnotationPayloadApply, ViewportScales) {
  doc::Drawing drawing = sample_drawing();
  // The entry for 2A names a TEXT and 4G is not a hexadecimal handle; both are passed over without
  // stopping the rest. Unlike CANNOSCALE, a viewport's scale name loses the blanks around it.
  AnnoPayload payload = payload_of(R"({"version": 1, "viewports": [
    {"handle": "40", "scale": "  1:20  "},
    {"handle": "41", "scale": "1:10"},
    {"handle": "50", "scale": "1:5"},
    {"handle": "2A", "scale": "1:5"},
    {"handle": "4G", "scale": "1:5"}]})");
  // These come after good entries for the same viewports, so they would show if a name that is too
  // long or blank replaced or cleared the earlier value.
  payload.viewports.push_back({"41", std::string(256, 'x')});
  payload.viewports.push_back({"40", "   "});
  apply_annotation_payload(drawing, std::move(payload));
  // Reads through the pointer without a check, so the handle must belong to a viewport in the
  // given store.
  auto scale_of = [](const doc::ObjectStore& store, std::uint64_t handle) {
    return record(store, handle).get_if<doc::Viewport>()->annotation_scale;
  };
  EXPECT_EQ(scale_of(drawing.model, 0x40), std::optional<std::string>("1:20"));
  EXPECT_EQ(scale_of(sheet_of(drawing).store, 0x41), std::optional<std::string>("1:10"));
  // The first record of 50 is a LINE in model space: the entry is passed over.
  EXPECT_EQ(scale_of(sheet_of(drawing).store, 0x50), std::nullopt);

  doc::Drawing other = sample_drawing();
  AnnoPayload wide;
  wide.version = 1;
  // The two bytes C3 A9 are one character in UTF-8. The limit of 255 counts characters: 255 + 1 is
  // refused, while 254 + 1 is accepted although it takes 256 bytes.
  wide.viewports.push_back({"41", std::string(255, 'x') + "\xC3\xA9"});  // 256 characters
  wide.viewports.push_back({"40", std::string(254, 'x') + "\xC3\xA9"});  // 255 characters, 256 bytes
  apply_annotation_payload(other, std::move(wide));
  EXPECT_EQ(scale_of(sheet_of(other).store, 0x41), std::nullopt);
  EXPECT_EQ(scale_of(other.model, 0x40)->size(), 256u);
}

TEST(ScaleObject, ReadsNameAndUnits) {
  struct Case {
    const char* tags;
    std::optional<doc::AnnoScale> scale;
  };
  // The name in 300 is trimmed and must not be blank, and the units in 140 and 141 must both be
  // present and above 0. The pair -1 and -1 is refused although its ratio is 1, so each value is
  // checked by itself.
  const Case cases[] = {
      {"0\nSCALE\n300\n 1:100 \n140\n1.0\n141\n100.0\n", doc::AnnoScale{"1:100", 1, 100}},
      {"0\nSCALE\n300\n1:1\n140\n1.0\n141\n0.0\n", std::nullopt},
      {"0\nSCALE\n300\n   \n140\n1.0\n141\n1.0\n", std::nullopt},
      {"0\nSCALE\n140\n1.0\n141\n1.0\n", std::nullopt},
      {"0\nSCALE\n300\nA\n141\n1.0\n", std::nullopt},
      {"0\nSCALE\n300\nA\n140\nx\n141\n1.0\n", std::nullopt},
      {"0\nSCALE\n300\nA\n140\n-1\n141\n-1\n", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto tags = testing::tags_of(c.tags);
    EXPECT_EQ(read_scale_object(tags), c.scale) << c.tags;
  }
  // The same limit of 255 characters holds for a name in a SCALE record.
  const std::string long_name = "0\nSCALE\n300\n" + std::string(256, 'n') + "\n140\n1\n141\n1\n";
  EXPECT_EQ(read_scale_object(testing::tags_of(long_name)), std::nullopt);
  // Units stored as text are read as decimal numbers; a text that is no
  // number counts as 0.
  const std::vector<dxf::DxfTag> text_units{{dxf::DxfValue::from_text("A"), 300},
                                            {dxf::DxfValue::from_text(" 1 "), 140},
                                            {dxf::DxfValue::from_real(100.0), 141}};
  EXPECT_EQ(read_scale_object(text_units), (doc::AnnoScale{"A", 1, 100}));
  // "one" counts as 0, and 0 paper units make the whole scale invalid.
  const std::vector<dxf::DxfTag> word_units{{dxf::DxfValue::from_text("A"), 300},
                                            {dxf::DxfValue::from_text("one"), 140},
                                            {dxf::DxfValue::from_real(100.0), 141}};
  EXPECT_EQ(read_scale_object(word_units), std::nullopt);
}

}  // namespace
}  // namespace vorn::io
