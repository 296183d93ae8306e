// The AcDb:Header section: its frame (sentinel, size) and the header variables
// inside it.
#pragma once

#include <cstdint>
#include <span>

#include "core/cad_error.h"
#include "core/code_page.h"
#include "document/dwg_version.h"
#include "document/header_variables.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"

namespace kestrand {

// Checks the frame, opens the body's bit streams, reads the variables over
// the defaults and fails with the first stream error when there is one.
CadResult<HeaderVariables> check_header_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                                std::uint8_t maintenance_version, CodePage code_page);

// Reads the header variables of the release in their fixed order.
void read_header_variables(HeaderStreams& streams, DwgVersion version, HeaderVariables& header);

}  // namespace kestrand
