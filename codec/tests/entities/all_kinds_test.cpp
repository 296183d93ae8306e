// Properties every one of the 48 kinds shares through the entity interface:
// accessors act on the kind's own common data, the checked operations refuse
// the identity and keep the cached geometry, an applied matrix releases it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {
namespace {

// Expands the kind list once per entry, so the result holds one default-constructed record of each
// kind in list order. The tests loop directly over the returned temporary, which the range-for
// keeps alive to the end of the loop.
std::vector<CadEntity> one_of_each_kind() {
  std::vector<CadEntity> entities;
#define KESTRAND_MAKE_ENTRY(kind, record, boxed) entities.emplace_back(record{});
  KESTRAND_ENTITY_KINDS(KESTRAND_MAKE_ENTRY)
#undef KESTRAND_MAKE_ENTRY
  return entities;
}

// The kinds whose cached geometry must survive even an applied matrix, since a matrix has nothing
// to change in them.
bool is_without_geometry(EntityKind kind) {
  return kind == EntityKind::BlockEnd || kind == EntityKind::Seqend || kind == EntityKind::UnknownEntity ||
         kind == EntityKind::ExtendedEntity;  // a default extended entity is a CAMERA
}

TEST(AllKinds, one_entity_per_tag_in_order) {
  const auto entities = one_of_each_kind();
  ASSERT_EQ(entities.size(), kEntityKindCount);
  // The position in the kind list has to equal the tag: an entry added in the middle of the list
  // without the same shift in the tags fails from that index on.
  for (std::size_t tag = 0; tag < entities.size(); ++tag) {
    EXPECT_EQ(entities[tag].tag(), tag);
    EXPECT_FALSE(entities[tag].as_entity_trait().type_name().empty());
  }
}

TEST(AllKinds, accessors_reach_the_common_data_of_every_kind) {
  for (CadEntity& entity : one_of_each_kind()) {
    // The interface object refers to the entity and holds no copy of it: what is set through it
    // below is read back from the entity's own common data.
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
    // Kept in a local so that the checks compare with this very object; a test for non-null would
    // miss a cache that had been replaced.
    const auto cache = std::make_shared<CachedGeometry>();
    entity.common_mut().set_cached_geometry(cache);
    auto e = entity.as_entity_trait();
    const BoundingBox before = e.bounding_box();
    // Three calls that amount to no motion: the identity matrix, a mirror line whose two points
    // coincide and so give no direction, and a rotation by an angle of 0.
    e.apply_matrix(Matrix4::identity());
    e.mirror_about_line({0, 0}, {0, 0});
    e.rotate_z_about({0, 0, 0}, 0.0);
    EXPECT_EQ(entity.common().cached_geometry(), cache) << e.type_name();
    EXPECT_EQ(e.bounding_box(), before) << e.type_name();
    e.translate({0, 0, 0});
    // For a Surface nothing is asserted about the cache after a zero translation; the null check
    // after the scaling holds for it either way.
    if (entity.kind() != EntityKind::Surface) {
      EXPECT_EQ(entity.common().cached_geometry(), cache) << e.type_name();
    }
    // A factor of 1 changes no coordinate but is still applied, so the cache goes: release depends
    // on the operation called, not on whether the geometry moved.
    e.scale(1.0);
    if (is_without_geometry(entity.kind())) {
      EXPECT_EQ(entity.common().cached_geometry(), cache) << e.type_name();
    } else {
      EXPECT_EQ(entity.common().cached_geometry(), nullptr) << e.type_name();
    }
  }
}

// A dimension holding the variant at the given index of the nine.
Dimension dimension_of_variant(std::size_t index) {
  Dimension dimension;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((index == I ? void(dimension.value.emplace<I>()) : void()), ...);
  }(std::make_index_sequence<std::variant_size_v<Dimension::Variant>>());
  return dimension;
}

// Each of the nine dimension variants (the default entity above is only the
// first) releases the cached geometry when a matrix is applied to it.
TEST(AllKinds, every_dimension_variant_releases_the_cache_under_a_matrix) {
  for (std::size_t index = 0; index < std::variant_size_v<Dimension::Variant>; ++index) {
    SCOPED_TRACE(index);
    Dimension dimension = dimension_of_variant(index);
    // Checked before the move below, after which the local dimension must not be read.
    ASSERT_EQ(dimension.value.index(), index);
    CadEntity entity(std::move(dimension));
    entity.common_mut().set_cached_geometry(std::make_shared<CachedGeometry>());
    // A real displacement is needed here, because the identity would be refused and the cache
    // kept.
    entity.as_entity_trait().apply_matrix(Matrix4::translation({1, 2, 0}));
    EXPECT_EQ(entity.common().cached_geometry(), nullptr);
  }
}

// The nine variants, in their order, report their own type names.
TEST(AllKinds, every_dimension_variant_reports_its_type_name) {
  constexpr std::string_view kNames[] = {
      "DIMENSION_ALIGNED",        "DIMENSION_LINEAR",   "DIMENSION_RADIUS", "DIMENSION_DIAMETER",
      "DIMENSION_ANGULAR_2LINE",  "DIMENSION_ANGULAR_3POINT", "DIMENSION_ORDINATE", "ARC_DIMENSION",
      "LARGE_RADIAL_DIMENSION"};
  // Without this, a variant added without a name would go untested, as the loop runs over the
  // names.
  static_assert(std::size(kNames) == std::variant_size_v<Dimension::Variant>);
  for (std::size_t index = 0; index < std::size(kNames); ++index) {
    const CadEntity entity(dimension_of_variant(index));
    EXPECT_EQ(entity_type_name(entity), kNames[index]) << index;
  }
}

TEST(AllKinds, a_copy_is_independent_but_shares_the_cache) {
  for (const CadEntity& original : one_of_each_kind()) {
    CadEntity with_cache = original;
    with_cache.common_mut().set_cached_geometry(std::make_shared<CachedGeometry>());
    CadEntity copy = with_cache;
    // Changing the copy's layer must neither reach the source, which keeps the default "0", nor
    // drop the shared cache pointer.
    copy.as_entity_trait().set_layer("copy");
    EXPECT_EQ(with_cache.common().layer, "0");
    EXPECT_EQ(copy.common().cached_geometry(), with_cache.common().cached_geometry());
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// A rigid motion with scaling, then its inverse, gives every kind back its box.
TEST(AllKinds, transform_then_inverse_restores_the_box) {
  const Matrix4 forward = Matrix4::mul(Matrix4::translation({3, -2, 5}),
                                       Matrix4::mul(rotation_about_unit_axis({0, 0, 1}, 0.7), Matrix4::uniform_scaling(2)));
  // The inverse factors stand in reverse order, so the product cancels from the inside: the
  // translations first, then 0.7 against -0.7, then 2 against 0.5. Rotation and translation do not
  // commute, so another order would not restore the box.
  const Matrix4 back = Matrix4::mul(Matrix4::uniform_scaling(0.5),
                                    Matrix4::mul(rotation_about_unit_axis({0, 0, 1}, -0.7), Matrix4::translation({-3, 2, -5})));
  for (CadEntity& entity : one_of_each_kind()) {
    auto e = entity.as_entity_trait();
    e.translate({1, 2, 3});
    // Taken after the translation, so the round trip is measured from the moved position.
    const BoundingBox before = e.bounding_box();
    e.transform(forward);
    e.transform(back);
    const BoundingBox after = e.bounding_box();
    // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-9 for a bound of
    // 0.5, 3e-9 for a bound of 3. A NaN or infinite bound fails, even when both sides are equal
    // infinities.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    EXPECT_TRUE(near(after.min.x, before.min.x) && near(after.min.y, before.min.y) && near(after.min.z, before.min.z) &&
                near(after.max.x, before.max.x) && near(after.max.y, before.max.y) && near(after.max.z, before.max.z))
        << e.type_name();
  }
}

}  // namespace
}  // namespace kestrand
