/*
 * Reads DWG's bit-packed values from a byte buffer, most significant bit first, at positions that
 * need not fall on a byte boundary. The typed readers are built on take_bit, take_byte and
 * read_raw_bytes, and ask ensure_bits for room before they consume bits. A failure is recorded in
 * the reader and later reads give zeros, empty values or the supplied default, so callers can read
 * a run of fields and check once. The try_ readers test for room themselves and report a shortage
 * as an empty optional. From AC1021 on, text may sit in a separate stream with its own cursor,
 * which locate_text_stream sets up and at_text_cursor visits.
 */
#include "io/dwg/dwg_stream_readers/bit_reader.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>


namespace kestrand {

namespace {

constexpr std::int64_t kMaxBits = std::numeric_limits<std::int64_t>::max();

std::int64_t limit_for_length(std::uint64_t length) {
  // Saturates instead of overflowing when the length is multiplied by 8. Positions are signed so
  // that a negative text cursor can mean that there is no text stream.
  return length > static_cast<std::uint64_t>(kMaxBits / 8) ? kMaxBits : static_cast<std::int64_t>(length * 8);
}

const std::vector<std::uint8_t>& empty_bytes() {
  // Static, so that the returned reference outlives the call.
  static const std::vector<std::uint8_t> empty;
  return empty;
}

void drop_nuls(std::string& text) { std::erase(text, '\0'); }

}  // namespace

BitReader::BitReader() : BitReader(nullptr, DwgVersion::Unknown) {}

BitReader::BitReader(DwgBytes data, DwgVersion version, CodePage code_page)
    : BitReader(std::move(data), dwg_version_class(version), version, code_page) {}

BitReader::BitReader(DwgBytes data, DwgVersionClass version_class, DwgVersion version, CodePage code_page)
    : data_(std::move(data)), code_page_(code_page), version_class_(version_class), version_(version) {
  const std::vector<std::uint8_t>& bytes = data_ ? *data_ : empty_bytes();
  // A raw pointer into the vector that data_ refers to; that vector must neither go away nor
  // reallocate while the reader uses it.
  bytes_ = bytes.data();
  length_ = bytes.size();
  end_limit_ = limit_for_length(length_);
}

BitReader BitReader::over_copy(std::span<const std::uint8_t> bytes, DwgVersion version, CodePage code_page) {
  // The bytes are copied, so the reader doesn't depend on the lifetime of the caller's span.
  return BitReader(make_dwg_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), version, code_page);
}

void BitReader::record_error(std::string message) { record_first_error_text(first_error_, std::move(message)); }

const std::string& BitReader::first_error_message() const {
  static const std::string none;
  const std::string* text = first_error_.text();
  return text != nullptr ? *text : none;
}

std::optional<CadError> BitReader::first_error() const {
  const std::string* text = first_error_.text();
  if (text == nullptr) return std::nullopt;
  return CadError::parse(*text);
}

bool BitReader::ensure_bits(std::uint64_t n) {
  // Once an error is recorded each request is refused, even if bits remain. A refusal consumes
  // nothing, and the message gives the position of the read that ran short.
  if (failed()) return false;
  const std::uint64_t remaining = bits_remaining();
  if (remaining >= n) return true;
  record_error(fmt::format("Truncated DWG stream at bit {}: requested {} bits, {} remain", bit_position(), n,
                           remaining));
  return false;
}

void BitReader::load_byte() {
  // next_ is the index of the byte to load next, and it advances even past the end, so the
  // position keeps counting while zeros are delivered.
  if (next_ >= length_) {
    record_first_error(first_error_, "Read past the end of DWG data");
    current_ = 0;
  } else {
    current_ = bytes_[next_];
  }
  ++next_;
}

bool BitReader::take_bit() {
  // Offset 0 means that current_ is used up, not that it is fresh, so a new byte is loaded before
  // its top bit is tested. After bit 7 the offset wraps back to 0.
  if (bit_offset_ == 0) load_byte();
  const bool bit = (current_ & (0x80u >> bit_offset_)) != 0;
  bit_offset_ = static_cast<std::uint8_t>((bit_offset_ + 1) & 7);
  return bit;
}

std::uint8_t BitReader::take_byte() {
  if (bit_offset_ == 0) {
    load_byte();
    return current_;
  }
  // Joins the unread low bits of the current byte with the top bits of the next. At offset 4, 0xAB
  // followed by 0xCD gives 0xBC; the offset stays 4 and the low half of 0xCD is next.
  const unsigned k = bit_offset_;
  const unsigned high = static_cast<unsigned>(current_) << k;
  load_byte();
  return static_cast<std::uint8_t>(high | (current_ >> (8 - k)));
}

bool BitReader::read_bit() {
  if (!ensure_bits(1)) return false;
  return take_bit();
}

std::uint8_t BitReader::read_2bits() {
  if (!ensure_bits(2)) return 0;
  // The first bit is taken in its own statement because the operands of | have no fixed evaluation
  // order.
  const unsigned high = take_bit() ? 2u : 0u;
  return static_cast<std::uint8_t>(high | (take_bit() ? 1u : 0u));
}

std::uint8_t BitReader::read_raw_char() {
  if (!ensure_bits(8)) return 0;
  return take_byte();
}

void BitReader::read_raw_bytes(std::uint8_t* out, std::uint64_t n) {
  if (n == 0) return;
  // This is the largest n for which n * 8 still fits in 64 bits. On failure the output is zeroed,
  // so callers may assemble their value without checking.
  if (n > 0x1FFFFFFFFFFFFFFFull) {
    record_error("DWG byte length overflows stream bounds");
    std::memset(out, 0, n);
    return;
  }
  if (!ensure_bits(n * 8)) {
    std::memset(out, 0, n);
    return;
  }
  // The first test keeps the unsigned subtraction from wrapping when next_ has already run past
  // the data.
  if (next_ > length_ || length_ - next_ < n) {
    // The end limit lies beyond the data: byte by byte, so the missing bytes
    // read as zero and the overrun is recorded.
    for (std::uint64_t i = 0; i < n; ++i) out[i] = take_byte();
    return;
  }
  const std::uint8_t* src = bytes_ + next_;
  if (bit_offset_ == 0) {
    std::memcpy(out, src, n);
    // current_ needs no update here: at offset 0 the next read loads a new byte anyway.
    next_ += n;
    return;
  }
  // Shift the run left by k bits in one pass: each output byte takes the low
  // bits of the byte before it and the high bits of its own source byte. The
  // first output byte takes the current byte; the others read both bytes from
  // the data, so the loop carries no value from one step to the next and
  // the compiler can vectorise it.
  const unsigned k = bit_offset_;
  out[0] = static_cast<std::uint8_t>((static_cast<unsigned>(current_) << k) | (src[0] >> (8 - k)));
  for (std::uint64_t i = 1; i < n; ++i) {
    out[i] = static_cast<std::uint8_t>((static_cast<unsigned>(src[i - 1]) << k) | (src[i] >> (8 - k)));
  }
  // The low 8 - k bits of the last source byte are still unread, so it becomes the current byte,
  // just as after n calls of take_byte.
  current_ = src[n - 1];
  next_ += n;
}

std::vector<std::uint8_t> BitReader::read_bytes(std::uint64_t n) {
  if (n == 0) return {};
  if (n > 0x1FFFFFFFFFFFFFFFull) {
    record_error("DWG byte length overflows stream bounds");
    return {};
  }
  // Room is checked before the vector is allocated, so a corrupt length can't request a huge
  // buffer. Unlike read_raw_bytes, a failure gives an empty result and not zeros.
  if (!ensure_bits(n * 8)) return {};
  std::vector<std::uint8_t> out(n);
  read_raw_bytes(out.data(), n);
  return out;
}

std::int16_t BitReader::read_raw_short() {
  std::uint8_t b[2];
  read_raw_bytes(b, 2);
  return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

std::int32_t BitReader::read_raw_long() {
  std::uint8_t b[4];
  read_raw_bytes(b, 4);
  // Each byte is widened to unsigned first; shifting a promoted int left by 24 could reach the
  // sign bit.
  return static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                                   (std::uint32_t{b[3]} << 24));
}

double BitReader::read_raw_double() {
  std::uint8_t b[8];
  read_raw_bytes(b, 8);
  std::uint64_t bits = 0;
  // Builds the pattern from the last byte down, so the stored little-endian order is honoured
  // whatever the host's byte order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  return std::bit_cast<double>(bits);
}

std::int16_t BitReader::read_bit_short() {
  // A two-bit code selects the form: a full short, one byte, the constant 0 or the constant 256. A
  // failed code read returns 0 and so lands in the first case, where read_raw_short also gives 0.
  switch (read_2bits()) {
    case 0: return read_raw_short();
    // The byte is zero-extended: 0xC8 reads as 200, so negative values need the full form.
    case 1: return static_cast<std::int16_t>(read_raw_char());
    case 2: return 0;
    default: return failed() ? 0 : 256;
  }
}

std::int32_t BitReader::read_bit_long() {
  switch (read_2bits()) {
    case 0: return read_raw_long();
    case 1: return read_raw_char();
    // Codes 2 and 3 both mean 0 here; there is no 256 shorthand as in the short.
    default: return 0;
  }
}

std::uint64_t BitReader::read_bit_long_long() {
  unsigned n = 0;
  // Three bits, high bit first, give a byte count from 0 to 7, and the bytes follow low byte
  // first. Bits 010 and then 0x34 0x12 give 0x1234.
  for (int i = 0; i < 3; ++i) n = (n << 1) | (read_bit() ? 1u : 0u);
  if (n == 0) return 0;
  std::uint8_t b[8] = {};
  read_raw_bytes(b, n);
  std::uint64_t value = 0;
  for (int i = static_cast<int>(n) - 1; i >= 0; --i) value = (value << 8) | b[i];
  return value;
}

double BitReader::read_bit_double() {
  switch (read_2bits()) {
    case 0: return read_raw_double();
    case 1: return failed() ? 0.0 : 1.0;
    default: return 0.0;
  }
}

double BitReader::read_bit_double_with_default(double default_value) {
  if (failed()) return default_value;
  const std::uint8_t code = read_2bits();
  if (failed()) return default_value;
  // Works on the bit pattern, because the short codes overwrite only some bytes of the default.
  // With default 1.0 (0x3FF0000000000000), code 1 and bytes 01 00 00 00 give 0x3FF0000000000001.
  std::uint64_t bits = std::bit_cast<std::uint64_t>(default_value);
  auto replace = [&bits](int index, std::uint8_t value) {
    bits &= ~(std::uint64_t{0xFF} << (8 * index));
    bits |= std::uint64_t{value} << (8 * index);
  };
  switch (code) {
    case 0: return default_value;
    case 1: {
      // Checked here although read_raw_bytes checks too: its zeros would otherwise be patched into
      // the default instead of leaving it untouched.
      if (!ensure_bits(32)) return default_value;
      std::uint8_t b[4];
      read_raw_bytes(b, 4);
      for (int i = 0; i < 4; ++i) replace(i, b[i]);
      return std::bit_cast<double>(bits);
    }
    case 2: {
      if (!ensure_bits(48)) return default_value;
      std::uint8_t b[6];
      read_raw_bytes(b, 6);
      // The first two stored bytes belong to positions 4 and 5, and the low four follow. The top
      // two bytes, with sign and exponent, stay those of the default.
      replace(4, b[0]);
      replace(5, b[1]);
      for (int i = 0; i < 4; ++i) replace(i, b[2 + i]);
      return std::bit_cast<double>(bits);
    }
    default:
      if (!ensure_bits(64)) return default_value;
      return read_raw_double();
  }
}

std::array<double, 2> BitReader::read_2rd() {
  const double x = read_raw_double();
  return {x, read_raw_double()};
}

std::array<double, 2> BitReader::read_2bd() {
  const double x = read_bit_double();
  return {x, read_bit_double()};
}

std::array<double, 3> BitReader::read_3bd() {
  const double x = read_bit_double();
  const double y = read_bit_double();
  return {x, y, read_bit_double()};
}

std::array<double, 3> BitReader::read_bit_extrusion() {
  if (version_at_least(version_, DwgVersion::AC1015)) {
    // One set bit stands for the Z axis. After a failure the bit reads as clear and the three
    // doubles as zero, so the result is a zero vector and not this default.
    if (read_bit()) return {0.0, 0.0, 1.0};
  }
  return read_3bd();
}

double BitReader::read_bit_thickness() {
  if (version_at_least(version_, DwgVersion::AC1015)) {
    if (read_bit()) return 0.0;
  }
  return read_bit_double();
}

std::uint16_t BitReader::read_object_type() {
  if (!version_at_least(version_, DwgVersion::AC1024)) return static_cast<std::uint16_t>(read_bit_short());
  const std::uint8_t code = read_2bits();
  const std::uint8_t low = read_raw_char();
  switch (code) {
    case 0: return low;
    // Code 1 packs types from 0x1F0 up into one byte: 0x05 means 0x1F5. The failure test keeps a
    // byte that reads as zero from turning into type 0x1F0.
    case 1: return failed() ? 0 : static_cast<std::uint16_t>(low + 0x1F0);
    default: {
      const std::uint8_t high = read_raw_char();
      return failed() ? 0 : static_cast<std::uint16_t>(low + 256u * high);
    }
  }
}

std::uint64_t BitReader::read_handle_value(std::uint64_t n) {
  // Also protects the eight-byte buffer below from being overrun.
  if (n > 8) {
    record_error("DWG handle exceeds 64 bits");
    return 0;
  }
  if (n == 0) return 0;
  std::uint8_t b[8] = {};
  read_raw_bytes(b, n);
  std::uint64_t value = 0;
  // Handles are stored high byte first, unlike the integers above: 0x01 0x2C is 0x12C.
  for (std::uint64_t i = 0; i < n; ++i) value = (value << 8) | b[i];
  return value;
}

std::string BitReader::read_t_here() {
  const std::int16_t n = read_bit_short();
  if (n <= 0) return {};
  std::vector<std::uint8_t> bytes = read_bytes(static_cast<std::uint64_t>(n));
  if (bytes.empty()) return {};
  std::string text = decode_code_page_text(code_page_, bytes).text;
  // NULs go before the escapes are decoded, so one inside an escape sequence can't break it up.
  drop_nuls(text);
  return decode_text_escapes(text);
}

std::string BitReader::read_tu_here() {
  const std::int16_t n = read_bit_short();
  if (n <= 0) return {};
  // The length counts UTF-16 units, hence twice as many bytes.
  std::vector<std::uint8_t> bytes = read_bytes(static_cast<std::uint64_t>(n) * 2);
  if (bytes.empty()) return {};
  return decode_dwg_text_escapes(decode_utf16le_units(bytes));
}

// Runs a read at the text cursor and comes back. The advanced position is stored before the return
// seek, so the next string starts where this one ended and the main position appears unmoved.
template <typename Fn>
auto BitReader::at_text_cursor(Fn&& read) {
  const std::int64_t saved = bit_position();
  seek_bits(text_cursor_);
  auto value = read();
  text_cursor_ = bit_position();
  seek_bits(saved);
  return value;
}

std::string BitReader::read_variable_text() {
  if (!version_at_least(version_, DwgVersion::AC1021)) return read_t_here();
  // With no separate text stream, the string lies inline at the current position.
  if (text_cursor_ < 0) return read_tu_here();
  return at_text_cursor([this] { return read_tu_here(); });
}

bool BitReader::read_bit_at_saved_position() {
  if (text_cursor_ < 0) return false;
  return at_text_cursor([this] { return read_bit(); });
}

// Goes through the full reader so that the name strings are consumed even though they are dropped;
// otherwise the next text would start at the wrong place.
CadColor BitReader::read_cmc_color() { return read_cmc_color_with_names().color; }

NamedColor BitReader::read_cmc_color_with_names() {
  NamedColor result;
  if (!version_at_least(version_, DwgVersion::AC1018)) {
    result.color = dwg_color_from_number(read_bit_short());
    return result;
  }
  // The value isn't used, but its bits must be consumed to reach the colour value.
  read_bit_short();
  result.color = dwg_color_from_value(static_cast<std::uint32_t>(read_bit_long()));
  const std::uint8_t flags = read_raw_char();
  if (flags & 0x01) result.name = read_variable_text();
  if (flags & 0x02) result.book = read_variable_text();
  return result;
}

EncColor BitReader::read_enc_color() {
  EncColor result;
  if (!version_at_least(version_, DwgVersion::AC1018)) {
    result.color = dwg_color_from_number(read_bit_short());
    return result;
  }
  const auto v = static_cast<std::uint16_t>(read_bit_short());
  if (v == 0) return result;
  // Index 0, 256 and 257 are special colours, 1 to 255 are plain indexes, and a higher number
  // falls back to index 7.
  auto from_index = [](unsigned i) {
    if (i == 0) return CadColor::by_block();
    if (i == 0x100) return CadColor::by_layer();
    if (i == 0x101) return CadColor::special();
    if (i <= 255) return CadColor::index(static_cast<std::uint8_t>(i));
    return CadColor::index(7);
  };
  if (v & 0x4000) {
    // The low 12 bits still give a colour. The book handle itself is not read here; the flag tells
    // the caller to fetch it.
    result.book = true;
    result.color = from_index(v & 0x0FFF);
  } else if (v & 0x8000) {
    result.color = dwg_color_from_value(static_cast<std::uint32_t>(read_bit_long()));
  } else {
    result.color = from_index(v & 0x0FFF);
  }
  if (v & 0x2000) {
    // The transparency follows the colour value, so it must be read after it. 0x0200007F has top
    // byte 2 and gives 255 - 127 = 128; a top byte other than 1, 2 or 3 leaves the default.
    const auto t = static_cast<std::uint32_t>(read_bit_long());
    const std::uint32_t top = t >> 24;
    if (top == 2 || top == 3) {
      result.transparency = CadTransparency::value(static_cast<std::uint8_t>(255u - (t & 0xFFu)));
    } else if (top == 1) {
      result.transparency = CadTransparency::by_block();
    }
  }
  return result;
}

std::optional<std::int16_t> BitReader::try_read_bit_short() {
  if (failed() || bits_remaining() < 2) return std::nullopt;
  switch (read_2bits()) {
    case 0:
      // An empty result at this point doesn't rewind: the two code bits are already consumed.
      if (bits_remaining() < 16) return std::nullopt;
      return read_raw_short();
    case 1:
      if (bits_remaining() < 8) return std::nullopt;
      return static_cast<std::int16_t>(read_raw_char());
    case 2: return std::int16_t{0};
    default: return std::int16_t{256};
  }
}

std::optional<std::int32_t> BitReader::try_read_bit_long() {
  if (failed() || bits_remaining() < 2) return std::nullopt;
  // Once the code is read the answer is a value: a payload that does not fit gives 0.
  switch (read_2bits()) {
    case 0: return bits_remaining() >= 32 ? read_raw_long() : 0;
    case 1: return bits_remaining() >= 8 ? std::int32_t{read_raw_char()} : 0;
    default: return 0;
  }
}

std::optional<std::string> BitReader::try_read_unicode_text() {
  const std::optional<std::int16_t> n = try_read_bit_short();
  if (!n) return std::nullopt;
  // A zero or negative length is a valid empty string, distinct from the empty optional for
  // missing data.
  if (*n <= 0) return std::string();
  if (failed() || bits_remaining() < static_cast<std::uint64_t>(*n) * 16) return std::nullopt;
  std::vector<std::uint8_t> bytes = read_bytes(static_cast<std::uint64_t>(*n) * 2);
  return decode_dwg_text_escapes(decode_utf16le_units(bytes));
}

std::optional<std::string> BitReader::try_read_variable_text() {
  if (version_at_least(version_, DwgVersion::AC1021)) {
    if (text_cursor_ < 0) return try_read_unicode_text();
    return at_text_cursor([this] { return try_read_unicode_text(); });
  }
  const std::optional<std::int16_t> n = try_read_bit_short();
  if (!n) return std::nullopt;
  if (*n <= 0) return std::string();
  if (failed() || bits_remaining() < static_cast<std::uint64_t>(*n) * 8) return std::nullopt;
  std::vector<std::uint8_t> bytes = read_bytes(static_cast<std::uint64_t>(*n));
  std::string text = decode_code_page_text(code_page_, bytes).text;
  drop_nuls(text);
  return decode_text_escapes(text);
}

void BitReader::seek_bits(std::int64_t position) {
  if (position < 0 || static_cast<std::uint64_t>(position) > length_ * 8) {
    record_error("DWG bit seek exceeds input data");
    return;
  }
  next_ = static_cast<std::uint64_t>(position) / 8;
  bit_offset_ = static_cast<std::uint8_t>(position % 8);
  // For position 13, byte 1 is loaded, next_ becomes 2 and the offset 5. A seek to the exact end
  // is allowed, and as its offset is 0 no byte is fetched there.
  if (bit_offset_ != 0) {
    current_ = bytes_[next_];
    ++next_;
  }
}

// Finds the text stream backwards from its presence bit: the size word lies just before the bit
// and the text before that word. With the bit at 1000 and size 200, the word starts at 984 and the
// text at 784.
std::int64_t locate_text_stream(BitReader& reader, std::int64_t presence_bit) {
  reader.seek_bits(presence_bit);
  const bool has_text = !reader.failed() && reader.read_bit();
  if (!has_text) {
    reader.set_text_cursor(-1);
    reader.set_text_end(presence_bit);
    reader.move_to_end();
    return presence_bit;
  }
  std::int64_t size_word_position = presence_bit - 16;
  reader.seek_bits(size_word_position);
  const auto w1 = static_cast<std::uint16_t>(reader.read_raw_short());
  std::int64_t size = w1 & 0x7FFF;
  // The top bit announces a second word in front of the first, holding the bits from 15 up. Words
  // 0x8001 and 1 give 32769, so a presence bit at 40000 puts the text at 39968 - 32769 = 7199.
  if (w1 & 0x8000) {
    size_word_position = presence_bit - 32;
    reader.seek_bits(size_word_position);
    const auto w2 = static_cast<std::uint16_t>(reader.read_raw_short());
    size = (static_cast<std::int64_t>(w2) << 15) | (w1 & 0x7FFF);
  }
  const std::int64_t start = size_word_position - size;
  if (start < 0 || presence_bit >= reader.end_limit()) {
    reader.record_error("Invalid DWG text-stream size");
    return 0;
  }
  reader.set_text_cursor(start);
  reader.set_text_end(size_word_position);
  reader.seek_bits(start);
  if (size_word_position < 0 || static_cast<std::uint64_t>(size_word_position) > reader.byte_length() * 8) {
    reader.record_error("DWG stream boundary exceeds record data");
  } else {
    // Limits reads to the text itself, so a bad string length can't run on into the size word.
    reader.set_end_limit(size_word_position);
  }
  return start;
}

CadColor dwg_color_from_number(std::int16_t number) { return cad_color_from_number(number); }

CadColor dwg_color_from_value(std::uint32_t value) {
  // Both constants are tested first because their bit 24 is clear, and they would otherwise come
  // out as black RGB. 0xC3000005 has that bit set and gives index 5, while 0xC2FF8000 gives RGB
  // 255, 128, 0.
  if (value == 0xC0000000u) return CadColor::by_layer();
  if (value == 0xC8000000u) return CadColor::special();
  if (value & 0x01000000u) {
    const auto index = static_cast<std::uint8_t>(value & 0xFF);
    return index == 0 ? CadColor::by_block() : CadColor::index(index);
  }
  return CadColor::rgb(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value));
}

std::string decode_dwg_text_bytes(CodePage code_page, std::span<const std::uint8_t> bytes) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return decode_text_escapes(decode_code_page_text(code_page, view).text);
}

std::string decode_dwg_text_escapes(std::string_view text) {
  // Text without either escape prefix is returned as it is, which spares the decoder for ordinary
  // strings.
  if (text.find("\\U+") == std::string_view::npos && text.find("\\M+") == std::string_view::npos) {
    return std::string(text);
  }
  return decode_text_escapes(text);
}

}  // namespace kestrand
