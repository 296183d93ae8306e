// Bit readers over the bytes of a header section, and the first-error note of
// a DWG stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/code_page.h"
#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"

namespace kestrand {

// A reader over a shared copy of the bytes with the given encodings; no end
// limit but the data's own.
BitReader make_bit_reader(std::span<const std::uint8_t> bytes, CodePage code_page, DwgVersionClass version_class,
                          DwgVersion version);
// A merged reader for AC1021 and later: its main stream is a reader over a
// copy of the bytes positioned at the bit offset; no separate text or handle
// stream. Earlier versions get a single stream as well.
MergedReader make_merged_reader(std::span<const std::uint8_t> bytes, DwgVersion version, std::uint64_t bit_offset,
                                CodePage code_page);

// Stores the text as the reader's first error unless it already has one.
void note_first_error(BitReader& reader, std::string text);

}  // namespace kestrand
