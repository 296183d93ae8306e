// Properties every one of the 48 kinds shares through the entity interface:
// accessors act on the kind's own common data, the checked operations refuse
// the identity and keep the cached geometry, an applied matrix releases it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {
namespace {

std::vector<CadEntity> one_of_each_kind() {
  std::vector<CadEntity> entities;
#define KESTRAND_MAKE_ENTRY(kind, record, boxed) entities.emplace_back(record{});
  KESTRAND_ENTITY_KINDS(KESTRAND_MAKE_ENTRY)
#undef KESTRAND_MAKE_ENTRY
  return entities;
}

bool is_without_geometry(EntityKind kind) {
  return kind == EntityKind::BlockEnd || kind == EntityKind::Seqend || kind == EntityKind::UnknownEntity ||
         kind == EntityKind::ExtendedEntity;  // a default extended entity is a CAMERA
}

TEST(AllKinds, one_entity_per_tag_in_order) {
  const auto entities = one_of_each_kind();
  ASSERT_EQ(entities.size(), kEntityKindCount);
  for (std::size_t tag = 0; tag < entities.size(); ++tag) {
    EXPECT_EQ(entities[tag].tag(), tag);
    EXPECT_FALSE(entities[tag].as_entity_trait().type_name().empty());
  }
}

TEST(AllKinds, accessors_reach_the_common_data_of_every_kind) {
  for (CadEntity& entity : one_of_each_kind()) {
    auto e = entity.as_entity_trait();
    e.set_handle(0x77);
    e.set_layer("L");
    e.set_color(CadColor::rgb(1, 2, 3));
    e.set_line_weight(LineWeight::by_block());
    e.set_transparency(CadTransparency::by_block());
    e.set_invisible(true);
    const CadEntityCommon& common = entity.common();
    EXPECT_EQ(common.handle, 0x77u) << e.type_name();
    EXPECT_EQ(common.layer, "L") << e.type_name();
    EXPECT_EQ(common.color, CadColor::rgb(1, 2, 3)) << e.type_name();
    EXPECT_EQ(common.line_weight, LineWeight::by_block()) << e.type_name();
    EXPECT_EQ(common.transparency, CadTransparency::by_block()) << e.type_name();
    EXPECT_TRUE(e.is_invisible()) << e.type_name();
    EXPECT_EQ(e.handle(), 0x77u);
    EXPECT_EQ(e.layer(), "L");
  }
}

TEST(AllKinds, checked_operations_refuse_the_identity_and_applied_matrices_release_the_cache) {
  for (CadEntity& entity : one_of_each_kind()) {
    const auto cache = std::make_shared<CachedGeometry>();
    entity.common_mut().cached_geometry = cache;
    auto e = entity.as_entity_trait();
    const BoundingBox before = e.bounding_box();
    e.apply_matrix(Matrix4::identity());
    e.mirror_about_line({0, 0}, {0, 0});
    e.rotate_z_about({0, 0, 0}, 0.0);
    EXPECT_EQ(entity.common().cached_geometry, cache) << e.type_name();
    EXPECT_EQ(e.bounding_box(), before) << e.type_name();
    e.translate({0, 0, 0});
    if (entity.kind() != EntityKind::Surface) {
      EXPECT_EQ(entity.common().cached_geometry, cache) << e.type_name();
    }
    e.scale(1.0);
    if (is_without_geometry(entity.kind())) {
      EXPECT_EQ(entity.common().cached_geometry, cache) << e.type_name();
    } else {
      EXPECT_EQ(entity.common().cached_geometry, nullptr) << e.type_name();
    }
  }
}

TEST(AllKinds, a_copy_is_independent_but_shares_the_cache) {
  for (const CadEntity& original : one_of_each_kind()) {
    CadEntity with_cache = original;
    with_cache.common_mut().cached_geometry = std::make_shared<CachedGeometry>();
    CadEntity copy = with_cache;
    copy.as_entity_trait().set_layer("copy");
    EXPECT_EQ(with_cache.common().layer, "0");
    EXPECT_EQ(copy.common().cached_geometry, with_cache.common().cached_geometry);
  }
}

}  // namespace
}  // namespace kestrand
