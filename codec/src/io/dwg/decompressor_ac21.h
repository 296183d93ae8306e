// Decompression of the compressed data of AC1021 (R2007) DWG files: the
// file-header metadata, the page and section maps and the data-section pages.
// Decodes in place into a caller-owned, zero-filled buffer; never reads or
// writes outside src and dst (damage stops decoding with what was produced).
#pragma once

#include <cstdint>
#include <span>

namespace kestrand {

void decompress_ac21(std::span<const std::uint8_t> src, std::uint32_t start, std::uint32_t compressed_len,
                     std::span<std::uint8_t> dst);
// Writes n (1-31) stream bytes at src_pos to dst at dst_pos in the unit order of
// literal tails. Nothing is written when either range lies outside its buffer.
void copy_ac21_literal_tail(std::span<const std::uint8_t> src, std::size_t src_pos, std::span<std::uint8_t> dst,
                            std::size_t dst_pos, unsigned n);
// decompress_ac21, through a 32-byte scratch buffer for targets under 32 bytes.
void decompress_ac21_page(std::span<const std::uint8_t> src, std::uint32_t start, std::uint32_t compressed_len,
                          std::span<std::uint8_t> dst);

}  // namespace kestrand
