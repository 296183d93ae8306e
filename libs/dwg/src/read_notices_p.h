// The notices that tell the user what a DWG-to-DXF conversion left out: the
// object records the reader could not read, and the undecoded objects that
// have no DXF form.
#pragma once

#include <optional>
#include <string>

#include "dwg_read_p.h"
#include "kestrand/document/cad_document.h"

namespace vorn::dwg {

// The label of a record type text: the DWG type name of a number, "type {n}"
// for numbers without a name, the text itself otherwise, "unknown" for none.
std::string record_type_label(const std::optional<std::string>& object_type);

// Why a file whose objects could not be read at all is refused: the first
// diagnostic's message without its leading "Failsafe: " marks.
std::string unread_objects_message(const DwgReadReport& report);

// Called when the report counts failed records.
std::string failed_record_notice(const DwgReadReport& report);

// None when every undecoded object keeps a DXF form.
std::optional<std::string> unpreserved_object_notice(const kestrand::CadDocument& document);

}  // namespace vorn::dwg
