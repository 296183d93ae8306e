// The IMAGE reader: the image record's fields with their defaults and limits,
// image definitions and their dictionary names, and the pass that hands
// definitions to their images.
#include <gtest/gtest.h>

#include <functional>

#include "dxf/driver/driver_p.h"
#include "dxf/entities/images_p.h"
#include "dxf/entities/entity_fixture.h"
#include "dxf/entity_fixture.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

using testing::text_tags_of;

TEST(RasterImage, FieldsOfTheImageRecord) {
  using Image = doc::Image;
  // A row pairs a record's groups with the one change they make, so a rule shows up as a
  // difference from the empty reading. With 71 = 1 the three vertices (0,0), (8,6) and (1,1) leave
  // just the first two. With 71 = 2 the last 14 has no 24 to complete it, and that vertex is
  // dropped. A 70 of 70000 or -1 leaves the display flags at their default.
  struct Case {
    const char* groups;
    std::function<void(Image&)> expect;  // applied to the reading of an empty record
  } cases[] = {
      {"", [](Image&) {}},
      {"71\n1\n14\n0\n24\n0\n14\n8\n24\n6\n14\n9\n24\n7\n14\n1\n24\n1\n",
       [](Image& i) { i.clip = {{0, 0}, {8, 6}}; }},
      {"71\n2\n14\n0\n24\n0\n14\n8\n24\n6\n14\n9\n", [](Image& i) { i.clip = {{0, 0}, {8, 6}}; }},
      {"70\n70000\n", [](Image&) {}},
      {"70\n-1\n", [](Image&) {}},
      {"70\n3\n280\n2\n", [](Image& i) {
         // The flags are stored as given, while 280 is read as a truth value: 2 turns clipping on
         // just as 1 does.
         i.display_flags = 3;
         i.clipping = true;
       }},
      {"280\n1\n", [](Image& i) { i.clipping = true; }},
      {"280\n0\n", [](Image& i) { i.clipping = false; }},
      {"281\n150\n282\n20\n283\n-4\n", [](Image& i) {
         // Brightness and contrast stop at 100, so 150 is stored as 100 while 20 passes unchanged.
         // A fade of -4 ends at 0, which is also the default, so this row expects no change to
         // fade.
         i.brightness = 100;
         i.contrast = 20;
       }},
      {"283\n30\n281\n-1\n", [](Image& i) {
         // The groups may come in any order. Brightness -1 becomes the lower limit 0, not the
         // default of 50, which shows that it is clamped and not ignored.
         i.fade = 30;
         i.brightness = 0;
       }},
      {"13\nx\n", [](Image& i) { i.size = {0, 1}; }},
      {"13\n64\n23\n32\n", [](Image& i) { i.size = {64, 32}; }},
      // Only the part from the subclass marker on is read.
      {"10\n99\n100\nAcDbRasterImage\n10\n1\n20\n2\n11\n0.5\n12\n0\n22\n0.25\n",
       [](Image& i) {
         // The 10 of 99 stands before the marker and is skipped, so x is 1. Group 11 has no 21
         // beside it, which leaves u.y at 0, while 12 and 22 fill v.
         i.insertion = {1, 2, 0};
         i.u = {0.5, 0, 0};
         i.v = {0, 0.25, 0};
       }},
  };
  for (const Case& c : cases) {
    Image expected;
    expected.u = {0, 0, 0};  // a missing coordinate is 0
    expected.v = {0, 0, 0};
    c.expect(expected);
    // The whole image is compared, so a group that also disturbs some other field fails its row.
    EXPECT_EQ(read_raster_image(text_tags_of(c.groups)), expected) << c.groups;
  }
}

TEST(RasterImage, DefinitionsAndTheirDictionaryNames) {
  std::unordered_map<HandleKey, ImageDefinition> definitions;
  HandleNames names;
  // Each call feeds one object record into the same two maps, as the records of an OBJECTS section
  // would arrive one after another.
  const auto collect = [&](std::string_view type, std::string_view groups) {
    collect_image_object(definitions, names, type, text_tags_of(groups));
  };
  // A 350 takes the name from the 3 before it. 99 has no such name yet and is left out, " 1a " is
  // trimmed and upper-cased to 1A, and "unused" has no handle after it.
  collect("DICTIONARY", "5\nD\n350\n99\n3\nlogo\n350\n 1a \n3\nunused\n");
  // The 11 of 9 before the marker must not count. The resolution unit 300 is out of range and is
  // read as 0, not cut down to a nearby value.
  collect("IMAGEDEF", "5\n1a\n11\n9\n100\nAcDbRasterImageDef\n1\nlogo.png\n11\n640\n21\n0\n281\n300\n");
  // Pixel sizes are kept as fractions, and the dictionary need not list a definition for it to be
  // collected.
  collect("IMAGEDEF", "5\n2B\n100\nAcDbRasterImageDef\n1\nother.png\n11\n0.5\n21\n0.25\n281\n5\n");
  // The record type is matched with its case, so this lower-case type adds nothing.
  collect("imagedef", "5\n3C\n1\nignored.png\n");
  EXPECT_EQ(names.at("1A"), "logo");
  EXPECT_FALSE(names.contains("99"));
  const ImageDefinition& logo = definitions.at("1A");
  EXPECT_EQ(logo.file_path, "logo.png");
  EXPECT_FALSE(logo.pixel_size.has_value());  // 21 = 0: no pixel size
  EXPECT_EQ(logo.resolution_units, 0);
  EXPECT_EQ(logo.name, "");  // named by the pass, not here
  const ImageDefinition& other = definitions.at("2B");
  EXPECT_EQ(other.pixel_size, (geom::Vec2{0.5, 0.25}));
  EXPECT_EQ(other.resolution_units, 5);
  EXPECT_FALSE(definitions.contains("3C"));
}

// Builds a single tag straight from its code and text, which lets the budget tests pass paths of
// many MiB without first joining them into one group text.
dxf::DxfTag text_tag(std::int32_t code, std::string_view text) {
  dxf::DxfTag tag;
  tag.code = code;
  tag.value = dxf::DxfValue::from_text(text);
  return tag;
}

TEST(RasterImage, OneTextBudgetForAllPathsAndNames) {
  // Three definitions whose paths take 40 MiB, 30 MiB and 1 KiB of the 64 MiB
  // the pass copies: the second image keeps empty texts, the third gets its own.
  const std::string first(40u << 20, 'a'), second(30u << 20, 'b'), third(1u << 10, 'c');
  std::vector<dxf::DxfTag> objects;
  const std::pair<const char*, const std::string*> definitions[] = {{"A1", &first}, {"A2", &second}, {"A3", &third}};
  for (const auto& [handle, path] : definitions) {
    objects.push_back(text_tag(0, "IMAGEDEF"));
    objects.push_back(text_tag(5, handle));
    // No subclass marker precedes these groups; a definition without one is read from its whole
    // record.
    objects.push_back(text_tag(1, *path));
    objects.push_back(text_tag(11, "2"));
    objects.push_back(text_tag(21, "3"));
    objects.push_back(text_tag(281, "5"));
  }
  const dxf::DxfSection sections[] = {{"OBJECTS", objects}};
  doc::Drawing drawing = doc::Drawing::new_default();
  std::vector<std::pair<doc::Handle, HandleKey>> pending;
  for (std::uint64_t k = 0; k < 3; ++k) {
    drawing.model.insert(testing::entity_of(0x50 + k, doc::Image{}));
    // Each pending entry joins an image's handle to the handle of its definition: 0x50 to A1, 0x51
    // to A2, 0x52 to A3.
    pending.emplace_back(doc::Handle{0x50 + k}, HandleKey(definitions[k].first));
  }
  resolve_image_definitions(sections, drawing, pending);
  // Looks the image up by handle and returns a copy. It dereferences without a check, so it may
  // only be asked for handles inserted above.
  const auto image = [&](std::uint64_t h) { return *drawing.model.get(doc::Handle{h})->get_if<doc::Image>(); };
  // Sizes are compared instead of texts because a failed comparison prints both operands, here 40
  // MiB each.
  EXPECT_EQ(image(0x50).image.size(), first.size());
  EXPECT_EQ(image(0x51).image, "");
  EXPECT_EQ(image(0x52).image, third);
  for (std::uint64_t h : {0x50, 0x51, 0x52}) {
    // Pixel size and resolution units reach every image, texts or not.
    EXPECT_EQ(image(h).pixel_size, (geom::Vec2{2, 3})) << h;
    EXPECT_EQ(image(h).resolution_units, 5) << h;
  }
}

// Paths that use the 64 MiB exactly (40 MiB and 24 MiB) are both copied.
TEST(RasterImage, TextBudgetUsedExactly) {
  // 40 MiB and 24 MiB add up to exactly 64 MiB, so the limit itself is still allowed. No
  // dictionary is present, so no name takes a share of the budget.
  const std::string first(40u << 20, 'a'), second(24u << 20, 'b');
  std::vector<dxf::DxfTag> objects;
  const std::pair<const char*, const std::string*> definitions[] = {{"A1", &first}, {"A2", &second}};
  for (const auto& [handle, path] : definitions) {
    objects.push_back(text_tag(0, "IMAGEDEF"));
    objects.push_back(text_tag(5, handle));
    objects.push_back(text_tag(1, *path));
  }
  const dxf::DxfSection sections[] = {{"OBJECTS", objects}};
  doc::Drawing drawing = doc::Drawing::new_default();
  std::vector<std::pair<doc::Handle, HandleKey>> pending;
  for (std::uint64_t k = 0; k < 2; ++k) {
    drawing.model.insert(testing::entity_of(0x50 + k, doc::Image{}));
    pending.emplace_back(doc::Handle{0x50 + k}, HandleKey(definitions[k].first));
  }
  resolve_image_definitions(sections, drawing, pending);
  EXPECT_EQ(drawing.model.get(doc::Handle{0x50})->get_if<doc::Image>()->image.size(), first.size());
  EXPECT_EQ(drawing.model.get(doc::Handle{0x51})->get_if<doc::Image>()->image.size(), second.size());
}

// Images of layouts and block definitions take their definitions too, a
// shared block definition is copied before it changes, and an image whose
// definition is unknown or listed by no dictionary keeps its defaults.
TEST(RasterImage, EveryStoreTakesItsDefinitions) {
  std::vector<dxf::DxfTag> objects;
  // The dictionary names A1 while the definition calls itself a1; they meet only because handles
  // are normalized. B2 has neither a dictionary entry nor sizes.
  for (const auto& [code, text] : std::vector<std::pair<std::int32_t, const char*>>{
           {0, "DICTIONARY"}, {5, "D"}, {3, "logo"}, {350, "A1"},
           {0, "IMAGEDEF"}, {5, "a1"}, {1, "logo.png"}, {11, "2"}, {21, "3"}, {281, "2"},
           {0, "IMAGEDEF"}, {5, "B2"}, {1, "plan.png"}}) {
    objects.push_back(text_tag(code, text));
  }
  const dxf::DxfSection sections[] = {{"OBJECTS", objects}};
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Layout sheet("Sheet", 1);
  sheet.store.insert(testing::entity_of(0x60, doc::Image{}));
  drawing.layouts.push_back(std::move(sheet));
  doc::Block block;
  block.name = "Frame";
  // All three images live in one block definition, so a single pass has to change some entities of
  // a store and leave another alone.
  block.store.insert(testing::entity_of(0x70, doc::Image{}));
  block.store.insert(testing::entity_of(0x71, doc::Image{}));
  block.store.insert(testing::entity_of(0x72, doc::Image{}));
  drawing.blocks.insert(std::move(block));
  const doc::Drawing before = drawing;  // shares the block definition
  // " a1 " must reach the same definition as "A1", which then serves both an image in a layout and
  // one in a block.
  const std::vector<std::pair<doc::Handle, HandleKey>> pending = {
      {doc::Handle{0x60}, HandleKey("A1")}, {doc::Handle{0x70}, HandleKey(" a1 ")},
      {doc::Handle{0x71}, HandleKey("B2")}, {doc::Handle{0x72}, HandleKey("C3")}};
  resolve_image_definitions(sections, drawing, pending);

  const doc::Image in_sheet = *drawing.layouts.find("Sheet")->store.get(doc::Handle{0x60})->get_if<doc::Image>();
  EXPECT_EQ(in_sheet.image, "logo.png");
  EXPECT_EQ(in_sheet.image_name, "logo");
  EXPECT_EQ(in_sheet.pixel_size, (geom::Vec2{2, 3}));
  EXPECT_EQ(in_sheet.resolution_units, 2);
  // Takes the drawing as a parameter so that the same lookup reads the changed drawing and the
  // earlier copy.
  const auto block_image = [](const doc::Drawing& d, std::uint64_t h) {
    return *d.blocks.find("Frame")->store.get(doc::Handle{h})->get_if<doc::Image>();
  };
  EXPECT_EQ(block_image(drawing, 0x70).image_name, "logo");
  const doc::Image unnamed = block_image(drawing, 0x71);
  // A definition without a dictionary name still hands over its path; just the name and the pixel
  // size stay at their defaults.
  EXPECT_EQ(unnamed.image, "plan.png");
  EXPECT_EQ(unnamed.image_name, "");  // no dictionary lists B2
  EXPECT_EQ(unnamed.pixel_size, (geom::Vec2{1, 1}));  // no 11/21: no pixel size
  EXPECT_EQ(block_image(drawing, 0x72), doc::Image{});  // C3 is no definition
  EXPECT_EQ(block_image(before, 0x70), doc::Image{});   // the snapshot is untouched
}

using testing::read_first;

// Reads the groups through the general entity reader, behind an IMAGE header and marker. If no
// image comes out, the test is marked as failed and a default image is returned, so callers never
// dereference null.
doc::Image image_of(const std::string& groups) {
  const auto e = read_first("0\nIMAGE\n100\nAcDbRasterImage\n" + groups);
  const doc::Image* image = e ? kind_get_if<doc::Image>(e->kind) : nullptr;
  EXPECT_NE(image, nullptr) << groups;
  return image != nullptr ? *image : doc::Image{};
}

TEST(Images, DisplaySettings) {
  struct Case {
    const char* groups;
    int brightness, contrast, fade, flags;
  } cases[] = {
      {"", 50, 50, 0, 7},
      {"281\n20\n282\n150\n283\n-4\n70\n3\n", 20, 100, 0, 3},
      {"70\n70000\n", 50, 50, 0, 7},
      {"70\n300\n", 50, 50, 0, 300},
      {"70\n65535\n", 50, 50, 0, 65535},
  };
  for (const auto& c : cases) {
    const doc::Image image = image_of(c.groups);
    EXPECT_EQ(image.brightness, c.brightness) << c.groups;
    EXPECT_EQ(image.contrast, c.contrast) << c.groups;
    EXPECT_EQ(image.fade, c.fade) << c.groups;
    EXPECT_EQ(image.display_flags, c.flags) << c.groups;
  }
  EXPECT_EQ(image_of("").size, (geom::Vec2{1, 1}));
}

TEST(Images, RectangularClipKeepsTwoPoints) {
  const std::string four = "14\n0\n24\n0\n14\n8\n24\n0\n14\n8\n24\n6\n14\n0\n24\n6\n";
  // The two points kept are the first two as listed, (0,0) and (8,0), not the opposite corners of
  // the box around all four. As a polygon, 71 = 2, the same vertices are all kept.
  EXPECT_EQ(image_of("71\n1\n" + four).clip, (std::vector<geom::Vec2>{{0, 0}, {8, 0}}));
  EXPECT_EQ(image_of("71\n2\n" + four).clip, (std::vector<geom::Vec2>{{0, 0}, {8, 0}, {8, 6}, {0, 6}}));
}

}  // namespace
}  // namespace vorn::io
