// The ENDBLK record and entities of types no reader supports.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

// Reads records that are only partly interpreted: an ENDBLK keeps just its handle and layer, while
// an unsupported entity keeps the pairs the common reader declines, in stream order. Both loops
// stop at the next 0 pair, which they push back, or at the end of the stream.
CadResult<CadEntityCommon> read_block_end(DxfPairStream& stream) {
  CadEntityCommon end;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return end;
    DxfPair& pair = *next.value();
    switch (pair.code) {
      case 0: stream.push_back(std::move(pair)); return end;
      case 5:
        // Text that gives no handle leaves the earlier value in place.
        if (const auto handle = untrimmed_handle(pair.text)) end.handle = *handle;
        break;
      case 8: end.layer = std::string_view(pair.text); break;
      default: break;  // owner, markers and extended data of an ENDBLK are not kept
    }
  }
}

CadResult<UnknownEntity> read_unknown_entity(DxfPairStream& stream, std::string_view type_name) {
  UnknownEntity entity = UnknownEntity::make(type_name);
  std::vector<std::pair<std::int32_t, std::string>> raw;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) break;
    DxfPair& pair = *next.value();
    if (pair.code == 0) {
      stream.push_back(std::move(pair));
      break;
    }
    const bool handled = KESTRAND_TRY(read_common_entity_pair(stream, pair, entity.common));
    // The text is moved out of the pair, so this has to come after the common reader has seen and
    // declined it.
    if (!handled) raw.emplace_back(pair.code, std::move(pair.text));
  }
  if (!raw.empty()) entity.raw_pairs = std::move(raw);
  return entity;
}

}  // namespace kestrand
