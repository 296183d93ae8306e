// The AcDb:Classes section of a written file: the document's classes with the
// instance counts of the records the object writer wrote, framed for the release.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "document/cad_document.h"
#include "core/code_page.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

// The document's classes prepared for writing (`prepare_classes_for_writing`).
std::vector<DxfClass> collect_dwg_classes(const CadDocument& document, const ClassInstanceCounts& counts,
                                          bool all_encoded);
// The finished bytes of the classes section for one release: the class
// records through a MergedWriter, framed by frame_classes_section.
std::vector<std::uint8_t> write_dwg_classes(DwgVersion version, const std::vector<DxfClass>& classes,
                                            std::uint8_t maintenance_version, CodePage code_page);

}  // namespace kestrand
