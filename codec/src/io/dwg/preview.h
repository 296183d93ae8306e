// The preview image of a DWG file, taken out of the file's preview section,
// and the merging of read notices into a document's notification list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/cad_document.h"
#include "document/notifications.h"

namespace kestrand {

// The first BMP, WMF or PNG entry of the preview section that begins `data`,
// where `data` starts at file offset `base`; none when there is no such entry.
std::optional<PreviewImage> read_preview_image(std::span<const std::uint8_t> data, std::uint64_t base);

// Moves every entry of `source` into `target` under its cap and adds the
// dropped counts (saturating); `source` is left empty.
void push_diagnostics(NotificationList& target, NotificationList& source);

}  // namespace kestrand
