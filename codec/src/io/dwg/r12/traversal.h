// The three entity sections of AC1009 drawings (entity, block and extra
// section) read into their record slots, and the walk over them in the file's
// own order, following JUMP records, that yields the entity list and the block
// list. Every record must be framed exactly, reached exactly once and nested
// as BLOCK ... ENDBLK and POLYLINE / INSERT ... SEQEND require; nothing is
// repaired.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/table_locators.h"
#include "io/dwg/r12/table_sections.h"

namespace kestrand {

struct R12Section {
  std::vector<R12EntitySlot> slots;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
};

// Entity section 0, block section 1, extra section 2.
using R12Sections = std::array<R12Section, 3>;

struct R12RecordLists {
  std::vector<R12EntityRecord> entities;
  std::vector<R12EntityRecord> blocks;
};

// One section between its sentinels. `prelude` is the number of frame bytes
// before `start`; `alternate` is a table whose end may stand at `start`, with
// the start sentinel before that table instead.
CadResult<R12Section> read_r12_section(std::span<const std::uint8_t> file, std::uint32_t start, std::uint32_t size,
                                       std::uint32_t prelude, const R12Sentinel& start_sentinel,
                                       const R12Sentinel& end_sentinel, const R12TableNames& names,
                                       std::string_view code_page_name,
                                       const std::optional<R12TableDescriptor>& alternate);

// Each section's slots must follow each other without gap and cover it.
CadResult<void> check_r12_sections_contiguous(const R12Sections& sections);

// The walks over the sections; the records move from the slots to the lists.
CadResult<R12RecordLists> traverse_r12_sections(R12Sections sections);

CadError r12_record_address_overflow_error();
CadError r12_section_size_overflow_error();

}  // namespace kestrand
