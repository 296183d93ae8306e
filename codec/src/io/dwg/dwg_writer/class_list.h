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

// A copy of the class with the writer's count for its number. With the
// writer's all-encoded flag set, a class without records counts 0 and, when
// its two version words are 0 too, is marked as was-a-zombie (except SCALE,
// LAYOUT, PLOTSETTINGS, DICTIONARYVAR, ACDBPLACEHOLDER, ACDBDICTIONARYWDFLT).
DxfClass prepare_class_entry(const DxfClass& entry, const ClassInstanceCounts& counts, bool all_encoded);
std::vector<DxfClass> collect_dwg_classes(const CadDocument& document, const ClassInstanceCounts& counts,
                                          bool all_encoded);
// The finished AcDb:Classes section of the release: the class records written
// through a MergedWriter and framed by frame_classes_section.
std::vector<std::uint8_t> write_dwg_classes(DwgVersion version, const std::vector<DxfClass>& classes,
                                            std::uint8_t maintenance_version, CodePage code_page);

}  // namespace kestrand
