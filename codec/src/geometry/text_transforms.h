// Matrix transforms of TEXT, MTEXT, ATTRIB, ATTDEF and SHAPE: plain transforms
// that carry the text along, and mirror-aware ones that keep it readable (or
// mirror it when the caller asks).
#pragma once

#include <string_view>

#include "core/matrix4.h"
#include "entities/text_entities.h"

namespace kestrand {

void transform_text(Text& text, const Matrix4& m);
void transform_mtext(MText& mtext, const Matrix4& m);
void transform_attrib(Attrib& attrib, const Matrix4& m);
void transform_attdef(AttDef& attdef, const Matrix4& m);
void transform_shape(Shape& shape, const Matrix4& m);

void transform_text_mirror_aware(Text& text, const Matrix4& m, const TextMirrorOptions& options);
void transform_mtext_mirror_aware(MText& mtext, const Matrix4& m, const TextMirrorOptions& options);
void transform_attrib_mirror_aware(Attrib& attrib, const Matrix4& m, const TextMirrorOptions& options);
void transform_attdef_mirror_aware(AttDef& attdef, const Matrix4& m, const TextMirrorOptions& options);
void transform_shape_mirror_aware(Shape& shape, const Matrix4& m);

// Width of a one-line text: 1.0 per wide East Asian or full-width character,
// 0.6 per other character, times height and width factor.
double estimate_text_width(std::string_view text, double height, double width_factor);

// The direction an MTEXT's rotation and stored x-axis direction agree on: the
// stored direction when it agrees with the rotation (or is vertical), else the
// rotation's direction.
Vector3 mtext_reference_direction(const MText& mtext);

// Moves by a world vector expressed in the OCS of the record's normal; a TEXT
// moves its alignment point only when it has one, an ATTDEF always.
void translate_text(Text& text, const Vector3& offset);
void translate_attdef(AttDef& attdef, const Vector3& offset);
void translate_shape(Shape& shape, const Vector3& offset);

}  // namespace kestrand
