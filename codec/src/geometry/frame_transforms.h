// Matrix transforms of the placement-based kinds: UNDERLAY, IMAGE, WIPEOUT,
// OLE2FRAME, VIEWPORT and TOLERANCE.
#pragma once

#include "core/matrix4.h"
#include "entities/frame_entities.h"
#include "entities/text_entities.h"

namespace kestrand {

void transform_underlay(Underlay& underlay, const Matrix4& m);
// Recomputes each scale factor along its own axis (signed); nothing happens for
// an ineffective matrix.
void apply_matrix_underlay(Underlay& underlay, const Matrix4& m);
void transform_image(RasterImage& image, const Matrix4& m);
void transform_wipeout(Wipeout& wipeout, const Matrix4& m);
void transform_ole_frame(Ole2Frame& frame, const Matrix4& m);
void transform_viewport(Viewport& viewport, const Matrix4& m);
void transform_tolerance(Tolerance& tolerance, const Matrix4& m);

}  // namespace kestrand
