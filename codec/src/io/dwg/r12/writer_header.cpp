/*
 * Lays out the two fixed-offset blocks of an AC1009 file, the header at its start and the trailer
 * after the tables. Both builders store values at absolute positions through the little-endian put
 * helpers, which index without a bounds check, so a buffer has its full size before the first
 * store. The header is built in layers: template, stored block, computed words, then the variables
 * through a cursor, and a later layer overwrites an earlier one. Each CRC is taken after the last
 * store into the bytes it covers.
 */
#include "io/dwg/r12/writer_header.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/code_page.h"
#include "io/dwg/r12/entities.h"

namespace kestrand {

namespace {

// Byte offset of each table's 10-byte locator in the header block, in table-list order. The first
// five lie back to back from 44 and end at 94, where the variables start; the other five sit
// further inside the block.
constexpr std::size_t kR12LocatorAt[kR12TableCount] = {44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695};
// Trailer ids of the tables, BLOCK to VX; there is no id 4.
constexpr std::uint16_t kR12TrailerIds[kR12TableCount] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11};

void r12w_put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void r12w_put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  r12w_put16(out, at, static_cast<std::uint16_t>(value));
  r12w_put16(out, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void r12w_put_real(std::vector<std::uint8_t>& out, std::size_t at, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Fills 10 bytes: entry size at +0, entry count at +2, flags at +4, offset at +6. Reading the
// flags out of a stored block relies on the same +4.
void r12w_put_locator(std::vector<std::uint8_t>& out, std::size_t at, const R12TableDescriptor& locator) {
  r12w_put16(out, at, locator.entry_size);
  r12w_put16(out, at + 2, locator.entry_count);
  r12w_put16(out, at + 4, locator.flags);
  r12w_put32(out, at + 6, locator.offset);
}

// The values a block written without a stored one starts from.
std::vector<std::uint8_t> r12_header_template() {
  // Sized for the long form even when a short block will be written; the cut to length comes at
  // the end of build_r12_header_block.
  std::vector<std::uint8_t> block(kR12HeaderLong, 0);
  r12w_put_real(block, 224, 10.0);
  for (const std::size_t at : {234, 242, 280, 288}) r12w_put_real(block, at, 0.5);
  r12w_put_real(block, 585, 1.0);
  for (const std::size_t at : {1343, 1351, 1359, 1367}) r12w_put_real(block, at, 1.0);
  r12w_put16(block, 791, 100);
  r12w_put16(block, 833, 1);
  r12w_put16(block, 1294, 3);
  r12w_put32(block, 332, 15);
  r12w_put32(block, 1310, 0x10005);
  return block;
}

std::uint16_t r12w_get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

CadResult<std::vector<std::uint8_t>> build_r12_header_block(
    const HeaderVariables& header, const R12SectionAddresses& sections,
    const std::array<R12TableDescriptor, kR12TableCount>& locators, const R12HeaderIndexes& indexes,
    std::uint8_t file_byte_11, const std::optional<std::vector<std::uint8_t>>& stored_block) {
  std::vector<std::uint8_t> block = r12_header_template();
  const bool stored = stored_block.has_value();
  if (stored) {
    // The smaller of the two sizes bounds the copy: a longer stored block is cut, and a shorter
    // one leaves the template's values in the tail.
    std::copy_n(stored_block->begin(), std::min(stored_block->size(), block.size()), block.begin());
  }
  // Only a stored block of exactly the short length gives the short form with 204 variables; all
  // other lengths are written long with 205.
  const bool short_block = stored && stored_block->size() == kR12HeaderShort;
  // The length test comes first so that the comparison stays inside the block. Either tag is kept
  // as stored, and anything else is replaced by AC1009.
  const bool stored_version = stored && stored_block->size() >= 6 &&
                              (std::memcmp(stored_block->data(), "AC1009", 6) == 0 ||
                               std::memcmp(stored_block->data(), "AD1009", 6) == 0);
  if (!stored_version) std::memcpy(block.data(), "AC1009", 6);
  std::fill(block.begin() + 6, block.begin() + 11, 0);
  block[11] = file_byte_11;
  block[12] = 1;
  r12w_put16(block, 13, 3);
  r12w_put16(block, 15, 5);
  r12w_put16(block, 17, short_block ? 204 : 205);
  block[19] = 0;
  r12w_put32(block, 20, sections.entity_start);
  r12w_put32(block, 24, sections.entity_end);
  r12w_put32(block, 28, sections.block_start);
  // The size shares its word with bit 30: a size of 0x200 is stored as 0x40000200.
  r12w_put32(block, 32, sections.block_size | 0x40000000u);
  r12w_put32(block, 36, sections.extra_start);
  r12w_put32(block, 40, 0x80000000u);
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    R12TableDescriptor locator = locators[i];
    // The flags word of a stored block survives when the writer has none.
    if (stored && locator.flags == 0 && stored_block->size() >= kR12LocatorAt[i] + 10) {
      // The size test above covers the whole locator, so for the last table the stored block must
      // reach 1695 + 10 = 1705 bytes.
      locator.flags = r12w_get16(*stored_block, kR12LocatorAt[i] + 4);
    }
    r12w_put_locator(block, kR12LocatorAt[i], locator);
  }

  HeaderVariables variables = header;
  R12HeaderIndexes written = indexes;
  const CodePage code_page = code_page_from_number(code_page_number_from_name(variables.dwgcodepage));
  // The block is moved away here, so the words at fixed offsets must be in place before this line;
  // afterwards the bytes are read from the cursor.
  HeaderCursor cursor(std::move(block), false, code_page);
  cursor.set_position(94);
  KESTRAND_TRY(transfer_r12_header(cursor, variables, written, short_block ? 204 : 205));
  if (variables.view_settings) {
    HeaderViewSettings extension = *variables.view_settings;
    KESTRAND_TRY(transfer_r12_header_extension(cursor, extension));
  }
  const std::size_t length = short_block ? kR12HeaderShort : kR12HeaderLong;
  // The cut comes before the CRC so that the checksum covers exactly the bytes that are written.
  std::vector<std::uint8_t> out(cursor.bytes().begin(), cursor.bytes().begin() + static_cast<std::ptrdiff_t>(length));
  const std::uint16_t crc = r12_crc16(out);
  out.push_back(static_cast<std::uint8_t>(crc));
  out.push_back(static_cast<std::uint8_t>(crc >> 8));
  out.insert(out.end(), kR12EntitySentinel.begin(), kR12EntitySentinel.end());
  return out;
}

// The 170 bytes are a 16-byte sentinel, 136 bytes of words and table entries, the 2-byte CRC and
// the 16-byte complement of the sentinel.
std::vector<std::uint8_t> build_r12_trailer(const R12SectionAddresses& sections,
                                            const std::array<R12TableDescriptor, kR12TableCount>& locators,
                                            std::uint64_t handle_seed, std::uint32_t trailer_offset) {
  std::vector<std::uint8_t> out(kR12TrailerSize, 0);
  std::copy(kR12TrailerSentinel.begin(), kR12TrailerSentinel.end(), out.begin());
  r12w_put16(out, 16, 16);
  r12w_put16(out, 18, 138);
  r12w_put32(out, 20, sections.entity_start);
  r12w_put32(out, 24, sections.entity_end);
  r12w_put32(out, 28, sections.block_start);
  r12w_put32(out, 32, sections.extra_start);
  r12w_put16(out, 36, 1);
  // The seed is stored high byte first, unlike the other numbers here: 0x1A2 ends in the bytes 01
  // A2.
  for (std::size_t i = 0; i < 8; ++i) out[38 + i] = static_cast<std::uint8_t>(handle_seed >> (8 * (7 - i)));
  r12w_put16(out, 46, 10);
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    // Ten entries of 10 bytes run from 48 to 148, where the trailer's own offset follows. An entry
    // starts with the table id and leaves out the flags.
    const std::size_t at = 48 + 10 * i;
    r12w_put16(out, at, kR12TrailerIds[i]);
    r12w_put16(out, at + 2, locators[i].entry_size);
    r12w_put16(out, at + 4, locators[i].entry_count);
    r12w_put32(out, at + 6, locators[i].offset);
  }
  r12w_put32(out, 148, trailer_offset);
  // Covers bytes 16 to 151, without the opening sentinel, and so has to follow the store of the
  // trailer offset at 148.
  const std::uint16_t crc = r12_crc16(std::span<const std::uint8_t>(out).subspan(16, 136));
  r12w_put16(out, 152, crc);
  const R12Sentinel end = r12_complement(kR12TrailerSentinel);
  std::copy(end.begin(), end.end(), out.begin() + 154);
  return out;
}

}  // namespace kestrand
