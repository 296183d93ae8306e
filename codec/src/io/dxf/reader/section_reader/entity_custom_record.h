// Custom entity records: entities of a few application classes (walls, notes,
// level and relation marks, proxy wrappers) that the codec keeps generically
// as their type name, class name and typed values.
#pragma once

#include <string>
#include <string_view>

#include "core/cad_error.h"
#include "entities/extended_entity.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// The type name upper-cased, non-ASCII letters whose upper case is an ASCII
// letter (dotless i, long s) included, so that such a spelling still matches.
std::string upper_case_record_name(std::string_view type_name);

// True when the upper-cased name is one of the custom entity record names.
bool is_custom_record_entity_name(std::string_view upper_name);

// Reads one custom entity record up to the next 0 pair (pushed back) or the
// end of the stream. Layer, colour and line weight are taken under any
// subclass marker; other pairs before any marker or under AcDbEntity go to the
// common-pair reader first; every pair nobody takes becomes a value under the
// marker in force. An error of the stream or the common-pair reader is
// returned.
CadResult<ExtendedEntity> read_custom_record_entity(DxfPairStream& stream, std::string_view type_name);

}  // namespace kestrand
