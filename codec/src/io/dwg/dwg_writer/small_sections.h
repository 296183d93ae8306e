// The bytes of the DWG file's small sections: AcDb:SummaryInfo,
// AcDb:FileDepList, AcDb:RevHistory, AcDb:ObjFreeSpace, AcDb:Template,
// AcDb:Preview and AcDb:AuxHeader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "core/code_page.h"
#include "core/le_bytes.h"

namespace kestrand {

// UTF-16 texts from AC1021 on, code-page texts before.
std::vector<std::uint8_t> write_summary_info_section(DwgVersion version, const SummaryInfo& summary,
                                                     CodePage code_page);
// RS (n + 1), the text and a terminating zero unit (UTF-16) or byte (code page);
// n is cut to 65,534.
void write_summary_text(bool unicode, CodePage code_page, std::string_view text, std::vector<std::uint8_t>& buffer);

std::vector<std::uint8_t> write_file_dep_list_section();
std::vector<std::uint8_t> write_rev_history_section();
std::vector<std::uint8_t> write_obj_free_space_section(std::uint32_t object_count);
// RS length, the description, RS MEASUREMENT; a description of 0x8000 bytes
// or more, or a MEASUREMENT of 2 or more, is refused.
CadResult<std::vector<std::uint8_t>> write_template_section(std::span<const std::uint8_t> description,
                                                            std::uint16_t measurement);

// The preview block; `address` is the file position of its first byte, from
// which the image offsets inside it are counted.
std::vector<std::uint8_t> write_preview_section(const std::optional<PreviewImage>& preview, std::uint64_t address);
// The auxiliary header of the release: version codes, dates and handle seed.
std::vector<std::uint8_t> write_aux_header(DwgVersion version, const HeaderVariables& header);

}  // namespace kestrand
