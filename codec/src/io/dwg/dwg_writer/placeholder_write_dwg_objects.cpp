/*
 * Accepts any version but `Unknown` and returns default output, to which targets from AC1018 on
 * add four fixed bytes.
 */
#include "io/dwg/dwg_writer/placeholder_write_dwg_objects.h"

#include "io/dwg/version_class.h"

namespace kestrand {

CadResult<DwgObjectWriter> placeholder_new_object_writer(const CadDocument& document) {
  if (document.version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown version");
  // Holds a pointer to the document, which must outlive the writer.
  return DwgObjectWriter{&document, document.version};
}

ObjectWriterOutput placeholder_write_dwg_objects(DwgObjectWriter writer) {
  ObjectWriterOutput output;
  if (version_at_least(writer.version, DwgVersion::AC1018)) output.object_data = {0xCA, 0x0D, 0x00, 0x00};
  return output;
}

}  // namespace kestrand
