// The data block of an OLE2FRAME: a 98-byte frame header with the frame's
// corners, maybe further bytes, then an OLE2 compound file; split into its
// parts and built back from them.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrand/entities/ole2frame_records.h"
#include "kestrand/support/compound_file.h"

namespace kestrand {

// Splits the block; never fails (unrecognised prefix bytes are kept raw).
Ole2FramePayload parse_ole2frame_payload(const std::vector<std::uint8_t>& data);
std::vector<std::uint8_t> build_ole2frame_payload(const Ole2FramePayload& payload);

// The payload with the frame's corners in its header. A corner that agrees with
// the header's own to the digits a DXF text value carries keeps the header's
// value, so an unmoved frame read from DXF writes back the bytes it was read with.
Ole2FramePayload with_frame_corners(Ole2FramePayload payload, const Vector3& upper_left,
                                    const Vector3& lower_right);

}  // namespace kestrand
