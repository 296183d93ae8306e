/*
 * Tests the step that follows the reading of an entity: image handles are noted for later, and the
 * proxy graphics of kept records are decoded into nested entities. The references collect in one
 * object and the running budgets in another, both passed from call to call, so results depend on
 * the order of the calls. A small writer builds the graphics streams byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dxf/entities/entity_fixture.h"

namespace vorn::io {
namespace {

using testing::RecordFixture;

TEST(Completion, ImageReferenceByHandle) {
  ImportReferences refs;
  EntityImportState state;
  doc::Entity image{doc::Image{}, {}, doc::Handle{0x50}};
  // Blanks, leading zeros and lower case are there to show the normalising: this handle has to
  // become the key "AB".
  RecordFixture first("0\nIMAGE\n340\n 00ab \n");
  RecordFixture again("0\nIMAGE\n340\nCD\n");
  RecordFixture none("0\nIMAGE\n8\n0\n");
  complete_entity("IMAGE", first.record(), image.handle, image, refs, state);
  doc::Entity other{doc::Image{}, {}, doc::Handle{0x51}};
  // A record without group 340 adds no entry.
  complete_entity("IMAGE", none.record(), other.handle, other, refs, state);
  complete_entity("image", first.record(), other.handle, other, refs, state);  // type names compare exactly
  EXPECT_EQ(refs.pending_images, (std::vector<std::pair<doc::Handle, HandleKey>>{{doc::Handle{0x50}, "AB"}}));
  // A second call for the same image replaces its entry, so one handle never waits for two
  // definitions.
  complete_entity("IMAGE", again.record(), image.handle, image, refs, state);
  EXPECT_EQ(refs.pending_images, (std::vector<std::pair<doc::Handle, HandleKey>>{{doc::Handle{0x50}, "CD"}}));
}

// A proxy-graphics stream: an 8-byte header, then records of (size, opcode, payload).
class Graphics {
 public:
  Graphics() { m_bytes.assign(8, 0); }
  // A circle on the layer of the given table index.
  Graphics& circle_on_layer(std::uint32_t layer, double radius) {
    // Opcode 16 sets the layer for what follows, so it must come before the circle. The layer is
    // an index into the layer table, not a name.
    record(16, {layer});
    std::vector<std::uint8_t> payload;
    // The centre at the origin comes first, then the radius.
    for (double v : {0.0, 0.0, 0.0, radius}) put_real(payload, v);
    return raw(2, payload);
  }
  std::string hex() const {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : m_bytes) {
      // Two digits for each byte, the high half first.
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    return out;
  }
  std::size_t size() const { return m_bytes.size(); }

 private:
  void record(std::uint32_t opcode, std::vector<std::uint32_t> words) {
    std::vector<std::uint8_t> payload;
    for (std::uint32_t w : words) put_u32(payload, w);
    raw(opcode, payload);
  }
  Graphics& raw(std::uint32_t opcode, const std::vector<std::uint8_t>& payload) {
    // The stored size includes the 8 bytes of the size and opcode themselves: 4 + 8 = 12 for a
    // layer record and 32 + 8 = 40 for a circle.
    put_u32(m_bytes, static_cast<std::uint32_t>(payload.size() + 8));
    put_u32(m_bytes, opcode);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  static void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Writes the lowest byte first, whatever the machine's own order.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  static void put_real(std::vector<std::uint8_t>& out, double v) {
    std::uint8_t b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
  }
  std::vector<std::uint8_t> m_bytes;
};

doc::Entity proxy_entity(const Graphics& g, std::uint64_t handle) {
  doc::Unsupported kept;
  kept.type_name = "ACAD_PROXY_ENTITY";
  // Group 92 holds the length of the stream in bytes, not in hex digits, and 310 the bytes as hex
  // text.
  kept.groups = {{"AcDbEntity", 100}, {"AcDbProxyEntity", 100}, {std::to_string(g.size()), 92}, {g.hex(), 310}};
  return doc::Entity{kept, {}, doc::Handle{handle}};
}

// The entity must be a kept, unsupported record; the pointer is not checked.
const std::vector<doc::Entity>& children(const doc::Entity& e) { return e.get_if<doc::Unsupported>()->children; }

TEST(Completion, ProxyGraphicsBecomeNestedEntitiesWithTableNames) {
  ImportReferences refs;
  // The order matters: index 1 in the stream means "Walls".
  refs.layer_names = {"0", "Walls"};
  EntityImportState state;
  doc::Entity e = proxy_entity(Graphics().circle_on_layer(1, 2.0).circle_on_layer(0, 3.0), 0x70);
  // The record can be empty here because the graphics are taken from the groups kept in the
  // entity.
  complete_entity("ACAD_PROXY_ENTITY", {}, e.handle, e, refs, state);
  ASSERT_EQ(children(e).size(), 2u);
  EXPECT_EQ(children(e)[0].common.layer, "Walls");
  // Nested entities carry the handle of the record they came from.
  EXPECT_EQ(children(e)[0].handle, doc::Handle{0x70});
  EXPECT_EQ(kind_get<doc::Circle>(children(e)[1].kind).radius, 3.0);
  EXPECT_EQ(state.proxy_graphics_cut, 0u);

  // A kept record without graphics has no nested entities.
  doc::Unsupported plain;
  plain.type_name = "WIDGET";
  plain.groups = {{"AcDbEntity", 100}, {"0", 8}};
  doc::Entity w{plain, {}, doc::Handle{0x71}};
  complete_entity("WIDGET", {}, w.handle, w, refs, state);
  EXPECT_TRUE(children(w).empty());
}

TEST(Completion, ProxyGraphicsCountAgainstTheImportBudgets) {
  const Graphics three = Graphics().circle_on_layer(0, 1).circle_on_layer(0, 2).circle_on_layer(0, 3);
  {
    ImportReferences refs;
    EntityImportState state;
    // Four nested entities are left for the whole import. The first record takes three, the second
    // gets the last one, and the third gets none. The second and third both count as cut.
    state.proxy_entities = 4;
    doc::Entity a = proxy_entity(three, 1), b = proxy_entity(three, 2), c = proxy_entity(three, 3);
    complete_entity("ACAD_PROXY_ENTITY", {}, a.handle, a, refs, state);
    complete_entity("ACAD_PROXY_ENTITY", {}, b.handle, b, refs, state);
    complete_entity("ACAD_PROXY_ENTITY", {}, c.handle, c, refs, state);
    EXPECT_EQ(children(a).size(), 3u);
    EXPECT_EQ(children(b).size(), 1u);  // cut to what was left
    EXPECT_TRUE(children(c).empty());    // not decoded at all
    EXPECT_EQ(state.proxy_graphics_cut, 2u);
    EXPECT_EQ(state.proxy_entities, 0u);
  }
  {
    // With the budgets given, points come from the import's entity point budget.
    ImportReferences refs;
    EntityImportState state;
    testing::Budgets budgets;
    // Each circle takes one point, so two of the three fit.
    budgets.outline_points = 2;
    doc::Entity a = proxy_entity(three, 1);
    complete_entity("ACAD_PROXY_ENTITY", {}, a.handle, a, refs, state, budgets.refs);
    EXPECT_EQ(children(a).size(), 2u);
    EXPECT_EQ(budgets.outline_points, 0u);
    // The separate point counter in the state stays full, as the budgets passed in are used
    // instead of it.
    EXPECT_EQ(state.proxy_points, kEntityPointBudget);
  }
}

}  // namespace
}  // namespace vorn::io
