/*
 * Checks how lineweights, layers and annotation scales are read from and written to JSON. Each
 * reader returns a result that holds either the value or an error with a message, so the tests
 * dereference it where reading must succeed and look at ok() or the message where it must fail.
 * Layers and scales can be given as an object with named members or as an array in declared order.
 * Values written by the matching writer must read back equal.
 */
#include "vorn/doc/model_json.h"

#include <gtest/gtest.h>

namespace vorn::doc {
namespace {

TEST(LineweightJson, Forms) {
  // A variant without data can be a bare string or a map whose value is null, while mm100 carries
  // a number and so needs the map form. That is why the bare "mm100" below fails.
  EXPECT_EQ(*lineweight_from_json(Json("default")), Lineweight::default_weight());
  EXPECT_EQ(*lineweight_from_json(Json::parse(R"({"byBlock": null})")), Lineweight::by_block());
  EXPECT_EQ(*lineweight_from_json(Json::parse(R"({"mm100": 25})")), Lineweight::value(25));
  EXPECT_FALSE(lineweight_from_json(Json("mm100")).ok());
  // A width of -1 would fit the signed 16-bit type, but negative widths are refused on reading.
  EXPECT_FALSE(lineweight_from_json(Json::parse(R"({"mm100": -1})")).ok());
  // Widths are signed 16-bit: the largest one reads, one past it fails
  // instead of turning negative.
  EXPECT_EQ(*lineweight_from_json(Json::parse(R"({"mm100": 32767})")), Lineweight::value(32767));
  EXPECT_FALSE(lineweight_from_json(Json::parse(R"({"mm100": 32768})")).ok());
  // Variant names match by exact case: "byLayer" is the accepted spelling.
  EXPECT_FALSE(lineweight_from_json(Json("ByLayer")).ok());
  // The map form holds exactly one key, and a unit variant's value is null.
  EXPECT_FALSE(lineweight_from_json(Json::object()).ok());
  EXPECT_FALSE(lineweight_from_json(Json::parse(R"({"byLayer": null, "byBlock": null})")).ok());
  EXPECT_FALSE(lineweight_from_json(Json::parse(R"({"byLayer": 5})")).ok());
  for (Lineweight lw : {Lineweight::by_layer(), Lineweight::by_block(), Lineweight::default_weight(), Lineweight::value(211)})
    EXPECT_EQ(*lineweight_from_json(lineweight_to_json(lw)), lw);
}

TEST(LayerJson, RoundTripAndDefaults) {
  Layer layer = Layer::named("walls");
  // The fields are set away from what Layer::named gives, so one that the writer drops would come
  // back as its default and break the final comparison.
  layer.color = Color::true_color(1, 2, 3);
  layer.lineweight = Lineweight::value(50);
  layer.frozen = true;
  layer.transparency = 40;
  layer.plot_style = "Style1";
  layer.vp_freeze_new = true;
  const Json written = layer_to_json(layer);
  EXPECT_TRUE(written.contains("plotStyle"));
  EXPECT_TRUE(written.contains("vpFreezeNew"));
  EXPECT_EQ(*layer_from_json(written), layer);

  // Unknown members are skipped, and missing ones take the values of Layer::named. An array may
  // also stop early: the two-element one below sets name and color and leaves the linetype at
  // "Continuous".
  const Layer partial = *layer_from_json(Json::parse(R"({"name": "a", "unknown": 5})"));
  EXPECT_EQ(partial, Layer::named("a"));
  const Layer from_array = *layer_from_json(Json::parse(R"(["b", {"kind": "index", "value": 3}])"));
  EXPECT_EQ(from_array.color, Color::index(3));
  EXPECT_EQ(from_array.linetype, "Continuous");
  EXPECT_FALSE(layer_from_json(Json::parse(R"({"on": 1})")).ok());
  // A number is not accepted as a boolean, not even 1. The object has no name either, yet the
  // error reported is the wrong type.
  EXPECT_EQ(layer_from_json(Json::parse(R"({"on": 1})")).error().message, "invalid type: integer `1`, expected a boolean");
  EXPECT_FALSE(layer_from_json(Json::array({"a", nullptr, "c", "d", true, true, true, true, 0, "", "", true, 1})).ok());
  // All twelve fields as an array read in declared order.
  const Layer full = *layer_from_json(Json::parse(
      R"(["c", {"kind": "byBlock"}, "Dashed", "byBlock", false, true, true, false, 7, "d", "S", true])"));
  EXPECT_EQ(full.name, "c");
  EXPECT_EQ(full.color, Color::by_block());
  EXPECT_EQ(full.linetype, "Dashed");
  EXPECT_EQ(full.lineweight, Lineweight::by_block());
  EXPECT_FALSE(full.on);
  EXPECT_TRUE(full.frozen);
  EXPECT_TRUE(full.locked);
  EXPECT_FALSE(full.plot);
  EXPECT_EQ(full.transparency, 7);
  EXPECT_EQ(full.description, "d");
  EXPECT_EQ(full.plot_style, "S");
  EXPECT_TRUE(full.vp_freeze_new);
  // Each flag is written from its own field.
  Layer not_plotted = Layer::named("n");
  // The two flags get opposite values, so a writer that mixed up their fields would be caught.
  not_plotted.plot = false;
  not_plotted.vp_freeze_new = true;
  const Json flags = layer_to_json(not_plotted);
  EXPECT_EQ(flags["plot"], Json(false));
  EXPECT_EQ(flags["vpFreezeNew"], Json(true));
  EXPECT_EQ(*layer_from_json(flags), not_plotted);
}

TEST(LayerJson, FieldFromNameMatchesExactly) {
  // The result is the field's position in the array form, counted from 0, so lineweight is 3
  // because linetype comes before it. The C++ spelling plot_style is not a JSON name and finds
  // nothing.
  const struct {
    const char* name;
    std::optional<std::size_t> field;
  } cases[] = {{"name", 0},         {"color", 1},       {"lineweight", 3}, {"transparency", 8},
               {"plotStyle", 10},   {"vpFreezeNew", 11}, {"visible", {}},   {"Name", {}},
               {"plot_style", {}},  {"", {}}};
  for (const auto& c : cases) EXPECT_EQ(Layer::field_from_name(c.name), c.field) << c.name;
}

TEST(AnnoScaleJson, RequiredMembers) {
  const AnnoScale scale{"1:50", 1, 50};
  EXPECT_EQ(*anno_scale_from_json(anno_scale_to_json(scale)), scale);
  // Each of the three members is required; the message names the one left out.
  const struct {
    // With several members missing, the first in declared order is named, so the empty object
    // reports name.
    const char* json;
    const char* message;
  } missing[] = {
      {R"({"name": "x", "paperUnits": 1})", "missing field `drawingUnits`"},
      {R"({"paperUnits": 1, "drawingUnits": 50})", "missing field `name`"},
      {R"({"name": "x", "drawingUnits": 50})", "missing field `paperUnits`"},
      {R"({})", "missing field `name`"},
  };
  for (const auto& c : missing) {
    const auto read = anno_scale_from_json(Json::parse(c.json));
    ASSERT_FALSE(read.ok()) << c.json;
    EXPECT_EQ(read.error().message, c.message) << c.json;
  }
  EXPECT_EQ(*anno_scale_from_json(Json::parse(R"(["1:2", 1, 2])")), (AnnoScale{"1:2", 1, 2}));
  // The array form has exactly three elements.
  EXPECT_FALSE(anno_scale_from_json(Json::parse(R"(["1:2", 1])")).ok());
  EXPECT_FALSE(anno_scale_from_json(Json::parse(R"(["1:2", 1, 2, 3])")).ok());
}

// A value of the wrong JSON type names what it is and what was expected.
TEST(ModelJson, WrongTypesAreNamed) {
  // A bare number is not shorthand for a width, just as a bare string below is not shorthand for a
  // layer's name.
  EXPECT_EQ(lineweight_from_json(Json(5)).error().message, "invalid type: integer `5`, expected enum Lineweight");
  EXPECT_EQ(layer_from_json(Json("walls")).error().message, "invalid type: string \"walls\", expected struct Layer");
  EXPECT_EQ(anno_scale_from_json(Json(true)).error().message, "invalid type: boolean `true`, expected struct AnnoScale");
}

}  // namespace
}  // namespace vorn::doc
