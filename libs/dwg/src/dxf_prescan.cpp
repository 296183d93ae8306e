/*
 * Reads just enough of a DXF text to find its version, code page and CLASS records ahead of the
 * full reader. One path, find_trimmed_line, steps through the header on raw lines and yields byte
 * offsets, so a caller can replace a value in the text. The other path first sets up a cursor with
 * read_dxf_version_and_code_page and then draws decoded pairs from next_prescan_pair until the end
 * or an unreadable pair. The cursor carries the text encoding along, and its views point into the
 * caller's text, which must outlive it.
 */
#include "dxf_prescan_p.h"

#include "kestrand/io/dwg/version_info.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::dwg {
namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
// Class numbers are 500 + position in 16 signed bits: the last position, 32267, gives 32767, the
// largest value that fits.
constexpr std::size_t kMaxClassRecords = 32268;

bool is_binary(std::string_view text) { return text.starts_with(kBinarySentinel); }

// The line at `at` without its LF; `next` is where the following line starts
// (text.size() + 1 when this was the last line).
std::string_view line_at(std::string_view text, std::size_t at, std::size_t& next) {
  const std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) {
    // One past the size tells a missing LF from a text that ends in LF, where `next` equals
    // text.size().
    next = text.size() + 1;
    return text.substr(at);
  }
  next = end + 1;
  return text.substr(at, end - at);
}

// Takes one line off the cursor, without its LF and a CR before it; a last
// line without LF is all that remains.
std::string_view take_line(PrescanCursor& cursor, bool& was_last) {
  const std::size_t end = cursor.remaining.find('\n');
  std::string_view line;
  if (end == std::string_view::npos) {
    // Without an LF there is no line ending to strip, so a CR at the very end of the text stays in
    // the line.
    line = cursor.remaining;
    cursor.remaining = {};
    cursor.done = true;
    was_last = true;
  } else {
    line = cursor.remaining.substr(0, end);
    cursor.remaining.remove_prefix(end + 1);
    was_last = false;
    // Only a CR just before the LF belongs to the line ending.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return line;
}

// Builds the result in one forward pass: replacing in place would move the
// tail once per hit, quadratic on a long value full of escapes.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // Searching goes on in the source after the last hit, so inserted text is never searched again.
  // `from` must not be empty, or the loop would not advance.
  for (; at != std::string::npos; at = text.find(from, copied)) {
    out.append(text, copied, at - copied);
    out.append(to);
    copied = at + from.size();
  }
  out.append(text, copied, std::string::npos);
  text = std::move(out);
}

std::string decode_value(const PrescanCursor& cursor, std::string_view bytes) {
  std::string text;
  // A known code page wins. Without one, bytes that form valid UTF-8 are taken as UTF-8, and the
  // rest byte by byte: 0xE9 becomes U+00E9. A declared AC1021 or later is UTF-8 even when damaged,
  // and is repaired.
  if (cursor.code_page) {
    text = kestrand::decode_code_page_text(*cursor.code_page, bytes).text;
  } else if (cursor.utf8 || utf8_is_valid(bytes)) {
    text = utf8_repair(bytes);
  } else {
    for (unsigned char c : bytes) utf8_append(text, c);  // ISO 8859-1
  }
  text = kestrand::decode_text_escapes(text);
  replace_all(text, "^J", "\n");
  replace_all(text, "^M", "\r");
  replace_all(text, "^I", "\t");
  // The escaped caret must come last: "^ J" stands for the two characters "^J", and replacing it
  // first would let the step for "^J" turn it into a line feed.
  replace_all(text, "^ ", "^");
  return text;
}

// One optional sign, then decimal digits only (so "+-5" is not a number).
std::optional<std::int32_t> parse_code(std::string_view line) {
  if (!utf8_is_valid(line)) return std::nullopt;
  return parse_int32(trim_unicode_space(line));
}

}  // namespace

std::optional<std::int64_t> pair_value_as_i64(const std::pair<std::int32_t, std::string>* pair) {
  if (pair == nullptr) return 0;
  return parse_int64(trim_unicode_space(pair->second));
}

std::optional<HeaderValueHit> find_trimmed_line(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  // Each round takes a code line and a value line, so a value that happens to read "9" is not
  // mistaken for a code.
  while (at < text.size()) {
    std::size_t value_at = 0;
    const std::string_view code = trim_ascii_space(line_at(text, at, value_at));
    // A code line that was the last line has no value line to go with it.
    if (value_at > text.size()) return std::nullopt;
    std::size_t next = 0;
    const std::string_view value = trim_ascii_space(line_at(text, value_at, next));
    if (code == "0" && value == "ENDSEC") return std::nullopt;
    if (code == "9" && value == name) {
      if (next > text.size()) return std::nullopt;
      std::size_t found_at = 0;
      const std::string_view found_code = trim_ascii_space(line_at(text, next, found_at));
      // The name is directly followed by the next variable or by the end of the section, so it has
      // no value group.
      if (found_code == "9" || found_code == "0") return std::nullopt;
      if (found_at > text.size()) return std::nullopt;
      std::size_t after = 0;
      const std::string_view raw = line_at(text, found_at, after);
      const std::string_view trimmed = trim_ascii_space(raw);
      // The offset skips leading white space so that it points at the trimmed value: for "
      // AC1015" starting at byte 100 it is 102.
      std::size_t offset = found_at;
      while (offset - found_at < raw.size() && is_ascii_space(raw[offset - found_at])) ++offset;
      return HeaderValueHit{offset, trimmed};
    }
    at = next;
  }
  return std::nullopt;
}

std::optional<PrescanCursor> read_dxf_version_and_code_page(std::string_view text) {
  if (is_binary(text)) return std::nullopt;
  PrescanCursor cursor;
  cursor.remaining = text;
  const std::optional<HeaderValueHit> version = find_trimmed_line(text, "$ACADVER");
  // Without a readable version the cursor still works; decode_value then picks the encoding value
  // by value.
  if (!version || !utf8_is_valid(version->value)) return cursor;
  const std::uint8_t number = kestrand::parse_dwg_version(version->value);
  // 255 marks an unknown version and must be excluded by hand, since it would pass the comparison.
  // From AC1021 on the declared code page is not looked at.
  if (number != 255 && number >= static_cast<std::uint8_t>(kestrand::DwgVersion::AC1021)) {
    cursor.utf8 = true;
    return cursor;
  }
  const std::optional<HeaderValueHit> code_page = find_trimmed_line(text, "$DWGCODEPAGE");
  if (code_page && utf8_is_valid(code_page->value)) cursor.code_page = kestrand::code_page_from_name(code_page->value);
  return cursor;
}

PrescanResult next_prescan_pair(PrescanCursor& cursor) {
  if (cursor.done) return PrescanEnd{};
  bool last = false;
  const std::string_view code_line = take_line(cursor, last);
  // A last line without LF is a code without a value. A blank line ending in
  // LF with nothing after it ends the text as well (trailing blank lines).
  const bool blank = trim_ascii_space(code_line).empty();
  // After "0\nEOF\n" the next call finds an empty last line and reports the end, while a leftover
  // "0" without a value is unreadable.
  if (last || (cursor.remaining.empty() && blank)) {
    cursor.done = true;
    if (blank) return PrescanEnd{};
    return PrescanUnreadable{};
  }
  // A code line ending in LF with nothing after it has an empty value.
  std::string_view value_line;
  if (cursor.remaining.empty()) {
    cursor.done = true;
  } else {
    bool value_last = false;
    // take_line sets `done` itself when the value is the last line, so this pair is still returned
    // and the next call reports the end.
    value_line = take_line(cursor, value_last);
  }
  const std::optional<std::int32_t> code = parse_code(code_line);
  if (!code) return PrescanUnreadable{};
  return PrescanPair{*code, decode_value(cursor, value_line)};
}

std::optional<kestrand::DxfClass> dxf_class_from_pairs(const std::vector<std::pair<std::int32_t, std::string>>& pairs,
                                                       std::int16_t class_number) {
  const auto first_pair = [&pairs](std::int32_t code) -> const std::pair<std::int32_t, std::string>* {
    // When a code occurs more than once in a record, its first pair counts.
    for (const auto& pair : pairs) {
      if (pair.first == code) return &pair;
    }
    return nullptr;
  };
  const auto first = [&](std::int32_t code) -> const std::string* {
    const auto* pair = first_pair(code);
    return pair ? &pair->second : nullptr;
  };
  const std::string* dxf_name = first(1);
  const std::string* cpp_name = first(2);
  if (dxf_name == nullptr || dxf_name->empty() || cpp_name == nullptr || cpp_name->empty()) return std::nullopt;
  // A missing number group reads as 0: DXF files of R2000 and older write no
  // instance count (91), so refusing such records would drop all their classes.
  const auto number = [&](std::int32_t code) { return pair_value_as_i64(first_pair(code)); };
  const auto proxy_flags = number(90);
  const auto instances = number(91);
  const auto was_proxy = number(280);
  const auto is_entity = number(281);
  // The ranges are checked on 64 bits before the casts below narrow the values to 16 and 32 bits;
  // 65536 would otherwise turn into 0.
  if (!proxy_flags || *proxy_flags < 0 || *proxy_flags > 65535) return std::nullopt;
  if (!instances || *instances < INT32_MIN || *instances > INT32_MAX) return std::nullopt;
  // Here an empty optional means a value that is no number; a missing group has already become 0.
  if (!was_proxy || !is_entity) return std::nullopt;
  kestrand::DxfClass dxf_class;
  dxf_class.dxf_name = *dxf_name;
  dxf_class.cpp_class_name = *cpp_name;
  const std::string* application = first(3);
  dxf_class.application_name = application ? *application : std::string();
  dxf_class.proxy_flags = static_cast<std::uint16_t>(*proxy_flags);
  dxf_class.instance_count = static_cast<std::int32_t>(*instances);
  dxf_class.was_a_proxy = *was_proxy != 0;
  dxf_class.is_an_entity = *is_entity != 0;
  dxf_class.item_class_id = dxf_class.is_an_entity ? 498 : 499;
  dxf_class.class_number = class_number;
  return dxf_class;
}

std::optional<std::vector<kestrand::DxfClass>> read_dxf_classes(std::string_view text) {
  std::optional<PrescanCursor> cursor = read_dxf_version_and_code_page(text);
  if (!cursor) return std::nullopt;
  std::vector<std::vector<std::pair<std::int32_t, std::string>>> groups;
  // True only for the pair right after 0/SECTION, so a group 2 elsewhere can't be taken for a
  // section name.
  bool section_name_next = false;
  bool in_classes = false;
  for (;;) {
    PrescanResult result = next_prescan_pair(*cursor);
    // A text that ends inside the CLASSES section is accepted with the records found so far.
    if (std::holds_alternative<PrescanEnd>(result)) break;
    if (std::holds_alternative<PrescanUnreadable>(result)) return std::nullopt;
    PrescanPair& pair = std::get<PrescanPair>(result);
    if (in_classes) {
      if (pair.code == 0 && pair.value == "ENDSEC") break;
      if (pair.code == 0 && pair.value == "CLASS") {
        if (groups.size() == kMaxClassRecords) return std::nullopt;
        groups.emplace_back();
        continue;
      }
      // Any other 0 group in the section, or data before its first CLASS, makes the whole scan
      // fail.
      if (pair.code == 0 || groups.empty()) return std::nullopt;
      groups.back().emplace_back(pair.code, std::move(pair.value));
      continue;
    }
    if (section_name_next && pair.code == 2) {
      section_name_next = false;
      in_classes = pair.value == "CLASSES";
      continue;
    }
    section_name_next = pair.code == 0 && pair.value == "SECTION";
  }
  std::vector<kestrand::DxfClass> classes;
  for (std::size_t position = 0; position < groups.size(); ++position) {
    // A malformed record is skipped but keeps its number: if the second of three is malformed, the
    // others get 500 and 502.
    if (auto dxf_class = dxf_class_from_pairs(groups[position], static_cast<std::int16_t>(500 + position))) {
      classes.push_back(std::move(*dxf_class));
    }
  }
  return classes;
}

}  // namespace vorn::dwg
