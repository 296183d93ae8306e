#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "dxf/driver/section_readers_p.h"

namespace vorn::io {
namespace {

doc::Entity scale_test_entity(std::uint64_t handle, doc::EntityKind kind) {
  doc::Entity e;
  e.kind = std::move(kind);
  e.handle = doc::Handle{handle};
  return e;
}

std::vector<doc::AnnoScale> scales_of(const doc::ObjectStore& store, std::uint64_t handle) {
  const doc::Entity* e = store.find(doc::Handle{handle});
  EXPECT_NE(e, nullptr) << handle;
  return e ? e->common.annotation_scales() : std::vector<doc::AnnoScale>{};
}

// An INSERT in model space, one in a layout and one in a block each take the
// scale left for their handle; a scale of a name the INSERT lists already, a
// value that is not above 0, a handle of another kind and a handle nothing
// holds change nothing.
TEST(AnnotativeScales, InsertsEverywhereTakeTheirScaleOnce) {
  doc::Drawing drawing;
  doc::Entity listed = scale_test_entity(0x30, doc::Insert{});
  listed.common.set_annotation_scales({doc::AnnoScale{"1:50", 1.0, 50.0}});
  drawing.model.insert(listed);
  drawing.model.insert(scale_test_entity(0x31, doc::Line{}));
  doc::Layout sheet("Sheet", 1);
  sheet.store.insert(scale_test_entity(0x40, doc::Insert{}));
  drawing.layouts.push_back(std::move(sheet));
  doc::Block block;
  block.name = "B";
  block.store.insert(scale_test_entity(0x50, doc::Insert{}));
  drawing.blocks.insert(std::move(block));

  ImportReferences refs;
  refs.insert_scales = {{"1:100", doc::Handle{0x30}, 100.0}, {"1:50", doc::Handle{0x30}, 20.0},
                        {"1:2", doc::Handle{0x40}, 2.0},     {"1:4", doc::Handle{0x50}, 4.0},
                        {"1:8", doc::Handle{0x50}, 0.0},     {"1:9", doc::Handle{0x50},
                                                              std::numeric_limits<double>::infinity()},
                        {"1:3", doc::Handle{0x31}, 3.0},     {"1:5", doc::Handle{0x99}, 5.0}};
  apply_annotative_scales(drawing, refs);
  EXPECT_TRUE(refs.insert_scales.empty());
  EXPECT_EQ(scales_of(drawing.model, 0x30),
            (std::vector<doc::AnnoScale>{{"1:50", 1.0, 50.0}, {"1:100", 1.0, 100.0}}));
  EXPECT_TRUE(scales_of(drawing.model, 0x31).empty());
  EXPECT_EQ(scales_of(drawing.layouts.items_mut()[0].store, 0x40), (std::vector<doc::AnnoScale>{{"1:2", 1.0, 2.0}}));
  EXPECT_EQ(scales_of(drawing.blocks.block_mut("B")->store, 0x50),
            (std::vector<doc::AnnoScale>{{"1:4", 1.0, 4.0}}));
}

}  // namespace
}  // namespace vorn::io
