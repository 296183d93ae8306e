// The file header and the file trailer of an AC1009 drawing as written: the
// header block (section words, table locators and every header variable), its
// CRC and the sentinel that opens the entity section, and the trailer that
// repeats the section words and locators after the tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cad_error.h"
#include "document/header_variables.h"
#include "io/dwg/r12/header.h"

namespace kestrand {

inline constexpr std::size_t kR12TrailerSize = 170;

// The header block, its CRC and the entity start sentinel: stored-block
// length (1723) or 1725 bytes, plus 18. Bytes no field writes keep the
// stored block's values, or the template's without one.
CadResult<std::vector<std::uint8_t>> build_r12_header_block(
    const HeaderVariables& header, const R12SectionAddresses& sections,
    const std::array<R12TableDescriptor, kR12TableCount>& locators, const R12HeaderIndexes& indexes,
    std::uint8_t file_byte_11, const std::optional<std::vector<std::uint8_t>>& stored_block);

std::vector<std::uint8_t> build_r12_trailer(const R12SectionAddresses& sections,
                                            const std::array<R12TableDescriptor, kR12TableCount>& locators,
                                            std::uint64_t handle_seed, std::uint32_t trailer_offset);

}  // namespace kestrand
