// The AcDb:AcDsPrototype_1b section: the data-storage container that holds
// the modeler data of solids, regions, bodies and surfaces outside their
// records from AC1027 on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

// (handle, length, fingerprint) of each record, in the order the reuse check
// compares them with the list the reader stored.
std::vector<std::array<std::uint64_t, 3>> data_storage_layout(std::span<const ModelerDataEntry> records);

// Whether the file gets the section: there are records, or the target is the
// release the document was read from and it keeps that file's container.
bool carries_data_storage_section(const CadDocument& document, DwgVersion version,
                                  std::span<const ModelerDataEntry> records);

// The container bytes: the document's stored container when the target is
// the release it was read from and the records are exactly those it read;
// else a new container, empty when there are no records. A container whose
// record offsets would not fit 32 bits is refused.
CadResult<std::shared_ptr<const std::vector<std::uint8_t>>> write_acds_prototype_section(
    const CadDocument& document, DwgVersion version, std::span<const ModelerDataEntry> records);

}  // namespace kestrand
