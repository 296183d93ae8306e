/*
 * Reads the AC1009 file header and, through the same code, transfers its fields in either
 * direction. HeaderCursor holds a block, a position and a direction, so each transfer function
 * either fills a variable from the block or stores it there, and one field list serves both.
 * transfer_r12_header goes through the block in sequence and skips gaps;
 * transfer_r12_header_extension visits view fields lying in those gaps by offset. read_r12_header
 * checks version, checksum and sentinel before it runs both over a copy of the block.
 */
#include "io/dwg/r12/header.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "document/codec_helpers.h"
#include "io/dwg/dwg_crc.h"
#include <algorithm>

namespace kestrand {

// read_r12_header expects these bytes directly after the header checksum, at the header length +
// 2.
const R12Sentinel kR12EntitySentinel = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                        0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};
const R12Sentinel kR12BlockSentinel = {0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C,
                                       0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26};
const R12Sentinel kR12ExtraSentinel = {0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6,
                                       0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17};
const R12Sentinel kR12TrailerSentinel = {0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA,
                                         0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19};

// Inverts each byte, so applying it twice gives the first value back: C4 becomes 3B and then C4
// again.
R12Sentinel r12_complement(const R12Sentinel& sentinel) {
  R12Sentinel out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(~sentinel[i]);
  return out;
}

namespace {

constexpr std::uint16_t kR12HeaderBlockCrcSeed = 0xC0C1;

// Reads low byte first and does not check bounds: the caller must know that `at` + 1 lies inside
// `bytes`.
std::uint16_t r12h_le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// As above, for four bytes: `at` + 3 must lie inside.
std::uint32_t r12h_le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

// Days and milliseconds of a day number, each clamped to an unsigned word.
std::uint32_t r12h_clamp_word(double value) {
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
  if (!(value > 0.0)) return 0;
  // Converting a double that is too large for the integer type is undefined in C++, so the limit
  // is applied before the cast.
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Maps a stored colour number: 0 and 256 are by-block and by-layer, and 1 to 255 are indexes. A
// negative number stands for the index of its absolute value, so -7 gives 7, with all below -254
// held at 255. Above 257 the result is index 7.
CadColor r12_color_from_number(std::int32_t number) {
  if (number == 0) return CadColor::by_block();
  if (number >= 1 && number <= 255) return CadColor::index(static_cast<std::uint8_t>(number));
  if (number == 256) return CadColor::by_layer();
  if (number == 257) return CadColor::special();
  if (number > 257) return CadColor::index(7);
  if (number >= -254) return CadColor::index(static_cast<std::uint8_t>(-number));
  return CadColor::index(255);
}

// All bounds checks of the sequential fields meet here. It returns a pointer to `width` bytes of
// the block and moves past them; on failure the position does not change.
CadResult<std::uint8_t*> HeaderCursor::field(std::size_t width) {
  // The position is tested first, because it can be set freely and the subtraction would wrap if
  // it lay beyond the block.
  if (position_ > bytes_.size() || width > bytes_.size() - position_) {
    return CadError::invalid_format(fmt::format("AC1009 header field at {} lies outside the header block", position_));
  }
  std::uint8_t* at = bytes_.data() + position_;
  position_ += width;
  return at;
}

CadResult<void> HeaderCursor::skip(std::size_t width) {
  // Leaves the bytes untouched, so when writing, a gap keeps whatever the block already held.
  KESTRAND_TRY(field(width));
  return {};
}

CadResult<void> HeaderCursor::transfer_u8(std::uint8_t& value) {
  std::uint8_t* at = KESTRAND_TRY(field(1));
  if (read_) {
    value = at[0];
  } else {
    at[0] = value;
  }
  return {};
}

CadResult<void> HeaderCursor::transfer_u16(std::uint16_t& value) {
  std::uint8_t* at = KESTRAND_TRY(field(2));
  if (read_) {
    value = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
  } else {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
  }
  return {};
}

// Goes through the unsigned word, which carries the same bits. When writing, the value comes back
// unchanged.
CadResult<void> HeaderCursor::transfer_i16(std::int16_t& value) {
  auto word = static_cast<std::uint16_t>(value);
  KESTRAND_TRY(transfer_u16(word));
  value = static_cast<std::int16_t>(word);
  return {};
}

CadResult<void> HeaderCursor::transfer_u32(std::uint32_t& value) {
  std::uint8_t* at = KESTRAND_TRY(field(4));
  if (read_) {
    value = std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
            (std::uint32_t{at[3]} << 24);
  } else {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return {};
}

// `reversed` means high byte first. The usual order is handed to the shared cursor, which works on
// this block with a copy of the position.
CadResult<void> HeaderCursor::transfer_u64(std::uint64_t& value, bool reversed) {
  if (!reversed) {
    // The little-endian eight bytes go through the codec's shared header
    // transfer, which reads and writes nothing outside the block.
    R12HeaderCursor cursor{!read_, std::span<std::uint8_t>(bytes_), position_};
    if (!cursor.transfer_u64(value)) {
      KESTRAND_TRY(field(8));  // the field lies outside the block: report it
    }
    // The position was advanced in the other cursor and has to be copied back, or the next field
    // would start at the same place.
    position_ = cursor.position;
    return {};
  }
  std::uint8_t* at = KESTRAND_TRY(field(8));
  for (int i = 0; i < 8; ++i) {
    const int shift = reversed ? 8 * (7 - i) : 8 * i;
    if (read_) {
      // The bytes are ORed in one by one, so the old content must be cleared before the first.
      if (i == 0) value = 0;
      value |= std::uint64_t{at[i]} << shift;
    } else {
      at[i] = static_cast<std::uint8_t>(value >> shift);
    }
  }
  return {};
}

// Moves the bit pattern and not the number, so that values such as NaN or -0.0 pass through
// unaltered in both directions.
CadResult<void> HeaderCursor::transfer_f64(double& value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  KESTRAND_TRY(transfer_u64(bits));
  value = std::bit_cast<double>(bits);
  return {};
}

CadResult<void> HeaderCursor::transfer_point3(Vector3& value) {
  KESTRAND_TRY(transfer_f64(value.x));
  KESTRAND_TRY(transfer_f64(value.y));
  return transfer_f64(value.z);
}

CadResult<void> HeaderCursor::transfer_color(CadColor& value) {
  // The number is computed from the colour only for writing; when reading it is a placeholder that
  // transfer_i16 overwrites.
  std::int16_t number = read_ ? 0 : cad_color_to_number(value);
  KESTRAND_TRY(transfer_i16(number));
  if (read_) value = r12_color_from_number(number);
  return {};
}

// Takes 10 bytes: three words and a 32-bit offset. The skips of 10 in transfer_r12_header step
// over locators of this size.
CadResult<void> HeaderCursor::transfer_table_locator(R12TableDescriptor& value) {
  KESTRAND_TRY(transfer_u16(value.entry_size));
  KESTRAND_TRY(transfer_u16(value.entry_count));
  KESTRAND_TRY(transfer_u16(value.flags));
  return transfer_u32(value.offset);
}

// Text ends at the first NUL, and whatever follows in the slot is ignored. A slot without a NUL is
// used to its full width.
std::string HeaderCursor::decode_slot(std::span<const std::uint8_t> bytes) const {
  std::size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) ++length;
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), length);
  return decode_text_escapes(decode_code_page_text(code_page_, raw).text);
}

// `width` includes the terminating NUL, so a slot of 33 takes at most 32 encoded bytes. The limit
// applies to encoded bytes, not characters, and longer text is an error and not cut.
CadResult<void> HeaderCursor::transfer_text(std::string& value, std::size_t width) {
  // Saved before field() moves the position, so that the message names the start of the slot.
  const std::size_t offset = position_;
  std::uint8_t* at = KESTRAND_TRY(field(width));
  if (read_) {
    value = decode_slot(std::span<const std::uint8_t>(at, width));
    return {};
  }
  const std::vector<std::uint8_t> encoded = encode_code_page_text(value, code_page_);
  // A NUL inside the text would end it early when it is read back.
  const bool has_nul = std::find(encoded.begin(), encoded.end(), 0) != encoded.end();
  if (has_nul || encoded.size() > width - 1) {
    return CadError::invalid_format(
        fmt::format("AC1009 header string at {} must fit in {} encoded bytes without NUL (got {})", offset,
                    width - 1, encoded.size()));
  }
  // Clears the rest of an older, longer text and supplies the terminator.
  std::memset(at, 0, width);
  if (!encoded.empty()) std::memcpy(at, encoded.data(), encoded.size());
  return {};
}

// Any nonzero word reads as true, and true is written as 1; a stored 2 therefore comes out as 1
// when written again.
CadResult<void> HeaderCursor::transfer_bool16(bool& value) {
  std::int16_t word = value ? 1 : 0;
  KESTRAND_TRY(transfer_i16(word));
  value = word != 0;
  return {};
}

CadResult<void> HeaderCursor::transfer_bool8(bool& value) {
  std::uint8_t byte = value ? 1 : 0;
  KESTRAND_TRY(transfer_u8(byte));
  value = byte != 0;
  return {};
}

// A byte in the file but a word in memory. Reading gives 0 to 255, and writing stores the low 8
// bits and leaves the variable alone.
CadResult<void> HeaderCursor::transfer_byte16(std::int16_t& value) {
  auto byte = static_cast<std::uint8_t>(value);
  KESTRAND_TRY(transfer_u8(byte));
  if (read_) value = byte;
  return {};
}

// Stored as whole days and milliseconds of the day: 2448000.5 becomes 2448000 and 43200000.
// Reading divides by the 86400000 milliseconds of a day. Negative and non-finite dates are written
// as zero in both words.
CadResult<void> HeaderCursor::transfer_date(double& value) {
  std::uint32_t days = 0;
  std::uint32_t milliseconds = 0;
  if (!read_) {
    const double whole = std::isfinite(value) ? std::trunc(value) : 0.0;
    days = r12h_clamp_word(std::isfinite(value) ? std::floor(value) : 0.0);
    // Rounding can reach 86400000 just before midnight; reading then yields the next whole day, so
    // the sum still holds.
    milliseconds = r12h_clamp_word(std::round((std::isfinite(value) ? value - whole : 0.0) * 86400000.0));
  }
  KESTRAND_TRY(transfer_u32(days));
  KESTRAND_TRY(transfer_u32(milliseconds));
  if (read_) value = static_cast<double>(days) + static_cast<double>(milliseconds) / 86400000.0;
  return {};
}

// The menu name is split over two places, 15 bytes at 404 and 45 at 508, which makes 60 in all.
// Both parts are reached by absolute offset, and the position must be 404 on entry, as the final
// skip moves past the first part alone.
CadResult<void> HeaderCursor::transfer_menu(std::string& value) {
  constexpr std::size_t kFirst = 404;
  constexpr std::size_t kSecond = 508;
  constexpr std::size_t kFirstWidth = 15;
  constexpr std::size_t kSecondWidth = 45;
  // The direct accesses below do not pass through field(), so the end of the second part, 553, is
  // checked here for both directions.
  if (bytes_.size() < kSecond + kSecondWidth) {
    return CadError::invalid_format("AC1009 header block is too short for MENU");
  }
  if (read_) {
    std::vector<std::uint8_t> text;
    std::size_t i = 0;
    while (i < kFirstWidth && bytes_[kFirst + i] != 0) text.push_back(bytes_[kFirst + i++]);
    // The second part continues the name only when the first is full. A NUL in the first part ends
    // the name, and old bytes at 508 are not picked up.
    if (i == kFirstWidth) {
      for (std::size_t j = 0; j < kSecondWidth && bytes_[kSecond + j] != 0; ++j) text.push_back(bytes_[kSecond + j]);
    }
    // Decoded after joining, so that a multibyte character or an escape split between the two
    // parts is seen whole.
    value = decode_slot(text);
  } else {
    const std::vector<std::uint8_t> encoded = encode_code_page_text(value, code_page_);
    const bool has_nul = std::find(encoded.begin(), encoded.end(), 0) != encoded.end();
    if (has_nul || encoded.size() > kFirstWidth + kSecondWidth) {
      return CadError::invalid_format(
          fmt::format("AC1009 MENU must fit in 60 encoded bytes without NUL (got {})", encoded.size()));
    }
    // Both parts are cleared first, so a short name also wipes the continuation of an earlier one.
    std::memset(bytes_.data() + kFirst, 0, kFirstWidth);
    std::memset(bytes_.data() + kSecond, 0, kSecondWidth);
    // A name of 20 bytes puts 15 in the first part and 5 in the second.
    const std::size_t first = std::min(kFirstWidth, encoded.size());
    std::copy_n(encoded.begin(), first, bytes_.begin() + kFirst);
    std::copy(encoded.begin() + static_cast<std::ptrdiff_t>(first), encoded.end(), bytes_.begin() + kSecond);
  }
  return skip(kFirstWidth);
}

// Sets its own position, and may use all 32 bytes without a terminator, unlike transfer_text,
// which needs one byte for it.
CadResult<void> HeaderCursor::transfer_unit_name(std::string& value, std::size_t offset) {
  constexpr std::size_t kWidth = 32;
  position_ = offset;
  std::uint8_t* at = KESTRAND_TRY(field(kWidth));
  if (read_) {
    value = decode_slot(std::span<const std::uint8_t>(at, kWidth));
    return {};
  }
  const std::vector<std::uint8_t> encoded = encode_code_page_text(value, code_page_);
  if (encoded.size() > kWidth || std::find(encoded.begin(), encoded.end(), 0) != encoded.end()) {
    return CadError::invalid_format("AC1009 user-unit name exceeds 32 encoded bytes or contains NUL");
  }
  std::memset(at, 0, kWidth);
  if (!encoded.empty()) std::memcpy(at, encoded.data(), encoded.size());
  return {};
}

// The caller must set the position to 94 first. From there the fields follow one another, so the
// order and width of each line, gaps included, fix the offsets of all later ones. The kept values
// are carried in both directions, so what was read can be written back.
CadResult<void> transfer_r12_header(HeaderCursor& c, HeaderVariables& h, R12HeaderIndexes& indexes,
                                    std::uint16_t variable_count) {
  R12HeaderKeptValues& kept = h.r12_kept;
  KESTRAND_TRY(c.transfer_point3(h.insbase));
  KESTRAND_TRY(c.transfer_bool16(h.plinegen));
  KESTRAND_TRY(c.transfer_point3(h.extmin));
  KESTRAND_TRY(c.transfer_point3(h.extmax));
  KESTRAND_TRY(c.transfer_f64(h.limmin.x));
  KESTRAND_TRY(c.transfer_f64(h.limmin.y));
  KESTRAND_TRY(c.transfer_f64(h.limmax.x));
  KESTRAND_TRY(c.transfer_f64(h.limmax.y));
  // The bytes 200 to 295 hold view, snap and grid fields, which transfer_r12_header_extension
  // handles.
  KESTRAND_TRY(c.skip(96));
  KESTRAND_TRY(c.transfer_bool16(h.orthomode));
  KESTRAND_TRY(c.transfer_bool16(h.regenmode));
  KESTRAND_TRY(c.transfer_bool16(h.fillmode));
  KESTRAND_TRY(c.transfer_bool16(h.qtextmode));
  KESTRAND_TRY(c.transfer_i16(kept.words[0]));
  KESTRAND_TRY(c.transfer_f64(h.ltscale));
  KESTRAND_TRY(c.transfer_f64(h.textsize));
  KESTRAND_TRY(c.transfer_f64(h.tracewid));
  KESTRAND_TRY(c.transfer_i16(indexes.layer));
  KESTRAND_TRY(c.skip(10));
  KESTRAND_TRY(c.transfer_bool16(h.psltscale));
  KESTRAND_TRY(c.transfer_i16(kept.words[1]));
  KESTRAND_TRY(c.skip(2 + 8));
  KESTRAND_TRY(c.transfer_i16(h.lunits));
  KESTRAND_TRY(c.transfer_i16(h.luprec));
  KESTRAND_TRY(c.skip(18));
  KESTRAND_TRY(c.transfer_f64(h.sketchinc));
  KESTRAND_TRY(c.transfer_f64(h.filletrad));
  KESTRAND_TRY(c.transfer_i16(h.aunits));
  KESTRAND_TRY(c.transfer_i16(h.auprec));
  KESTRAND_TRY(c.transfer_i16(indexes.text_style));
  // $OSMODE: the word sign-extended on reading, its low 16 bits written.
  auto osmode = static_cast<std::int16_t>(h.osmode);
  KESTRAND_TRY(c.transfer_i16(osmode));
  // Assigned only when reading, so that writing does not cut the variable down to 16 bits.
  if (c.reading()) h.osmode = osmode;
  KESTRAND_TRY(c.transfer_i16(h.attmode));
  KESTRAND_TRY(c.transfer_menu(h.menu));
  for (double* value : {&h.dimscale, &h.dimasz, &h.dimexo, &h.dimdli, &h.dimexe, &h.dimtp, &h.dimtm, &h.dimtxt,
                        &h.dimcen, &h.dimtsz}) {
    KESTRAND_TRY(c.transfer_f64(*value));
  }
  for (bool* value : {&h.dimtol, &h.dimlim, &h.dimtih, &h.dimtoh, &h.dimse1, &h.dimse2}) {
    KESTRAND_TRY(c.transfer_bool8(*value));
  }
  KESTRAND_TRY(c.transfer_byte16(h.dimtad));
  KESTRAND_TRY(c.transfer_bool8(kept.flags[0]));
  KESTRAND_TRY(c.skip(1 + 45));  // a gap, then the second MENU slot
  KESTRAND_TRY(c.transfer_f64(h.elevation));
  KESTRAND_TRY(c.transfer_f64(h.thickness));
  // Begins at 569 with the view direction, which the extension transfers.
  KESTRAND_TRY(c.skip(24 + 146));
  KESTRAND_TRY(c.transfer_bool16(kept.flags[1]));
  KESTRAND_TRY(c.transfer_byte16(h.dimzin));
  KESTRAND_TRY(c.transfer_f64(h.dimrnd));
  KESTRAND_TRY(c.transfer_f64(h.dimdle));
  KESTRAND_TRY(c.transfer_text(kept.texts[0], 33));
  KESTRAND_TRY(c.skip(2));
  KESTRAND_TRY(c.transfer_i16(kept.words[2]));
  KESTRAND_TRY(c.transfer_color(h.cecolor));
  KESTRAND_TRY(c.transfer_i16(indexes.linetype));
  KESTRAND_TRY(c.transfer_date(h.tdcreate));
  KESTRAND_TRY(c.transfer_date(h.tdupdate));
  KESTRAND_TRY(c.transfer_date(h.tdindwg));
  KESTRAND_TRY(c.transfer_date(kept.date_823));
  KESTRAND_TRY(c.transfer_bool16(kept.flags[2]));
  KESTRAND_TRY(c.skip(2));
  // Reduced to 0 or 1 before writing and again after the transfer, so the variable itself is
  // normalised in both directions.
  std::int16_t skpoly = h.skpoly != 0 ? 1 : 0;
  KESTRAND_TRY(c.transfer_i16(skpoly));
  h.skpoly = skpoly != 0 ? 1 : 0;
  KESTRAND_TRY(c.skip(14));
  KESTRAND_TRY(c.transfer_f64(h.angbase));
  KESTRAND_TRY(c.transfer_i16(h.angdir));
  KESTRAND_TRY(c.transfer_i16(h.pdmode));
  KESTRAND_TRY(c.transfer_f64(h.pdsize));
  KESTRAND_TRY(c.transfer_f64(h.plinewid));
  for (std::size_t i = 3; i < 8; ++i) KESTRAND_TRY(c.transfer_i16(kept.words[i]));
  for (std::size_t i = 0; i < 5; ++i) KESTRAND_TRY(c.transfer_f64(kept.reals[i]));
  KESTRAND_TRY(c.transfer_bool8(h.dimalt));
  KESTRAND_TRY(c.transfer_byte16(h.dimaltd));
  KESTRAND_TRY(c.transfer_bool8(kept.flags[3]));
  KESTRAND_TRY(c.transfer_bool8(kept.flags[4]));
  KESTRAND_TRY(c.transfer_text(h.dimpost, 16));
  KESTRAND_TRY(c.transfer_text(h.dimapost, 16));
  KESTRAND_TRY(c.transfer_f64(h.dimaltf));
  KESTRAND_TRY(c.transfer_f64(h.dimlfac));
  KESTRAND_TRY(c.transfer_i16(h.splinesegs));
  KESTRAND_TRY(c.transfer_bool16(h.splframe));
  KESTRAND_TRY(c.transfer_bool16(kept.flags[5]));
  KESTRAND_TRY(c.transfer_bool16(kept.flags[6]));
  KESTRAND_TRY(c.transfer_f64(h.chamfera));
  KESTRAND_TRY(c.transfer_f64(h.chamferb));
  KESTRAND_TRY(c.transfer_bool16(h.mirrtext));
  // A check on the field list above: 94 plus all widths must come to 1007. A field added, dropped
  // or resized shows up here and does not silently shift the rest.
  if (c.position() != 1007) {
    return CadError::invalid_format(fmt::format("AC1009 header layout error at {}", c.position()));
  }
  KESTRAND_TRY(c.skip(10));  // the UCS table locator
  // The file holds a number and the variables a name, so the conversion runs before writing and
  // after reading. Texts do not depend on this step, since the cursor was given its code page
  // beforehand.
  std::uint16_t code_page = c.reading() ? 0 : code_page_number_from_name(h.dwgcodepage);
  KESTRAND_TRY(c.transfer_u16(code_page));
  if (c.reading()) h.dwgcodepage = std::string(code_page_name_from_number(code_page));
  KESTRAND_TRY(c.transfer_point3(h.ucsorg));
  KESTRAND_TRY(c.transfer_point3(h.ucsxdir));
  KESTRAND_TRY(c.transfer_point3(h.ucsydir));
  // The view target, at 1091, is left to the extension.
  KESTRAND_TRY(c.skip(24));
  KESTRAND_TRY(c.transfer_f64(kept.reals[5]));
  KESTRAND_TRY(c.transfer_f64(kept.reals[6]));
  KESTRAND_TRY(c.skip(18));
  KESTRAND_TRY(c.transfer_bool8(h.dimtofl));
  KESTRAND_TRY(c.transfer_text(kept.texts[1], 33));
  KESTRAND_TRY(c.transfer_text(kept.texts[2], 33));
  KESTRAND_TRY(c.transfer_bool8(h.dimsah));
  KESTRAND_TRY(c.transfer_bool8(h.dimtix));
  KESTRAND_TRY(c.transfer_bool8(h.dimsoxd));
  KESTRAND_TRY(c.transfer_f64(h.dimtvp));
  KESTRAND_TRY(c.skip(33));
  // Written as 1; a value read from the file is not kept.
  std::int16_t constant = 1;
  KESTRAND_TRY(c.transfer_i16(constant));
  // The eight bytes at 1262 are stored high byte first, hence `reversed`.
  KESTRAND_TRY(c.transfer_u64(kept.value_1262, true));
  for (std::int16_t* value : {&h.surfu, &h.surfv, &h.surftype, &h.surftab1, &h.surftab2}) {
    KESTRAND_TRY(c.transfer_i16(*value));
  }
  // Second check of the layout, at the place where the VPORT table locator starts.
  if (c.position() != 1280) {
    return CadError::invalid_format(fmt::format("AC1009 VPORT layout error at {}", c.position()));
  }
  // The VPORT locator and, at 1290, a word that the extension handles.
  KESTRAND_TRY(c.skip(10 + 2));
  KESTRAND_TRY(c.transfer_i16(h.splinetype));
  KESTRAND_TRY(c.skip(2));
  KESTRAND_TRY(c.transfer_i16(indexes.first_ucs));
  KESTRAND_TRY(c.skip(10));  // the APPID table locator
  KESTRAND_TRY(c.transfer_bool16(h.worldview));
  KESTRAND_TRY(c.skip(4 + 10 + 5));  // a gap, the DIMSTYLE table locator, a gap
  KESTRAND_TRY(c.transfer_color(h.dimclrd));
  KESTRAND_TRY(c.transfer_color(h.dimclre));
  KESTRAND_TRY(c.transfer_color(h.dimclrt));
  KESTRAND_TRY(c.transfer_i16(kept.words[8]));
  KESTRAND_TRY(c.transfer_i16(kept.words[9]));
  // Covers 1339 to 1502, where the extension finds the unit mode at 1341, four factors from 1343
  // and the unit names from 1375.
  KESTRAND_TRY(c.skip(2 + 162));
  KESTRAND_TRY(c.transfer_f64(h.dimtfac));
  for (std::size_t i = 0; i < 3; ++i) KESTRAND_TRY(c.transfer_point3(kept.points[i]));
  KESTRAND_TRY(c.transfer_i16(indexes.second_ucs));
  KESTRAND_TRY(c.transfer_bool16(h.tilemode));
  KESTRAND_TRY(c.transfer_bool16(h.plimcheck));
  KESTRAND_TRY(c.skip(2));
  // The paper-space extents, limits and insertion base.
  KESTRAND_TRY(c.transfer_point3(h.pextmin));
  KESTRAND_TRY(c.transfer_point3(h.pextmax));
  KESTRAND_TRY(c.transfer_f64(h.plimmin.x));
  KESTRAND_TRY(c.transfer_f64(h.plimmin.y));
  KESTRAND_TRY(c.transfer_f64(h.plimmax.x));
  KESTRAND_TRY(c.transfer_f64(h.plimmax.y));
  KESTRAND_TRY(c.transfer_point3(h.pinsbase));
  // Last check of the layout: a table locator starts at 1695.
  if (c.position() != 1695) {
    return CadError::invalid_format(fmt::format("AC1009 VX layout error at {}", c.position()));
  }
  KESTRAND_TRY(c.skip(10));
  KESTRAND_TRY(c.transfer_i16(h.maxactvp));
  KESTRAND_TRY(c.transfer_f64(h.dimgap));
  KESTRAND_TRY(c.transfer_f64(h.pelevation));
  // With 204 variables the fields end at 1723. The 205th is the word that brings the block to
  // 1725, and asking for it in a short block would fail.
  if (variable_count > 204) KESTRAND_TRY(c.transfer_bool16(h.visretain));
  return {};
}

// Each field is reached by its absolute offset, so this can run before or after
// transfer_r12_header. All the offsets lie in ranges which that function skips, and no byte
// belongs to both.
CadResult<void> transfer_r12_header_extension(HeaderCursor& c, HeaderViewSettings& record) {
  HeaderViewSettings& v = record;
  // File offsets in transfer order, each with its field.
  const std::pair<std::uint16_t, double*> first_reals[] = {
      {200, &v.viewctr.x},  {208, &v.viewctr.y},  {216, &v.viewctr.z},  {569, &v.viewdir.x},
      {577, &v.viewdir.y},  {585, &v.viewdir.z},  {1091, &v.target.x},  {1099, &v.target.y},
      {1107, &v.target.z},  {234, &v.snapunit.x}, {242, &v.snapunit.y}, {250, &v.snapbase.x},
      {258, &v.snapbase.y}, {280, &v.gridunit.x}, {288, &v.gridunit.y}, {362, &v.axisunit.x},
      {370, &v.axisunit.y}, {224, &v.viewsize},   {348, &v.view_aspect}, {266, &v.snapang},
      {1131, &v.frontz},    {1139, &v.backz}};
  const std::pair<std::uint16_t, std::int16_t*> words[] = {
      {232, &v.snapmode}, {274, &v.snapstyle}, {276, &v.snapisopair}, {278, &v.gridmode},
      {360, &v.axismode}, {791, &v.viewres},   {833, &v.fastzoom},    {1147, &v.viewmode},
      {1290, &v.flatland}, {1294, &v.ucsicon}, {1341, &v.unitmode}};
  const std::pair<std::uint16_t, double*> last_reals[] = {
      {1343, &v.view_factors[0]}, {1351, &v.view_factors[1]}, {1359, &v.view_factors[2]}, {1367, &v.view_factors[3]}};
  // Four slots of 32 bytes, one directly after the other, ending at 1503.
  static constexpr std::uint16_t kNames[] = {1375, 1407, 1439, 1471};
  for (const auto& [offset, value] : first_reals) {
    c.set_position(offset);
    KESTRAND_TRY(c.transfer_f64(*value));
  }
  for (const auto& [offset, value] : words) {
    c.set_position(offset);
    KESTRAND_TRY(c.transfer_i16(*value));
  }
  for (const auto& [offset, value] : last_reals) {
    c.set_position(offset);
    KESTRAND_TRY(c.transfer_f64(*value));
  }
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    KESTRAND_TRY(c.transfer_unit_name(v.texts[i], kNames[i]));
  }
  return {};
}

// Finds the page before any text is decoded, since header texts come earlier in the block than the
// code page word at 1017. A given name takes precedence; one that is not recognised leaves the
// stored page in force.
CodePage r12_header_code_page(std::span<const std::uint8_t> block, const std::optional<std::string>& code_page_name) {
  CodePage page = block.size() >= 1019 ? code_page_from_number(r12h_le16(block, 1017)) : CodePage::windows_1252();
  if (code_page_name) {
    if (const std::optional<CodePage> named = code_page_from_name(*code_page_name)) page = *named;
  }
  return page;
}

// Checks go from cheap and general to specific, and no field is interpreted until the checksum has
// matched. The block returned holds both the decoded values and the stored bytes.
CadResult<R12HeaderBlock> read_r12_header(std::span<const std::uint8_t> bytes,
                                          const std::optional<std::string>& code_page_name) {
  const auto invalid = [] { return CadError::invalid_format("Invalid AC1009 header"); };
  if (bytes.size() < kR12MinimumFile) return invalid();
  const std::string_view version(reinterpret_cast<const char*>(bytes.data()), 6);
  if (version != "AC1009" && version != "AD1009") return invalid();
  const std::uint16_t count = r12h_le16(bytes, 17);
  // The count decides the length of the block and so the place of the checksum; other counts give
  // no known layout.
  if (count != 204 && count != 205) {
    return CadError::invalid_format(fmt::format("Unsupported AC1009 header variable count: {}", count));
  }
  const std::size_t length = count == 204 ? kR12HeaderShort : kR12HeaderLong;
  // The long block's CRC sits at 1725, which a 1741-byte file still holds.
  if (dwg_crc16(bytes.first(length), kR12HeaderBlockCrcSeed) != r12h_le16(bytes, length)) {
    return CadError::invalid_format("AC1009 header CRC mismatch");
  }
  // 18 is the checksum's 2 bytes and the sentinel's 16. The size is tested first, so the
  // comparison does not read past the end.
  if (length + 18 > bytes.size() ||
      std::memcmp(bytes.data() + length + 2, kR12EntitySentinel.data(), kR12EntitySentinel.size()) != 0) {
    return CadError::invalid_format("Missing AC1009 entity sentinel");
  }

  R12HeaderBlock block;
  block.variable_count = count;
  block.file_byte_11 = bytes[11];
  // The copy starts at file byte 0, so positions in the cursor are file offsets.
  block.stored_block.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
  HeaderCursor cursor(block.stored_block, true, r12_header_code_page(block.stored_block, code_page_name));

  R12SectionAddresses& s = block.sections;
  s.entity_start = r12h_le32(bytes, 20);
  s.entity_end = r12h_le32(bytes, 24);
  s.block_start = r12h_le32(bytes, 28);
  // The two top bits are masked off and the low 30 are the size: 0x40000100 gives 0x100.
  s.block_size = r12h_le32(bytes, 32) & 0x3FFFFFFFu;
  s.extra_start = r12h_le32(bytes, 36);
  s.extra_size = r12h_le32(bytes, 40) & 0x3FFFFFFFu;

  // One offset per table, in the index order of block.locators. The first five follow each other
  // from 44, and the others lie in gaps of the sequential fields.
  static constexpr std::size_t kLocatorOffsets[kR12TableCount] = {44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695};
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    cursor.set_position(kLocatorOffsets[i]);
    R12TableDescriptor& locator = block.locators[i];
    KESTRAND_TRY(cursor.transfer_table_locator(locator));
    // An empty table has no entries to locate, so its size and offset are not examined.
    if (locator.entry_count == 0) continue;
    // Widened to 64 bits before multiplying, so that large sizes and counts cannot wrap to a small
    // end.
    const std::uint64_t end = std::uint64_t{locator.entry_size} * locator.entry_count + locator.offset;
    if (locator.entry_size == 0 || end > bytes.size()) {
      return CadError::invalid_format("AC1009 table exceeds file bounds");
    }
  }

  // Directly after the fifth locator, 84 + 10. The loop has left the cursor at a later locator, so
  // the position must be set again.
  cursor.set_position(94);
  KESTRAND_TRY(transfer_r12_header(cursor, block.header, block.indexes, count));
  HeaderViewSettings extension;
  KESTRAND_TRY(transfer_r12_header_extension(cursor, extension));
  block.header.view_settings = std::move(extension);

  // Entities may start no earlier than the end of the sentinel. Equal start and end are accepted
  // and mean a section without entities.
  if (s.entity_start < length + 18 || s.entity_end < s.entity_start || s.entity_end > bytes.size()) {
    return CadError::invalid_format("Invalid AC1009 entity bounds");
  }
  return block;
}

}  // namespace kestrand
