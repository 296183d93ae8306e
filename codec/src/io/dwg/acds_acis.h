// ACIS data kept in the AcDs data store of a DWG file: finding the binary ACIS
// blobs of 3DSOLID, REGION, BODY and SURFACE entities, matching them to their
// entities by handle (or by order when handles cannot be matched), and storing
// them as the entities' ACIS data. Every scan moves forward through the data
// once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.h"

namespace kestrand {

using AcisBlobPairs = std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>;

struct AcisEndMarker {
  std::size_t position = 0;
  std::size_t length = 0;
};

std::optional<AcisEndMarker> find_acis_end_marker(std::span<const std::uint8_t> data, std::size_t start,
                                                  std::size_t limit);
std::vector<std::pair<std::size_t, std::size_t>> find_sab_blob_ranges(std::span<const std::uint8_t> data);
std::vector<std::vector<std::uint8_t>> split_sab_blobs(std::span<const std::uint8_t> data);
AcisBlobPairs read_acds_acis_blobs(std::span<const std::uint8_t> section,
                                   const std::unordered_set<std::uint64_t>& awaiting);

// `awaiting` is the document's ascending list of entities awaiting their data;
// both clear it. They return how many entities took data.
std::size_t apply_acis_blobs_by_handle(CadDocument& document, std::vector<std::uint64_t>& awaiting,
                                       const AcisBlobPairs& pairs);
std::size_t apply_acis_blobs_in_order(CadDocument& document, std::vector<std::uint64_t>& awaiting,
                                      const std::vector<std::vector<std::uint8_t>>& blobs);
bool set_entity_acis_data(CadEntity& entity, std::span<const std::uint8_t> blob);
// The fingerprint of every 3DSOLID, REGION, BODY and SURFACE entity whose ACIS
// data hold SAB bytes, sorted by handle (unsigned, ascending); other entities,
// and those whose data exist only as SAT text, give none.
std::vector<AcisFingerprint> collect_acis_fingerprints(std::span<const SharedEntity> entities);
// The blob without its 80-byte continuation headers, as the holder's SAB data.
void store_sab_blob(AcisData& holder, std::span<const std::uint8_t> blob);

}  // namespace kestrand
