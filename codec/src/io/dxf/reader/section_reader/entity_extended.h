// The extended entities: entity kinds without a variant of their own, kept as
// one generic entity with a kind and its payload. The type name (ASCII letters
// upper-cased) chooses the kind; the pairs up to the next 0 pair (pushed back)
// fill its common data and payload.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "core/cad_error.h"
#include "entities/extended_entity.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// The extended entity of the type name, or none (nothing read) when the name
// is no kind this reader reads; an error of the stream or of the common-pair
// reader is returned as it is.
CadResult<std::optional<ExtendedEntity>> read_extended_entity(DxfPairStream& stream, std::string_view type_name);

// Applies one pair to an extended entity's common data: layer (8), colour
// (62), line weight (370); every other code goes to read_common_entity_pair.
CadResult<void> read_extended_entity_pair(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common);

// Reads pairs up to the next 0 pair (pushed back) or the end of the stream;
// `apply(pair)` answers true when the kind took the pair, other pairs go to
// read_extended_entity_pair.
template <class Apply>
CadResult<void> read_extended_entity_pairs(DxfPairStream& stream, CadEntityCommon& common, Apply&& apply) {
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return {};
    DxfPair& pair = *next.value();
    if (pair.code == 0) {
      stream.push_back(std::move(pair));
      return {};
    }
    if (apply(pair)) continue;
    KESTRAND_TRY(read_extended_entity_pair(stream, pair, common));
  }
}

// The payload of a SECTIONOBJECT, with its common data.
CadResult<ExtendedSectionObject> read_section_object_payload(DxfPairStream& stream, CadEntityCommon& common);

// The payloads of the point clouds (POINTCLOUD, POINTCLOUDEX), of the
// text-like kinds (RTEXT, ARCALIGNEDTEXT, POSITIONMARKER) and of the block
// angular constraint parameter entity, each with its common data.
CadResult<ExtendedPointCloud> read_point_cloud_payload(DxfPairStream& stream, CadEntityCommon& common);
CadResult<ExtendedPointCloudEx> read_point_cloud_ex_payload(DxfPairStream& stream, CadEntityCommon& common);
CadResult<ExtendedRText> read_rtext_payload(DxfPairStream& stream, CadEntityCommon& common);
CadResult<ExtendedArcAlignedText> read_arc_aligned_text_payload(DxfPairStream& stream, CadEntityCommon& common);
CadResult<ExtendedPositionMarker> read_position_marker_payload(DxfPairStream& stream, CadEntityCommon& common);
CadResult<DynamicBlockEntity> read_angular_constraint_entity(DxfPairStream& stream, CadEntityCommon& common);

// ACAD_PROXY_ENTITY after its type name: an opaque proxy, or the entity the
// codec's own registered-class record in its data describes.
CadResult<ExtendedEntity> read_proxy_entity_data(DxfPairStream& stream);

}  // namespace kestrand
