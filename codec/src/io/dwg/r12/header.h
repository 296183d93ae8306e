// The file header of AC1009 drawings: the fixed block at the start of the file
// that holds the section addresses, the table locators and every header
// variable at a fixed offset, its reader, and the one routine that moves the
// variables between the block and the header variables in either direction,
// so that the offsets of reading and writing cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "document/header_variables.h"
#include "core/code_page.h"
#include "io/dwg/r12/table_locators.h"
#include "io/dwg/r12/table_sections.h"

namespace kestrand {

// Header blocks of the two variable counts.
inline constexpr std::size_t kR12HeaderShort = 1723;  // 204 variables
inline constexpr std::size_t kR12HeaderLong = 1725;   // 205 variables
// The shortest file that can hold a header block, its CRC and the sentinel after it.
inline constexpr std::size_t kR12MinimumFile = kR12HeaderShort + 18;

// The sentinels that open the sections and the trailer; each closes with its
// complement.
extern const R12Sentinel kR12EntitySentinel;
extern const R12Sentinel kR12BlockSentinel;
extern const R12Sentinel kR12ExtraSentinel;
extern const R12Sentinel kR12TrailerSentinel;
R12Sentinel r12_complement(const R12Sentinel& sentinel);

// File offsets of the six section words of the header.
struct R12SectionAddresses {
  std::uint32_t entity_start = 0;
  std::uint32_t entity_end = 0;
  std::uint32_t block_start = 0;
  std::uint32_t block_size = 0;  // top two bits cleared
  std::uint32_t extra_start = 0;
  std::uint32_t extra_size = 0;  // top two bits cleared
  friend bool operator==(const R12SectionAddresses&, const R12SectionAddresses&) = default;
};

// Table positions the header names: current layer, text style and linetype,
// and the two current UCS entries.
struct R12HeaderIndexes {
  std::int16_t layer = 0;
  std::int16_t text_style = 0;
  std::int16_t linetype = 0;
  std::int16_t first_ucs = 0;
  std::int16_t second_ucs = 0;
  friend bool operator==(const R12HeaderIndexes&, const R12HeaderIndexes&) = default;
};

// What the reader takes from the file header.
struct R12HeaderBlock {
  HeaderVariables header;
  std::vector<std::uint8_t> stored_block;  // bytes 0 to H - 1, unchanged
  R12SectionAddresses sections;
  // BLOCK, LAYER, STYLE, LTYPE, VIEW, UCS, VPORT, APPID, DIMSTYLE, VX.
  std::array<R12TableDescriptor, kR12TableCount> locators{};
  R12HeaderIndexes indexes;
  std::uint16_t variable_count = 205;
  std::uint8_t file_byte_11 = 0;
};

// A position in a copy of the header block with a direction: reading moves
// bytes into values, writing values into bytes. Every primitive checks that
// its bytes lie inside the block, then advances.
class HeaderCursor {
 public:
  HeaderCursor(std::vector<std::uint8_t> block, bool read, CodePage code_page)
      : bytes_(std::move(block)), code_page_(code_page), read_(read) {}

  std::size_t position() const { return position_; }
  void set_position(std::size_t position) { position_ = position; }
  bool reading() const { return read_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  CodePage code_page() const { return code_page_; }
  void set_code_page(CodePage page) { code_page_ = page; }

  CadResult<void> skip(std::size_t width);
  CadResult<void> transfer_u8(std::uint8_t& value);
  CadResult<void> transfer_i16(std::int16_t& value);
  CadResult<void> transfer_u16(std::uint16_t& value);
  CadResult<void> transfer_u32(std::uint32_t& value);
  // Eight raw bytes; `reversed` stores them in the opposite byte order.
  CadResult<void> transfer_u64(std::uint64_t& value, bool reversed = false);
  CadResult<void> transfer_f64(double& value);
  CadResult<void> transfer_point3(Vector3& value);
  CadResult<void> transfer_color(CadColor& value);
  CadResult<void> transfer_table_locator(R12TableDescriptor& value);
  // A slot of `width` bytes; a written text must fit in width - 1 bytes.
  CadResult<void> transfer_text(std::string& value, std::size_t width);
  // A 16-bit word (or one byte) in the file, a flag in the record.
  CadResult<void> transfer_bool16(bool& value);
  CadResult<void> transfer_bool8(bool& value);
  // One byte in the file, a 16-bit integer in the record.
  CadResult<void> transfer_byte16(std::int16_t& value);
  // Two unsigned words, days then milliseconds, held as one day number.
  CadResult<void> transfer_date(double& value);
  // The MENU text split over the slots at 404 (15 bytes) and 508 (45 bytes).
  CadResult<void> transfer_menu(std::string& value);
  // A user-unit name slot of 32 bytes, which a written name may fill whole.
  CadResult<void> transfer_unit_name(std::string& value, std::size_t offset);

  std::string decode_slot(std::span<const std::uint8_t> bytes) const;

 private:
  CadResult<std::uint8_t*> field(std::size_t width);

  std::vector<std::uint8_t> bytes_;
  CodePage code_page_;
  std::size_t position_ = 0;
  bool read_ = true;
};

// The colour of a stored colour number.
CadColor r12_color_from_number(std::int32_t number);

// Moves every header variable from position 94 on (the cursor must stand
// there); the table locators among them are stepped over.
CadResult<void> transfer_r12_header(HeaderCursor& cursor, HeaderVariables& header, R12HeaderIndexes& indexes,
                                    std::uint16_t variable_count);
// Moves the view settings kept with the header variables (four user-unit
// names, twenty-six reals, eleven words); positions itself before each field
// and leaves the cursor at 1503.
CadResult<void> transfer_r12_header_extension(HeaderCursor& cursor, HeaderViewSettings& record);

// The code page of a header block: its own number at offset 1017 unless the
// caller names a code page other than the UTF-8 pass-through.
CodePage r12_header_code_page(std::span<const std::uint8_t> block, const std::optional<std::string>& code_page_name);

CadResult<R12HeaderBlock> read_r12_header(std::span<const std::uint8_t> bytes,
                                          const std::optional<std::string>& code_page_name);

}  // namespace kestrand
