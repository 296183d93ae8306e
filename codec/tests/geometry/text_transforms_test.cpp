/*
 * Moves the text entities (TEXT, ATTRIB, ATTDEF, SHAPE and MTEXT) and checks the placement that
 * results. The plain transforms map points and rebuild rotation, sizes and normal from the matrix.
 * The mirror-aware ones also keep lettering readable: after a mirror they move the anchor by the
 * width or height of the text, or, with mirror_text set, record the mirror in the entity itself.
 * The width comes from estimate_text_width unless the options give a usable one, so 1.2 for "AB"
 * recurs in the expected values.
 */
#include "geometry/text_transforms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numbers>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;
using testing_support::expect_same_angle;

// With its defaults this text sits at the origin, unrotated, with height 1. "AB" is estimated at 2
// x 0.6 = 1.2 wide, and the mirror tests build on these numbers.
Text text_ab() {
  Text t;
  t.text = "AB";
  return t;
}

// Each kind goes through a matrix and its inverse. Angles are compared with expect_same_angle
// because a rebuilt rotation may differ from the stored one by a full turn.
TEST(TextTransforms, TransformThenInverseRestoresEveryKind) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    Text text = text_ab();
    text.insertion_point = {1, 2, 3};
    // The alignment point of a TEXT is optional and must still be present after both transforms,
    // while an ATTRIB holds its own as a plain vector.
    text.alignment_point = Vector3{4, 5, 6};
    text.rotation = 0.3;
    text.normal = Vector3{0.1, 0.2, 0.9}.normalized_or_self();
    Text t2 = text;
    transform_text(t2, pair.forward);
    transform_text(t2, pair.inverse);
    expect_near(t2.insertion_point, text.insertion_point);
    expect_near(*t2.alignment_point, *text.alignment_point);
    EXPECT_NEAR(t2.height, text.height, 1e-9);
    expect_same_angle(t2.rotation, text.rotation);
    expect_near(t2.normal, text.normal);

    Attrib attrib = Attrib::make("T", "v");
    attrib.insertion_point = {1, -2, 0};
    attrib.alignment_point = {3, 3, 0};
    attrib.rotation = 1.0;
    Attrib a2 = attrib;
    transform_attrib(a2, pair.forward);
    transform_attrib(a2, pair.inverse);
    expect_near(a2.insertion_point, attrib.insertion_point);
    expect_near(a2.alignment_point, attrib.alignment_point);
    expect_same_angle(a2.rotation, attrib.rotation);

    AttDef attdef;
    attdef.insertion_point = {5, 5, 5};
    attdef.rotation = -0.5;
    AttDef d2 = attdef;
    transform_attdef(d2, pair.forward);
    transform_attdef(d2, pair.inverse);
    expect_near(d2.insertion_point, attdef.insertion_point);
    expect_same_angle(d2.rotation, attdef.rotation);

    Shape shape;
    shape.insertion_point = {2, 0, 1};
    // Size is a length, so a scaling matrix changes it and the inverse must bring it back to 3.
    shape.size = 3;
    shape.rotation = 0.7;
    Shape s2 = shape;
    transform_shape(s2, pair.forward);
    transform_shape(s2, pair.inverse);
    expect_near(s2.insertion_point, shape.insertion_point);
    EXPECT_NEAR(s2.size, 3, 1e-9);
    expect_same_angle(s2.rotation, shape.rotation);

    MText mtext;
    mtext.insertion_point = {1, 1, 1};
    mtext.rotation = 0.4;
    mtext.height = 2;
    mtext.reference_width = 8;
    MText m2 = mtext;
    transform_mtext(m2, pair.forward);
    transform_mtext(m2, pair.inverse);
    expect_near(m2.insertion_point, mtext.insertion_point);
    expect_same_angle(m2.rotation, mtext.rotation);
    EXPECT_NEAR(m2.height, 2, 1e-9);
    EXPECT_NEAR(m2.reference_width, 8, 1e-9);
    expect_near(m2.normal, mtext.normal);
  }
}

// The rotation is rebuilt from the mapped direction even for the identity, so 3pi/2 returns as the
// equivalent 3pi/2 - 2pi = -pi/2. Code that compares stored angles must allow for this.
TEST(TextTransforms, IdentityRewritesRotationRange) {
  Text t = text_ab();
  t.rotation = 3 * pi / 2;
  transform_text(t, Matrix4::identity());
  EXPECT_NEAR(t.rotation, -pi / 2, 1e-12);
}

TEST(TextTransforms, MirrorKeepsTextReadable) {
  Text t = text_ab();
  transform_text_mirror_aware(t, mirror_x_matrix(), {});
  EXPECT_NEAR(t.rotation, 0, 1e-12);
  // The text covers x from 0 to 1.2 and its mirror image from -1.2 to 0. To read left to right
  // over that same span it must start at -1.2.
  expect_near(t.insertion_point, {-1.2, 0, 0}, 1e-12);
  EXPECT_EQ(t.generation_flags, 0);
  EXPECT_FALSE(t.alignment_point);

  t = text_ab();
  transform_text_mirror_aware(t, mirror_y_matrix(), {});
  EXPECT_NEAR(t.rotation, 0, 1e-12);
  // The text stood on y = 0 with height 1, and its image hangs from 0 to -1. Upright text covering
  // that image has its baseline at -1.
  expect_near(t.insertion_point, {0, -1, 0}, 1e-12);
  t = text_ab();
  // Flag 4 is upside-down text, which hangs below its insertion point. Its image lies above, so
  // the anchor moves to +1.
  t.generation_flags = 4;
  transform_text_mirror_aware(t, mirror_y_matrix(), {});
  expect_near(t.insertion_point, {0, 1, 0}, 1e-12);

  t = text_ab();
  TextMirrorOptions mirrored;
  mirrored.mirror_text = true;
  transform_text_mirror_aware(t, mirror_x_matrix(), mirrored);
  EXPECT_NEAR(t.rotation, 0, 1e-12);
  // With mirror_text the letters really are reversed: the backward flag 2 is set and the anchor
  // needs no move. The flag toggles, so a second mirror clears it.
  EXPECT_EQ(t.generation_flags, 2);
  transform_text_mirror_aware(t, mirror_x_matrix(), mirrored);
  EXPECT_EQ(t.generation_flags, 0);

  t = text_ab();
  TextMirrorOptions zero_width;
  // A given width of 0 is used as it stands, so the anchor does not move.
  zero_width.text_width = 0.0;
  transform_text_mirror_aware(t, mirror_x_matrix(), zero_width);
  expect_near(t.insertion_point, {0, 0, 0}, 1e-12);
  // The estimate takes the width factor's magnitude: a negative factor moves
  // the text back by the same 2 x 0.6 as a positive one.
  t = text_ab();
  t.width_factor = -1;
  transform_text_mirror_aware(t, mirror_x_matrix(), {});
  expect_near(t.insertion_point, {-1.2, 0, 0}, 1e-12);
  t = text_ab();
  // A negative width, like the infinite one below, is not usable, and the estimate of 1.2 takes
  // its place.
  zero_width.text_width = -1.0;
  transform_text_mirror_aware(t, mirror_x_matrix(), zero_width);
  expect_near(t.insertion_point, {-1.2, 0, 0}, 1e-12);
  t = text_ab();
  zero_width.text_width = std::numeric_limits<double>::infinity();
  transform_text_mirror_aware(t, mirror_x_matrix(), zero_width);
  expect_near(t.insertion_point, {-1.2, 0, 0}, 1e-12);

  // Backward text (generation flag bit 2) runs the other way from its
  // insertion point, so the mirror moves it the other way.
  t = text_ab();
  t.generation_flags = 2;
  transform_text_mirror_aware(t, mirror_x_matrix(), {});
  expect_near(t.insertion_point, {1.2, 0, 0}, 1e-12);
  EXPECT_EQ(t.generation_flags, 2);

  // Aligned (3) and fit (5) text swap their two points.
  for (const std::uint8_t horizontal : {std::uint8_t{3}, std::uint8_t{5}}) {
    SCOPED_TRACE(static_cast<int>(horizontal));
    Text aligned = text_ab();
    aligned.horizontal_alignment = horizontal;
    aligned.insertion_point = {0, 0, 0};
    // The mirror sends the points to 0 and -2. Swapping them makes the baseline run left to right
    // again, and no width is added because the two points already mark both ends of the text.
    aligned.alignment_point = Vector3{2, 0, 0};
    transform_text_mirror_aware(aligned, mirror_x_matrix(), {});
    expect_near(aligned.insertion_point, {-2, 0, 0}, 1e-12);
    expect_near(*aligned.alignment_point, {0, 0, 0}, 1e-12);
  }

  Text right = text_ab();
  right.horizontal_alignment = 2;
  right.insertion_point = {0, 0, 0};
  // Right-aligned text is held at its right end. The image spans -1.2 to 0, so the alignment point
  // ends at 0 and the insertion point at the left end.
  right.alignment_point = Vector3{1.2, 0, 0};
  transform_text_mirror_aware(right, mirror_x_matrix(), {});
  expect_near(right.insertion_point, {-1.2, 0, 0}, 1e-12);
  expect_near(*right.alignment_point, {0, 0, 0}, 1e-12);

  Text untouched = text_ab();
  Matrix4 nan = mirror_x_matrix();
  // The matrix would mirror the text and move it to -1.2 if its NaN entry did not make the call
  // leave the text as it is.
  nan[3] = std::numeric_limits<double>::quiet_NaN();
  transform_text_mirror_aware(untouched, nan, {});
  EXPECT_EQ(untouched.insertion_point, Vector3(0, 0, 0));
}

// A mirror in the XZ plane keeps the reading direction and turns the text
// upside down; the text then moves across its baseline by a height that its
// alignment decides (none for a middle alignment, down for a top one).
TEST(TextTransforms, MirrorAcrossTheBaselineMovesByTheAlignment) {
  // Alignment codes and flags in, expected points out. Each case mirrors the same "AB" of height 1
  // in y.
  struct Case {
    const char* name;
    std::uint8_t vertical;
    std::uint8_t horizontal;
    std::int16_t flags;
    Vector3 insertion;
    Vector3 alignment;
  };
  // Bottom and baseline text lies above its points, so the image needs them 1 lower. Top text
  // hangs below and needs them 1 higher, and flag 4 reverses that. Middle text is symmetric about
  // its points, whether the middle comes from vertical 2 or horizontal 4, and stays.
  const Case cases[] = {
      {"bottom centre", 1, 1, 0, {0, -1, 0}, {5, -1, 0}},
      {"middle", 2, 0, 0, {0, 0, 0}, {5, 0, 0}},
      {"top", 3, 0, 0, {0, 1, 0}, {5, 1, 0}},
      {"top upside down", 3, 2, 4, {0, -1, 0}, {5, -1, 0}},
      {"baseline middle", 0, 4, 0, {0, 0, 0}, {5, 0, 0}},
      {"baseline right", 0, 2, 0, {0, -1, 0}, {5, -1, 0}},
      // Left on the baseline: the alignment point takes no part and keeps its value.
      {"baseline left", 0, 0, 0, {0, -1, 0}, {5, 7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text t = text_ab();
    t.vertical_alignment = c.vertical;
    t.horizontal_alignment = c.horizontal;
    t.generation_flags = c.flags;
    // The left baseline case gets y = 7 so that a stray mapping would show as -7; with y = 0 the
    // mirror would leave no trace.
    t.alignment_point = c.horizontal == 0 && c.vertical == 0 ? Vector3{5, 7, 0} : Vector3{5, 0, 0};
    transform_text_mirror_aware(t, mirror_y_matrix(), {});
    EXPECT_NEAR(t.rotation, 0, 1e-12);
    EXPECT_EQ(t.generation_flags, c.flags);
    expect_near(t.insertion_point, c.insertion, 1e-12);
    ASSERT_TRUE(t.alignment_point);
    expect_near(*t.alignment_point, c.alignment, 1e-12);
  }
}

// The estimate counts characters, not bytes: wide ones as 1 and others as 0.6, times the height
// and the width factor.
TEST(TextTransforms, WidthEstimate) {
  EXPECT_DOUBLE_EQ(estimate_text_width("\xE6\xBC\xA2\xE5\xAD\x97", 1, 1), 2.0);
  // Two narrow characters and one wide one make 0.6 + 0.6 + 1 = 2.2, and 2 x 0.5 leaves that
  // unchanged.
  EXPECT_DOUBLE_EQ(estimate_text_width("ab\xE6\xBC\xA2", 2, 0.5), 2.2);
  EXPECT_DOUBLE_EQ(estimate_text_width("\xEF\xBC\xA1", 1, 1), 1.0);              // U+FF21
  // This half-width form lies in the same Unicode block as the full-width letter above but counts
  // as narrow, so the block as a whole cannot be treated as wide.
  EXPECT_DOUBLE_EQ(estimate_text_width("\xEF\xBD\xB1", 1, 1), 0.6);              // U+FF71
  EXPECT_DOUBLE_EQ(estimate_text_width("\xEF\xBD\xA0\xEF\xBF\xA6", 1, 1), 2.0);  // U+FF60 U+FFE6
  EXPECT_EQ(estimate_text_width("", 3, 3), 0.0);
  EXPECT_DOUBLE_EQ(estimate_text_width("\xEA\xB0\x80\xED\x9E\xA3", 1, 1), 2.0);  // U+AC00 U+D7A3 (Hangul)
}

// A scale changes every length of an MTEXT: the text height, the reference
// width and the defined height, each by the same factor.
TEST(TextTransforms, MTextScaleChangesEveryLength) {
  MText mtext;
  mtext.height = 2;
  mtext.reference_width = 8;
  mtext.defined_height = 5.0;
  // The factor of 2.5 gives 2 x 2.5, 8 x 2.5 and 5 x 2.5.
  transform_mtext(mtext, Matrix4::uniform_scaling(2.5));
  EXPECT_DOUBLE_EQ(mtext.height, 5.0);
  EXPECT_DOUBLE_EQ(mtext.reference_width, 20.0);
  ASSERT_TRUE(mtext.defined_height);
  EXPECT_DOUBLE_EQ(*mtext.defined_height, 12.5);
}

TEST(TextTransforms, MTextMirrorRemapsAttachment) {
  MText t;
  t.attachment_point = 1;
  MText x = t;
  transform_mtext_mirror_aware(x, mirror_x_matrix(), {});
  // Attachments 1 to 9 run row by row from top left. The text stays readable, so the corner that
  // held it changes sides: top left (1) becomes top right (3), and the mirror in y below makes it
  // bottom left (7).
  EXPECT_EQ(x.attachment_point, 3);
  expect_near(*x.x_axis_direction, {1, 0, 0}, 1e-12);
  MText y = t;
  transform_mtext_mirror_aware(y, mirror_y_matrix(), {});
  EXPECT_EQ(y.attachment_point, 7);
  MText mirrored = t;
  TextMirrorOptions options;
  options.mirror_text = true;
  transform_mtext_mirror_aware(mirrored, mirror_x_matrix(), options);
  // With mirror_text the mirror is carried by the flipped normal, so the attachment keeps its
  // number.
  expect_near(mirrored.normal, {0, 0, -1}, 1e-12);
  EXPECT_EQ(mirrored.attachment_point, 1);

  // A stored attachment outside 1 to 9 becomes 9 (bottom right).
  for (const std::uint8_t stored : {std::uint8_t{0}, std::uint8_t{12}}) {
    MText odd = t;
    odd.attachment_point = stored;
    transform_mtext_mirror_aware(odd, mirror_x_matrix(), {});
    // The result is 9 itself, not the 7 that mirroring a stored 9 left to right would give. The
    // conversion to int prints the value as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(odd.attachment_point, 9) << int{stored};
  }

  MText stale = t;
  // The stored axis disagrees with the rotation of 0, and the rotation wins: the direction is (1,
  // 0, 0) until the rotation itself becomes pi/2.
  stale.x_axis_direction = Vector3{0, 1, 0};
  expect_near(mtext_reference_direction(stale), {1, 0, 0}, 1e-12);
  stale.rotation = pi / 2;
  expect_near(mtext_reference_direction(stale), {0, 1, 0}, 1e-12);
}

TEST(TextTransforms, ShapeMirrorAndAttribWithEmbeddedMText) {
  Shape s;
  s.oblique_angle = 0.3;
  s.size = 2;
  transform_shape_mirror_aware(s, mirror_x_matrix());
  EXPECT_NEAR(s.rotation, 0.0, 1e-12);  // pi from the frame, plus pi
  // Slanted strokes of length 2 stand 2 x cos(0.3), about 1.911, high, and that becomes the size.
  // The width factor of about -1.047 makes up for it, so size times factor keeps the magnitude 2
  // while its sign carries the mirror.
  EXPECT_NEAR(s.size, 2 * std::cos(0.3), 1e-12);
  EXPECT_NEAR(s.width_factor, -1 / std::cos(0.3), 1e-12);
  EXPECT_NEAR(s.oblique_angle, -0.3, 1e-12);
  transform_shape_mirror_aware(s, mirror_x_matrix());
  EXPECT_LT(s.width_factor, 0);

  Attrib a = Attrib::make("T", "v");
  a.embedded_mtext = MText{};
  a.embedded_mtext->insertion_point = {1, 0, 0};
  Attrib plain = a;
  transform_attrib(plain, Matrix4::translation({5, 0, 0}));
  // The plain transform leaves the embedded MTEXT where it was; the mirror-aware one moves it
  // along with the attribute, from (1, 0, 0) to (6, 0, 0).
  expect_near(plain.embedded_mtext->insertion_point, {1, 0, 0});
  transform_attrib_mirror_aware(a, Matrix4::translation({5, 0, 0}), {});
  expect_near(a.embedded_mtext->insertion_point, {6, 0, 0});
  expect_near(a.insertion_point, {5, 0, 0});
  // The attribute is left-aligned on the baseline, so its alignment point takes no part and stays
  // at the origin.
  expect_near(a.alignment_point, {0, 0, 0});
}

// An attribute is placed as a TEXT with the same fields: for every kind of
// matrix, mirror-aware placement gives it the point, rotation, height and
// normal (here tilted, so it moves) that the same TEXT gets.
TEST(TextTransforms, AttribMirrorAwareFollowsTheTextRules) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    // The value must be the same "AB" that text_ab holds, since the width estimate, here 1.2 x 1.5
    // x 2.5 = 4.5, decides how far a mirror moves the anchor.
    Attrib a = Attrib::make("T", "AB");
    a.insertion_point = {1, 2, 3};
    a.alignment_point = {4, 5, 6};
    a.horizontal_alignment = 1;
    a.rotation = 0.3;
    a.height = 1.5;
    a.width_factor = 2.5;
    // Backward text reverses the direction of that move, so the flag has to be copied to the TEXT
    // like the other fields.
    a.generation_flags = 2;
    a.normal = Vector3{0.1, 0.2, 0.9}.normalized_or_self();
    Text t = text_ab();
    t.insertion_point = a.insertion_point;
    t.alignment_point = a.alignment_point;
    t.horizontal_alignment = a.horizontal_alignment;
    t.rotation = a.rotation;
    t.height = a.height;
    t.width_factor = a.width_factor;
    t.generation_flags = a.generation_flags;
    t.normal = a.normal;
    transform_attrib_mirror_aware(a, pair.forward, {});
    transform_text_mirror_aware(t, pair.forward, {});
    expect_near(a.insertion_point, t.insertion_point);
    expect_near(a.alignment_point, *t.alignment_point);
    expect_same_angle(a.rotation, t.rotation);
    EXPECT_NEAR(a.height, t.height, 1e-9);
    expect_near(a.normal, t.normal);
    EXPECT_EQ(a.generation_flags, t.generation_flags);
  }
}

}  // namespace
}  // namespace kestrand
