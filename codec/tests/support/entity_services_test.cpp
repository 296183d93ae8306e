// ACIS token services and the search for a class the document's objects still
// need registered.
#include <gtest/gtest.h>

#include "objects/cad_object.h"
#include "support/entity_services.h"

namespace kestrand {
namespace {

TEST(EntityServices, SabTextPayloads) {
  const std::vector<std::uint8_t> token = {0x03, 0x00, 0x41, 0x42, 0x43};
  EXPECT_EQ(sab_text_payload(8, token), (std::vector<std::uint8_t>{0x41, 0x42, 0x43}));
  EXPECT_EQ(sab_text_payload(7, token), (std::vector<std::uint8_t>{0x00, 0x41, 0x42, 0x43}));
  EXPECT_EQ(sab_text_payload(9, token), (std::vector<std::uint8_t>{0x43}));
  EXPECT_EQ(sab_text_payload(2, token), std::nullopt);
  EXPECT_EQ(sab_text_payload(18, std::vector<std::uint8_t>{1, 0}), std::nullopt);
  // Tags 18, 13 and 14 carry a four-, one- and one-byte prefix.
  EXPECT_EQ(sab_text_payload(18, std::vector<std::uint8_t>{2, 0, 0, 0, 0x41, 0x42}),
            (std::vector<std::uint8_t>{0x41, 0x42}));
  EXPECT_EQ(sab_text_payload(13, token), (std::vector<std::uint8_t>{0x00, 0x41, 0x42, 0x43}));
  EXPECT_EQ(sab_text_payload(14, token), (std::vector<std::uint8_t>{0x00, 0x41, 0x42, 0x43}));
  // A token of just its prefix holds the empty text, which is a payload.
  EXPECT_EQ(sab_text_payload(7, std::vector<std::uint8_t>{0}), std::vector<std::uint8_t>{});
  EXPECT_EQ(sab_text_payload(9, std::vector<std::uint8_t>{0, 0, 0, 0}), std::vector<std::uint8_t>{});
  EXPECT_EQ(forward_interval_tokens("forward"), (std::vector<std::string>{"forward", "I", "I", "I", "I"}));
}

TEST(EntityServices, FirstObjectClassToAdd) {
  ObjectMap objects;
  PlotSettings settings;
  settings.common.handle = 0x20;
  objects.insert(0x20, CadObject(settings));
  ImageDefinition image;
  image.common.handle = 0x10;
  objects.insert(0x10, CadObject(image));
  ClassCollection classes;
  DxfClass plot;
  plot.dxf_name = "PlotSettings";
  classes.push_class(plot);
  DxfClass imagedef;
  imagedef.dxf_name = "IMAGEDEF";
  classes.push_class(imagedef);
  // The lower handle comes first.
  EXPECT_EQ(first_object_class_to_add(objects, {}, classes)->dxf_name, "IMAGEDEF");
  // A registered name passes its object over.
  EXPECT_EQ(first_object_class_to_add(objects, {"IMAGEDEF"}, classes)->dxf_name, "PlotSettings");
  EXPECT_FALSE(first_object_class_to_add(objects, {"IMAGEDEF", "PLOTSETTINGS"}, classes).has_value());
  EXPECT_FALSE(first_object_class_to_add(objects, {}, ClassCollection()).has_value());
}

}  // namespace
}  // namespace kestrand
