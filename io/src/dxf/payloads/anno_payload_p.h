// The annotation-scaling state a drawing carries as the text of its
// VORN_ANNOTATION entry (legacy TOLVERIN_ANNOTATION): the current annotation
// scale, the all-scales switch, annotative blocks, the scales and offsets of
// annotative entities and viewport scales. The text is read from the XRECORD
// that a dictionary entry of that name points at, like the other payloads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/entity_common.h"

namespace vorn::io {

inline constexpr std::size_t kAnnoPayloadLimit = 67'108'864;
inline constexpr std::size_t kMaxAnnoPayloadEntries = 1'000'000;

// One annotative entity. Texts are kept as written; they are tested when the
// payload is applied.
struct AnnoObject {
  std::string handle;                         // hexadecimal, required
  std::vector<doc::AnnoScale> scales;         // required
  std::vector<doc::AnnoOffset> offsets;       // default empty
};

struct AnnoViewport {
  std::string handle;  // hexadecimal, required
  std::string scale;   // required
};

// Every record may be a JSON object (members by exact name, unknown ones
// skipped, a repeated one fails) or an array of its member values in order.
struct AnnoPayload {
  std::uint32_t version = 0;                   // required
  std::optional<std::string> cannoscale;       // null: absent
  std::optional<std::int64_t> annoallvisible;  // null: absent
  std::vector<std::string> blocks;
  std::vector<AnnoObject> objects;
  std::vector<AnnoViewport> viewports;

  static Result<AnnoPayload> from_json(std::string_view text);
};

// The payload the drawing takes: none for a text over 64 MiB, a text that does
// not decode, a version other than 1, or "blocks", "objects" or "viewports"
// over 1,000,000 entries.
std::optional<AnnoPayload> parse_anno_payload(std::string_view text);

}  // namespace vorn::io
