// The context data of a multileader: content scale and base point, the text
// or block content, the leader roots and their leader lines, read from the
// nested CONTEXT_DATA{ / LEADER{ / LEADER_LINE{ blocks of a MULTILEADER
// entity or an MLEADER object-context-data object. Also the value rules the
// multileader readers share.
#pragma once

#include <cstdint>
#include <optional>

#include "core/cad_color.h"
#include "core/cad_error.h"
#include "entities/annotation_entities.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// Reads the context after the pair that opens it, up to and including the
// 301 pair that closes it. A 0 pair met at any level is pushed back and
// closes every open level normally. Fields the file does not give keep their
// values; a stream error is returned as it is.
CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext& context);

// A raw colour value: an integer pair (not a boolean) from -2^31 to 2^32-1,
// whose low 32 bits name the colour method and value.
std::optional<CadColor> mleader_raw_color(const DxfPair& pair);

// A boolean group (290-297): only a boolean-typed pair counts.
std::optional<bool> mleader_switch(const DxfPair& pair);

// An attachment number: the value when it is 0 to 10, else 2.
std::int16_t mleader_attachment(std::int64_t value);

}  // namespace kestrand
