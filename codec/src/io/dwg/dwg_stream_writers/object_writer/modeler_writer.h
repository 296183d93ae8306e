// The modeler data of 3DSOLID, REGION, BODY and SURFACE records: the ACIS
// payload inline up to AC1024, or queued for the data-storage section from
// AC1027, with the wireframe that travels in the record.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "entities/acis_data.h"
#include "entities/modeler_entities.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

// The inline form: empty bit, payload, wireframe, history bit and the
// release's tail. `embedded` keeps the material handles in the main stream
// and always writes the history bit. Returns the form of the payload
// written: 0 none, 1 SAT text, 2 SAB bytes.
std::uint16_t write_modeler_geometry(DwgObjectWriter& writer, const Vector3& point, const AcisData& acis,
                                     const std::vector<ModelerWire>& wires,
                                     const std::vector<ModelerSilhouette>& silhouettes, bool embedded);
// Whether the wireframe block was written (its presence bit is always).
bool write_modeler_wireframe(DwgObjectWriter& writer, const Vector3& point, const AcisData& acis,
                             const std::vector<ModelerWire>& wires,
                             const std::vector<ModelerSilhouette>& silhouettes);
void write_modeler_wire(DwgObjectWriter& writer, const ModelerWire& wire);
// The AC1027 and later record part: wireframe summary, material entries and
// the GUID block; the payload itself goes to the data-storage queue.
void write_modeler_summary_and_tail(DwgObjectWriter& writer, const AcisData& acis, std::uint64_t handle);
// Queues the entity's SAB bytes for the data-storage section.
void queue_modeler_data(DwgObjectWriter& writer, const AcisData& acis, std::uint64_t handle);
// The model as SAB bytes, dated with the drawing's update date (a Julian day)
// when the model carries no date text.
std::vector<std::uint8_t> encode_acis_data(const AcisModel& model, double date);
// The date text an ACIS header gets for a Julian day, e.g.
// "Sat Mar  2 06:00:00 2024".
std::string acis_date_text(double julian_day);
// A self-contained ACIS payload field (history payloads, surface profiles).
void write_nested_acis_payload(DwgObjectWriter& writer, const AcisData& acis);

// The modeler data of a REGION embedded in another record, as a bit string:
// the bit count (not always whole bytes) and the bytes, the last one partial.
// `document` is a scratch document of the target release. None when the
// release is not one the writer serves.
std::optional<std::pair<std::uint64_t, std::vector<std::uint8_t>>> write_embedded_entity(const CadDocument& document,
                                                                                       const Region& region);

// 3DSOLID (38), REGION (37) and BODY (39).
void write_modeler_entity_record(DwgObjectWriter& writer, std::int16_t type_code, const ModelerGeometry& geometry);

}  // namespace kestrand
