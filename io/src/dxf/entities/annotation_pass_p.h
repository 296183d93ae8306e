// Annotation scaling of the DXF import: the program's annotation payload
// written into the drawing (current scale, all-scales switch, annotative
// blocks, entity scales and offsets, viewport scales) and the drawing's own
// scale list read from SCALE objects.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "dxf/payloads/anno_payload_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/dxf/tag.h"

namespace vorn::io {

inline constexpr std::size_t kMaxEntityAnnoScales = 1000;
inline constexpr std::size_t kMaxEntityAnnoOffsetsExamined = 1000;
inline constexpr std::size_t kMaxAnnoScaleNameBytes = 255;

// The payload text is the XRECORD text of the VORN_ANNOTATION dictionary entry
// (else TOLVERIN_ANNOTATION), where the program keeps its payloads, not a HEADER variable.
// Writes an accepted payload into the drawing, entry by entry; entries that do
// not qualify are passed over silently. Entities inside block definitions are
// never reached.
void apply_annotation_payload(doc::Drawing& drawing, AnnoPayload payload);

// A SCALE object: the trimmed name (group 300, at most 255 bytes) with paper
// units (140) and drawing units (141), both finite and positive with a finite
// positive ratio; none otherwise.
std::optional<doc::AnnoScale> read_scale_object(std::span<const dxf::DxfTag> tags);

}  // namespace vorn::io
