/*
 * Walks written DXF one code and value pair at a time and copies each pair through, except the
 * text groups of chosen MTEXT entities, which are written anew from the document. The sink serves
 * as both ends: its buffer is taken out as the input and filled again with the result. A group 0
 * resets the state, a group 5 picks the replacement by handle, and the first text group after it
 * writes the whole text, so the handle has to come before the text.
 */
#include "mtext_rewrite_p.h"

#include <fmt/format.h>

#include <unordered_map>
#include <vector>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::dwg {
namespace {

constexpr std::size_t kPieceCharacters = 125;

std::string_view trim_white(std::string_view line) { return trim_ascii_space(line); }

// Reads a hexadecimal handle with an optional leading plus sign; empty text, a character that is
// no hex digit, or more than 16 significant digits give none.
std::optional<std::uint64_t> parse_handle(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 16) {
    // More than 16 digits overflow unless they are leading zeros.
    while (text.size() > 16 && text.front() == '0') text.remove_prefix(1);
    if (text.empty() || text.size() > 16) return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    // Sixteen digits of four bits fill the 64-bit value exactly, so the shift loses nothing; "2F"
    // gives 2, then 2 * 16 + 15 = 47.
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

bool write_caret_escaped_text(CappedSink& sink, int code, std::string_view text,
                              const std::optional<kestrand::CodePage>& code_page) {
  std::string escaped;
  escaped.reserve(text.size() + 8);
  // Going byte by byte is sound for UTF-8, since bytes of multi-byte characters are 0x80 or above
  // and match none of the cases.
  for (char c : text) {
    switch (c) {
      case '^': escaped += "^ "; break;
      case '\r': escaped += "^M"; break;
      case '\n': escaped += "^J"; break;
      case '\t': escaped += "^I"; break;
      default: escaped += c;
    }
  }
  // The code is right-aligned to three columns, so code 1 is written as two spaces and a 1.
  std::string out = fmt::format("{:>3}\r\n", code);
  if (code_page) {
    const std::vector<std::uint8_t> bytes = kestrand::encode_code_page_text(escaped, *code_page);
    out.append(bytes.begin(), bytes.end());
  } else {
    out += escaped;
  }
  out += "\r\n";
  return sink.write_all(out).ok();
}

std::optional<std::string> rewrite_mtext_text_groups(const kestrand::CadDocument& document, CappedSink& sink) {
  std::unordered_map<std::uint64_t, const std::string*> candidates;
  for (const kestrand::SharedEntity& entity : document.entities) {
    if (!entity) continue;
    const auto* mtext = entity->get_if<kestrand::MText>();
    if (mtext == nullptr || mtext->text.find_first_of("\t\n^") == std::string::npos) continue;
    // The map points at the document's own strings, which stay put because the document is const
    // here; for a repeated handle the last entity wins.
    candidates[mtext->common.handle] = &mtext->text;
  }
  if (candidates.empty()) return std::nullopt;
  // Taken only once there is a candidate, so without one the sink keeps its bytes. After a failure
  // further down, the sink holds only what was written up to then.
  std::vector<std::uint8_t> input = std::move(sink.buffer);
  sink.buffer = {};
  if (input.empty()) return std::nullopt;

  std::optional<kestrand::CodePage> code_page;
  // DXF from AC1021 on is UTF-8, so the code page stays unset there and the escaped text goes out
  // as it is.
  if (static_cast<std::uint8_t>(document.version) < static_cast<std::uint8_t>(kestrand::DwgVersion::AC1021)) {
    code_page = kestrand::code_page_from_name(document.header.dwgcodepage);
  }
  const std::string_view all(reinterpret_cast<const char*>(input.data()), input.size());
  const auto fail_write = [&]() -> std::optional<std::string> { return std::string(kSizeLimitReached); };

  bool in_mtext = false;
  const std::string* replacement = nullptr;
  bool written = false;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t code_end = all.find('\n', at);
    if (code_end == std::string_view::npos) return std::string("incomplete DWG bridge DXF pair");
    const std::size_t value_start = code_end + 1;
    if (value_start >= all.size()) return std::string("incomplete DWG bridge DXF pair");
    std::size_t value_end = all.find('\n', value_start);
    // The last value may lack its line feed; it then runs to the end of the input.
    value_end = value_end == std::string_view::npos ? all.size() : value_end + 1;
    const std::string_view pair = all.substr(at, value_end - at);
    const std::string_view code = trim_white(all.substr(at, value_start - at));
    const std::string_view value = trim_white(all.substr(value_start, value_end - value_start));
    at = value_end;

    if (code == "0") {
      in_mtext = value == "MTEXT";
      replacement = nullptr;
      written = false;
    } else if (code == "5") {
      if (in_mtext) {
        const std::optional<std::uint64_t> handle = parse_handle(value);
        const auto found = handle ? candidates.find(*handle) : candidates.end();
        replacement = found != candidates.end() ? found->second : nullptr;
      }
    } else if (code == "1" || code == "3") {
      if (in_mtext && replacement != nullptr) {
        // Later text groups of the same entity are dropped, because the first one already wrote
        // the full replacement.
        if (!written) {
          written = true;
          std::string_view rest = *replacement;
          // The length is counted once: counting the rest again for every
          // piece would make a long text quadratic.
          std::size_t characters = utf8_length(rest);
          // A text of 300 characters gives two groups 3 of 125 and a closing group 1 of 50; one of
          // exactly 125 goes wholly into group 1.
          while (characters > kPieceCharacters) {
            const std::string_view piece = utf8_prefix(rest, kPieceCharacters);
            if (!write_caret_escaped_text(sink, 3, piece, code_page)) return fail_write();
            rest.remove_prefix(piece.size());
            characters -= kPieceCharacters;
          }
          if (!write_caret_escaped_text(sink, 1, rest, code_page)) return fail_write();
        }
        continue;
      }
    } else if (code.size() == 3 && code.starts_with("10") && code[2] == '1') {
      // Group 101 opens an embedded object inside the entity. Its groups 1 and 3 are not the
      // entity's text, so they are copied unchanged until the next group 0.
      in_mtext = false;
    }
    if (!sink.write_all(pair)) return fail_write();
  }
  return std::nullopt;
}

}  // namespace vorn::dwg
