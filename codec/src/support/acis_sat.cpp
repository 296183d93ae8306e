// ACIS SAT parser and writer.
#include "support/acis_sat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "support/acis_model.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// Within a record only these four bytes separate tokens, so any other Unicode white space stays
// part of a word in SatCursor, while split_words would break there.
bool is_token_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The header, the record texts and the record-start test separate and trim at
// Unicode white space; ill-formed bytes are never white space.
std::size_t unicode_space_length(std::string_view s, std::size_t at) {
  char32_t c = 0;
  const std::size_t length = vorn::utf8_decode_at(s, at, c);
  // The result doubles as a step width: callers add it to their index, and 0 means that no white
  // space starts at `at`.
  return length != 0 && vorn::is_unicode_space(c) ? length : 0;
}

std::string_view trim(std::string_view s) { return vorn::trim_unicode_space(s); }

// The words are views into `s`, so the text behind `s` must outlive them.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size()) {
      const std::size_t space = unicode_space_length(s, i);
      if (space == 0) break;
      i += space;
    }
    // The end of the word is found byte by byte. That works inside multi-byte characters because a
    // lone continuation byte is ill-formed and so not white space.
    const std::size_t start = i;
    while (i < s.size() && unicode_space_length(s, i) == 0) ++i;
    // Trailing white space leaves `i` at the end with nothing taken, and this test keeps that from
    // becoming an empty word.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// Whole-word integers of the type's range, one optional sign.
template <class T>
std::optional<T> parse_integer(std::string_view word) {
  // Parsing runs at 64 bits and the range is checked before the cast, so "4294967296" read as a
  // 32-bit unsigned value gives nothing instead of wrapping to 0.
  if constexpr (std::is_signed_v<T>) {
    const std::optional<std::int64_t> value = vorn::parse_int64(word);
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*value);
  } else {
    const std::optional<std::uint64_t> value = vorn::parse_uint64(word);
    if (!value || *value > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*value);
  }
}

// Decimal reals and the words "inf" and "nan" that SAT text writes.
std::optional<double> parse_double(std::string_view word) {
  return vorn::parse_real(word, vorn::RealSyntax{.words = true});
}

bool is_integer_literal(std::string_view word) {
  std::string_view digits = word;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  // Digits alone are not enough, the value must also fit 64 signed bits. "9223372036854775808"
  // fails here, and classify_sat_word then tries it as a real.
  return parse_integer<std::int64_t>(word).has_value();
}

// One string of the product line: "@n text" or "n text".
std::optional<std::string> read_product_string(std::string_view line, std::size_t& pos, bool at_form) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  // `pos` is shared by successive calls on one line and is not put back on failure, so the next
  // call goes on from where this one gave up.
  if (at_form) {
    if (pos >= line.size() || line[pos] != '@') return std::nullopt;
    ++pos;
  }
  const std::size_t digits_start = pos;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
  if (pos == digits_start) return std::nullopt;
  const auto count = parse_integer<std::uint64_t>(line.substr(digits_start, pos - digits_start));
  if (!count) return std::nullopt;
  // One space separates the count from the text. Further spaces are string content and are covered
  // by the count.
  if (pos < line.size() && line[pos] == ' ') ++pos;
  // A byte count that cuts a UTF-8 character makes the string unreadable.
  const auto on_boundary = [&](std::size_t at) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so an offset that lands on one lies inside
    // a character. The end of the line counts as a boundary.
    return at >= line.size() || (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
  };
  if (!on_boundary(pos)) return std::nullopt;
  // Comparing the remaining length with the count avoids computing `pos + *count` for a huge
  // count, which could overflow. With "3 abc 2 de" the first call returns "abc" and leaves `pos`
  // at 5, ready for the second.
  if (line.size() - pos >= *count) {
    if (!on_boundary(pos + *count)) return std::nullopt;
    std::string s(line.substr(pos, *count));
    pos += *count;
    return s;
  }
  // A count larger than the rest of the line takes what is left, trimmed. Moving `pos` to the end
  // makes later calls on this line find no digits and return nothing.
  std::string s(trim(line.substr(pos)));
  pos = line.size();
  return s;
}

// Decides whether the text after a '#' begins a new record. False tells parse_sat that the '#' was
// string content and the piece belongs to the previous record.
bool passes_record_start(std::string_view piece) {
  piece = vorn::trim_unicode_space_start(piece);
  if (piece.empty() || piece.starts_with("End-of-")) return true;
  std::size_t i = 0;
  // An optional record number such as "-12" must be followed by white space. It is skipped so that
  // the tests below see the type name first.
  if (piece[0] == '-') {
    ++i;
    const std::size_t digits = i;
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9') ++i;
    if (i == digits || i >= piece.size() || unicode_space_length(piece, i) == 0) return false;
    while (i < piece.size()) {
      const std::size_t space = unicode_space_length(piece, i);
      if (space == 0) break;
      i += space;
    }
  }
  const std::vector<std::string_view> words = split_words(piece.substr(i));
  if (words.size() < 2) return false;
  const std::string_view first = words[0];
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(first[0])) return false;
  for (const char c : first) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  // A record's type name is followed by a pointer or an integer. "body $-1 -1" passes, while "2
  // $-1" already failed above because its first word does not start with a letter.
  return words[1].front() == '$' || is_integer_literal(words[1]);
}

// The record tokenizer's state: one record's text, the read position and whether counted strings
// ("@n text") are read, which holds for version 7 and later.
struct SatCursor {
  // The cursor keeps a view and copies nothing, so the record text must stay alive and unchanged
  // while tokens are read.
  SatCursor(std::string_view record_text, bool counted_strings) : text(record_text), counted(counted_strings) {}

  void skip_space() {
    while (pos < text.size() && is_token_space(text[pos])) ++pos;
  }
  // Peeking does move `pos` past white space, but not past the word. An empty result means the end
  // of the text.
  std::string_view peek_word() {
    skip_space();
    std::size_t end = pos;
    while (end < text.size() && !is_token_space(text[end])) ++end;
    return text.substr(pos, end - pos);
  }
  std::string_view take_word() {
    const std::string_view word = peek_word();
    pos += word.size();
    return word;
  }

  std::string_view text;
  std::size_t pos = 0;
  bool counted;
};

// The order of the tests matters: integers come before reals, so "5" stays an integer, and numbers
// come before words, so "inf" and "nan" become reals. Single "T" and "F" match only in upper case,
// whereas "true" and "false" match in any case.
AcisToken classify_sat_word(std::string_view word) {
  if (is_integer_literal(word)) {
    const std::int64_t v = *parse_integer<std::int64_t>(word);
    // An integer cannot hold a negative zero, so "-0" becomes a real. format_sat_number writes it
    // back as "-0".
    if (v == 0 && word.front() == '-') return AcisToken::real_value(-0.0);
    return AcisToken::integer_value(v);
  }
  if (const auto d = parse_double(word)) return AcisToken::real_value(*d);
  if (word == "F") return AcisToken::logical(false);
  if (word == "T") return AcisToken::logical(true);
  const std::string low = vorn::ascii_lowercase(word);
  if (low == "true") return AcisToken::logical(true);
  if (low == "false") return AcisToken::logical(false);
  if (low == "in" || low == "out" || low == "single" || low == "double" || low == "forward" || low == "unknown" ||
      low == "reversed") {
    // The lowercase form is passed on, so "FORWARD" and "forward" give the same keyword.
    return AcisToken::keyword(low);
  }
  return AcisToken::word(std::string(word));
}

// The next value of the record, or nothing at the end of its values.
std::optional<AcisToken> next_sat_token(SatCursor& cursor) {
  cursor.skip_space();
  const std::string_view text = cursor.text;
  if (cursor.pos >= text.size()) return std::nullopt;
  const char first = text[cursor.pos];
  if (first == '$' || (first == '@' && cursor.counted)) {
    // A '$' or counted '@' with nothing but white space after it ends the record's values instead
    // of giving an empty pointer or string.
    std::size_t k = cursor.pos + 1;
    while (k < text.size() && is_token_space(text[k])) ++k;
    if (k >= text.size()) {
      cursor.pos = text.size();
      return std::nullopt;
    }
  }
  if (first == '@' && cursor.counted) {
    ++cursor.pos;
    // An unreadable count is taken as 0 and gives an empty string. For "@5 a # b" the count covers
    // the '#', so it is read as text and not as a terminator.
    const auto count = parse_integer<std::uint64_t>(cursor.take_word()).value_or(0);
    cursor.skip_space();
    if (text.size() - cursor.pos >= count) {
      std::string s(text.substr(cursor.pos, count));
      cursor.pos += count;
      return AcisToken::counted_string(std::move(s));
    }
    // When the count runs past the record, the string is the trimmed rest and no further values
    // follow.
    std::string s(trim(text.substr(cursor.pos)));
    cursor.pos = text.size();
    return AcisToken::counted_string(std::move(s));
  }
  if (first == '#') {
    ++cursor.pos;
    return AcisToken::terminator();
  }
  if (first == '$') {
    ++cursor.pos;
    cursor.skip_space();
    // White space between '$' and its number is accepted. A number that cannot be read or does not
    // fit 32 bits becomes -1, the same value the placeholder pointers use.
    return AcisToken::pointer(parse_integer<std::int32_t>(cursor.take_word()).value_or(-1));
  }
  return classify_sat_word(cursor.take_word());
}

// `counter` carries the index for the next unnumbered record from call to call. With the counter
// at 0, a record starting "-3" gets index 3 and sets the counter to 4, which a following
// unnumbered record then receives.
vorn::Result<AcisRecord, SatParseError> parse_sat_record(std::string_view text, std::uint32_t major,
                                                         std::int64_t& counter) {
  SatCursor cursor(text, major >= 7);
  AcisRecord record;
  record.index = static_cast<std::int32_t>(counter);
  bool numbered = false;
  if (major >= 7) {
    const std::string_view first = cursor.peek_word();
    if (first.size() >= 1 && first[0] == '-') {
      // A lone "-" passes this test too. It has no readable number, so the record takes the
      // running counter as its index.
      bool digits = true;
      for (std::size_t i = 1; i < first.size(); ++i) digits = digits && first[i] >= '0' && first[i] <= '9';
      if (digits) {
        cursor.take_word();
        const auto n = parse_integer<std::int32_t>(first);
        const std::int64_t index = n ? std::llabs(static_cast<std::int64_t>(*n)) : counter;
        record.index = static_cast<std::int32_t>(index);
        counter = index + 1;
        numbered = true;
      }
    }
  }
  // The counter moves on before the type name is checked, so a record that is dropped still uses
  // up its index and later records keep theirs.
  if (!numbered) ++counter;
  const std::string_view type_name = cursor.take_word();
  if (type_name.empty()) {
    return SatParseError{SatParseError::BadRecord, "missing entity type in: " + std::string(text), 0};
  }
  record.type_name = std::string(type_name);
  // The first value after the name is consumed as the link and does not enter `tokens`, so
  // positions in `tokens` start after it.
  if (const auto attribute = next_sat_token(cursor)) {
    if (attribute->kind == AcisToken::Kind::Pointer || attribute->kind == AcisToken::Kind::Integer) {
      record.link = static_cast<std::int32_t>(attribute->integer);
    }
  }
  if (major >= 7) {
    // Peeking leaves anything but a bare integer for the value loop. "body $-1 -1 $1" gives link
    // -1, link value -1 and the single token $1, while in "body $-1 $1" the $1 stays a token and
    // the link value keeps its default.
    const std::string_view next = cursor.peek_word();
    if (!next.empty() && next[0] != '#' && next[0] != '$' && next[0] != '@' && is_integer_literal(next)) {
      const auto token = next_sat_token(cursor);
      if (token && token->kind == AcisToken::Kind::Integer) record.link_value = static_cast<std::int32_t>(token->integer);
    }
  }
  while (const auto token = next_sat_token(cursor)) {
    if (token->kind == AcisToken::Kind::Terminator) break;
    record.tokens.push_back(*token);
  }
  if (major >= 7) {
    // write_sat leaves out the leading pointers of a transform, so one is put back here. Without
    // it the matrix numbers would sit one position too early for code that expects the pointer
    // first.
    if (record.type_name == "transform" &&
        (record.tokens.empty() || record.tokens.front().kind != AcisToken::Kind::Pointer)) {
      record.tokens.insert(record.tokens.begin(), AcisToken::pointer(-1));
    }
  } else {
    normalize_pre7_values(record.type_name, record.tokens);
  }
  record.source_text = std::string(text);
  return record;
}

void append_int(std::string& out, std::int64_t v) {
  // The longest 64-bit value, with its sign, takes 20 characters, so the conversion cannot run out
  // of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

}  // namespace

// "plane-surface" gives "surface", a name without a hyphen is returned whole, and one ending in a
// hyphen gives an empty name. The result is a view into the argument.
std::string_view acis_base_name(std::string_view type_name) {
  const std::size_t hyphen = type_name.rfind('-');
  return hyphen == std::string_view::npos ? type_name : type_name.substr(hyphen + 1);
}

// The insert positions must agree with left_out_pre7, which drops the same placeholders on
// writing. A change to one needs the matching change in the other, or a pre-7 model will not
// survive a round trip.
void normalize_pre7_values(std::string_view type_name, std::vector<AcisToken>& values) {
  const std::string_view base = acis_base_name(type_name);
  const std::size_t before = values.size();
  // A lump's placeholder goes after its first value and a shell's after its second. Shorter value
  // lists get it at the end.
  if (base == "lump") {
    values.insert(values.begin() + (values.empty() ? 0 : 1), AcisToken::pointer(-1));
  } else if (base == "shell") {
    values.insert(values.size() < 2 ? values.end() : values.begin() + 2, AcisToken::pointer(-1));
  } else if (base == "body" || base == "wire" || base == "face" || base == "loop" || base == "edge" ||
             base == "point" || base == "curve" || base == "vertex" || base == "coedge" || base == "pcurve" ||
             base == "surface" || base == "subshell" || base == "transform") {
    values.insert(values.begin(), AcisToken::pointer(-1));
  } else {
    return;
  }
  // `before` is the size ahead of the front insertion, so two original values guarantee that
  // indexes 1 and 2 exist. Values $1 $2 $3 $4 become $-1 $1 0 $2 0 $3 $4: a zero goes in after
  // each of the first two pointers, the second only if the list then has at least five values.
  if (base == "edge" && before >= 2 && values[1].kind == AcisToken::Kind::Pointer &&
      values[2].kind == AcisToken::Kind::Pointer) {
    values.insert(values.begin() + 2, AcisToken::real_value(0.0));
    if (values.size() >= 5) values.insert(values.begin() + 4, AcisToken::real_value(0.0));
  }
}

// Reads the version line, then the optional product and units lines, then cuts the rest into
// record texts and parses them in order with one shared index counter.
vorn::Result<AcisModel, SatParseError> parse_sat(std::string_view text) {
  text = trim(text);
  if (text.empty()) return SatParseError{SatParseError::Empty, {}, 0};
  std::size_t pos = 0;
  // With `consume` false the line is only looked at and `pos` stays put. A carriage return before
  // the line break is stripped.
  const auto read_line = [&](bool consume) -> std::optional<std::string_view> {
    if (pos >= text.size()) return std::nullopt;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (consume) pos = end < text.size() ? end + 1 : text.size();
    return line;
  };
  AcisModel model;
  AcisHeader& h = model.header;
  const std::vector<std::string_view> words = split_words(*read_line(true));
  if (words.empty()) return SatParseError{SatParseError::BadVersionLine, "empty header line", 0};
  const auto version = parse_integer<std::uint32_t>(words[0]);
  if (!version) return SatParseError{SatParseError::BadVersionLine, "invalid version: " + std::string(words[0]), 0};
  h.set_version_number(*version);
  // The second word, a record count, is not read: the count is set at the end from the records
  // kept. "700 0 1 0" gives version number 700, one body and no history.
  h.body_count = words.size() > 2 ? parse_integer<std::uint64_t>(words[2]).value_or(0) : 0;
  h.history_flag = words.size() > 3 && parse_integer<std::uint32_t>(words[3]).value_or(0) != 0;
  const auto set_missing_header = [&] {
    h.product_id.clear();
    h.acis_version.clear();
    h.date.clear();
    h.units = 1e-6;
    h.resabs = 1e-10;
    h.resnor.reset();
  };
  // A version line on its own is a valid model without records.
  if (pos >= text.size()) {
    set_missing_header();
    h.record_count = 0;
    return model;
  }
  const std::optional<std::string_view> peek = read_line(false);
  // A '$' marks a pointer, so a second line that holds one is taken as the first record and the
  // header as having only a version line. The line was not consumed, so record splitting starts
  // with it.
  if (peek && peek->find('$') != std::string_view::npos) {
    set_missing_header();
  } else {
    const std::optional<std::string_view> product = read_line(true);
    if (!product) return SatParseError{SatParseError::MissingProductLine, "missing", 0};
    std::size_t p = 0;
    // The form is settled once, from the start of the line, and applies to all three strings.
    const bool at_form = trim(*product).starts_with("@");
    h.product_id = read_product_string(*product, p, at_form).value_or("");
    h.acis_version = read_product_string(*product, p, at_form).value_or("");
    const auto date = read_product_string(*product, p, at_form);
    // If the date has no readable count, whatever is left of the line serves as the date.
    h.date = date ? *date : std::string(trim(product->substr(std::min(p, product->size()))));
    const std::optional<std::string_view> units = read_line(true);
    if (!units) return SatParseError{SatParseError::MissingUnitsLine, "missing", 0};
    const std::vector<std::string_view> unit_words = split_words(*units);
    h.units = unit_words.size() > 0 ? parse_double(unit_words[0]).value_or(1e-6) : 1e-6;
    h.resabs = unit_words.size() > 1 ? parse_double(unit_words[1]).value_or(1e-6) : 1e-6;
    // An absent or unreadable third number leaves `resnor` unset, and write_sat then writes only
    // two numbers.
    h.resnor = unit_words.size() > 2 ? parse_double(unit_words[2]) : std::nullopt;
  }
  // Records: line breaks removed, split at '#', pieces rejoined where a '#'
  // stood inside a string.
  std::string body;
  body.reserve(text.size() - pos);
  for (std::size_t i = pos; i < text.size(); ++i) {
    // Nothing replaces a line break, so "ab" and "cd" on two lines become "abcd". Tokens on both
    // sides of a break stay apart only through white space of their own.
    if (text[i] != '\n' && text[i] != '\r') body.push_back(text[i]);
  }
  std::vector<std::string> record_texts;
  std::size_t start = 0;
  while (true) {
    const std::size_t hash = body.find('#', start);
    const std::string_view piece =
        std::string_view(body).substr(start, hash == std::string::npos ? std::string::npos : hash - start);
    // The first piece is taken without a test because there is no earlier record to join it to. In
    // "@3 a#2 $-1 #" the piece "2 $-1 " is no record start, so it is joined back with its '#' and
    // the counted string reads "a#2".
    if (passes_record_start(piece) || record_texts.empty()) {
      record_texts.emplace_back(piece);
    } else {
      record_texts.back() += '#';
      record_texts.back() += piece;
    }
    if (hash == std::string::npos) break;
    start = hash + 1;
  }
  std::int64_t counter = 0;
  for (const std::string& raw : record_texts) {
    std::string_view record_text = trim(raw);
    if (record_text.empty()) continue;
    if (record_text.starts_with("End-of-ACIS-data") || record_text.starts_with("End-of-ASM-data")) break;
    // The end marker can also follow a record that has no closing '#'. `npos` is the largest size
    // value, so the minimum is the marker that was found, and the text before it is still parsed
    // as a record.
    const std::size_t marker = std::min(record_text.find("End-of-ACIS-data"), record_text.find("End-of-ASM-data"));
    const bool ends = marker != std::string_view::npos;
    if (ends) record_text = trim(record_text.substr(0, record_text.find("End-of-")));
    if (!record_text.empty()) {
      // A record without a type name is dropped.
      if (auto record = parse_sat_record(record_text, h.version_major, counter); record.ok()) {
        model.records.push_back(std::move(record).value());
      }
    }
    if (ends) break;
  }
  h.record_count = model.records.size();
  return model;
}

std::string format_sat_number(double x) {
  // Both zeros compare equal to 0.0, so only the sign bit tells them apart.
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  // Integral values below 1e15 fit a 64-bit integer exactly and are written without a decimal
  // point, so a real 2.0 goes out as "2" and parse_sat reads it back as an integer token.
  if (std::fabs(x) < 1e15 && std::trunc(x) == x) {
    std::string out;
    append_int(out, static_cast<std::int64_t>(x));
    return out;
  }
  if (std::isnan(x)) return "NaN";
  if (std::fabs(x) < 0.001 || std::fabs(x) >= 1e15) {
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    std::string s(buffer, result.ptr);
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    // The exponent is rewritten with a sign and at least three digits: 0.00025 converts to
    // "2.5e-04", splits into "2.5" and -4, and comes out as "2.5e-004".
    const int exponent = std::stoi(s.substr(e + 1));
    if (mantissa.find('.') != std::string::npos) {
      while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
      if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return mantissa + tail;
  }
  return vorn::shortest_real_text(x);
}

void write_sat_value(std::string& out, const AcisToken& value, std::uint32_t major) {
  switch (value.kind) {
    case AcisToken::Kind::Real:
      out += format_sat_number(value.real);
      break;
    case AcisToken::Kind::CountedString:
      if (major >= 7) out += '@';
      // The count is in bytes, not characters, which is how next_sat_token measures the string.
      append_int(out, static_cast<std::int64_t>(value.text.size()));
      out += ' ';
      out += value.text;
      break;
    case AcisToken::Kind::Position:
      // A position has no mark of its own in the text, so reading it back gives three separate
      // numbers.
      out += format_sat_number(value.xyz[0]) + " " + format_sat_number(value.xyz[1]) + " " +
             format_sat_number(value.xyz[2]);
      break;
    case AcisToken::Kind::True:
      out += 'T';
      break;
    case AcisToken::Kind::False:
      out += 'F';
      break;
    case AcisToken::Kind::Word:
    case AcisToken::Kind::Keyword:
      out += value.text;
      break;
    case AcisToken::Kind::Pointer:
      out += '$';
      append_int(out, value.integer);
      break;
    case AcisToken::Kind::Integer:
      append_int(out, value.integer);
      break;
    case AcisToken::Kind::Terminator:
      out += '#';
      break;
    case AcisToken::Kind::Sab:
      // The SAB text form of the model's helpers: a kind-22 pair stays two numbers here.
      out += sab_value_text(value);
      break;
  }
}

// `position` indexes the token list, so the link is not counted. An edge held as $-1 $1 0 $2 0 $3
// $4 plus one more value is written as $1 $2 $3 $4 and that value; from position 8 on nothing of
// an edge is written.
bool left_out_pre7(std::string_view base, std::size_t position) {
  if (base == "lump") return position == 1;
  if (base == "shell") return position == 2;
  if (base == "edge") return position == 0 || position == 2 || position == 4 || position >= 8;
  if (base == "body" || base == "wire" || base == "face" || base == "loop" || base == "point" || base == "curve" ||
      base == "vertex" || base == "coedge" || base == "pcurve" || base == "surface" || base == "subshell" ||
      base == "transform") {
    return position == 0;
  }
  return false;
}

std::string write_sat(const AcisModel& input) {
  const std::optional<AcisModel> reordered = reorder_acis_records(input);
  // `model` may refer into `reordered`, which therefore has to live until the end of the function.
  // When there is no reordered copy, the input is written as it stands.
  const AcisModel& model = reordered ? *reordered : input;
  const AcisHeader& h = model.header;
  const std::uint32_t major = h.version_major;
  std::string out;
  append_int(out, h.version_number());
  out += ' ';
  // The record count written is 0 for major version 7, the header's own count before it, and the
  // number of records actually written after it.
  append_int(out, major == 7 ? 0 : major < 7 ? static_cast<std::int64_t>(h.record_count)
                                            : static_cast<std::int64_t>(model.records.size()));
  out += ' ';
  append_int(out, static_cast<std::int64_t>(h.body_count));
  out += h.history_flag ? " 1\n" : " 0\n";
  for (const std::string* s : {&h.product_id, &h.acis_version, &h.date}) {
    // Comparing addresses singles out the first string, which gets no separating space. The
    // strings are written as "n text" without an at sign, one of the two forms read_product_string
    // accepts.
    if (s != &h.product_id) out += ' ';
    append_int(out, static_cast<std::int64_t>(s->size()));
    out += ' ';
    out += *s;
  }
  out += '\n';
  out += format_sat_number(h.units) + " " + format_sat_number(h.resabs);
  if (h.resnor) out += " " + format_sat_number(*h.resnor);
  out += '\n';
  for (const AcisRecord& record : model.records) {
    out += record.type_name;
    out += " $";
    append_int(out, record.link);
    if (major >= 7) {
      out += ' ';
      append_int(out, record.link_value);
    }
    // This holds for the exact name and for all versions: every leading pointer is dropped, and
    // parsing puts a single $-1 back.
    if (record.type_name == "transform") {
      std::size_t first = 0;
      while (first < record.tokens.size() && record.tokens[first].kind == AcisToken::Kind::Pointer) ++first;
      for (std::size_t i = first; i < record.tokens.size(); ++i) {
        out += ' ';
        write_sat_value(out, record.tokens[i], major);
      }
    } else {
      const std::string_view base = acis_base_name(record.type_name);
      for (std::size_t i = 0; i < record.tokens.size(); ++i) {
        // Versions before 7 have no room for the placeholders that normalize_pre7_values added, so
        // they are skipped here.
        if (major < 7 && left_out_pre7(base, i)) continue;
        out += ' ';
        write_sat_value(out, record.tokens[i], major);
      }
    }
    out += " #\n";
  }
  out += "End-of-ACIS-data\n";
  return out;
}

}  // namespace kestrand
