// Text search: candidates by entity kind, case folding, whole-word matching
// and the excerpt around the match.
#include "vorn/ui/search.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/entity.h"
#include "vorn/ui/sheet_order.h"

namespace vorn::ui {
namespace {

// Finds a query in a drawing's texts and returns each hit with an excerpt, its sheet and its
// position. search_texts gathers candidates from model space and then from the sorted layouts
// through collect_texts, runs find_match on each and cuts the surroundings with hit_excerpt.
// Matching and cutting work on UTF-32, so positions and lengths count code points, not bytes. A
// candidate gives at most one hit, for its first match.
std::string paragraph_breaks_as_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'P') {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The full Unicode lower-case mapping, with its context rules (a final capital
// sigma becomes final sigma, U+0130 becomes i with a combining dot above), so
// the result can hold more characters than the input.
std::u32string lower_u32(const std::u32string& text) {
  if (text.empty()) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t utf16_length = 0;
  // A code point takes at most two UTF-16 units, so twice the length is enough.
  std::u16string utf16(text.size() * 2, u'\0');
  u_strFromUTF32WithSub(reinterpret_cast<UChar*>(utf16.data()), static_cast<std::int32_t>(utf16.size()), &utf16_length,
                        reinterpret_cast<const UChar32*>(text.data()), static_cast<std::int32_t>(text.size()), 0xFFFD,
                        nullptr, &status);
  // On a conversion error the text comes back unfolded, so it can still be searched, but with its
  // case as it stands.
  if (U_FAILURE(status)) return text;
  utf16.resize(static_cast<std::size_t>(utf16_length));
  // Lower-casing grows UTF-16 text at most threefold.
  std::u16string lowered(utf16.size() * 3 + 1, u'\0');
  // The empty locale name selects the root locale, so folding does not vary with the user's
  // language: "I" becomes "i" even on a Turkish system.
  const std::int32_t lowered_length =
      u_strToLower(reinterpret_cast<UChar*>(lowered.data()), static_cast<std::int32_t>(lowered.size()),
                   reinterpret_cast<const UChar*>(utf16.data()), utf16_length, "", &status);
  if (U_FAILURE(status)) return text;
  // UTF-32 never needs more elements than UTF-16, so the lowered length is enough room.
  std::u32string out(static_cast<std::size_t>(lowered_length), U'\0');
  std::int32_t out_length = 0;
  u_strToUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<std::int32_t>(out.size()), &out_length,
               reinterpret_cast<const UChar*>(lowered.data()), lowered_length, &status);
  if (U_FAILURE(status)) return text;
  out.resize(static_cast<std::size_t>(out_length));
  return out;
}

bool is_word_char(char32_t c) {
  // Digits and other numeric characters count as word characters, so a whole-word search for "10"
  // does not match inside "R10".
  return c == U'_' || u_isalpha(static_cast<UChar32>(c)) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::string unicode_lowercase(std::string_view text) { return u32_to_utf8(lower_u32(utf8_to_u32(text))); }

// Numbers columns from 1 with no zero digit, hence the minus one in each round: 28 gives n = 27
// and "B", then 1 gives n = 0 and "A", so "AB". 26 is "Z", 27 is "AA", and 0 gives an empty
// string.
std::string column_letters(std::size_t number) {
  std::string letters;
  while (number > 0) {
    const std::size_t n = number - 1;
    letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
    number = n / 26;
  }
  return letters;
}

void collect_texts(std::vector<TextCandidate>& out, std::size_t sheet_index, const std::optional<std::string>& space,
                   const doc::ObjectStore& store) {
  const auto add = [&](std::string text, std::optional<std::string> detail, std::string_view kind,
                       const doc::Entity& entity, const doc::Point3& at) {
    // Empty texts never become candidates, so an attribute definition without text is still found
    // through its tag.
    if (text.empty()) return;
    out.push_back(TextCandidate{std::move(text), std::move(detail), space, kind, sheet_index, entity.handle,
                                geom::Vec2{at.x, at.y}});
  };
  for (const doc::SharedEntity& shared : store) {
    const doc::Entity& e = *shared;
    if (const auto* text = e.get_if<doc::Text>()) {
      add(text->text, std::nullopt, "TEXT", e, text->insertion);
    } else if (const auto* mtext = e.get_if<doc::MText>()) {
      // Paragraph breaks become blanks so that a phrase running over two paragraphs can be found
      // with a plain space.
      add(paragraph_breaks_as_blanks(mtext->content), std::nullopt, "MTEXT", e, mtext->insertion);
    } else if (const auto* attdef = e.get_if<doc::AttDef>()) {
      add(attdef->text, attdef->tag, "ATTDEF", e, attdef->insertion);
      // The tag is a second candidate of the same entity, and "(tag)" in the detail tells its hit
      // from one in the text.
      add(attdef->tag, attdef->tag + " (tag)", "ATTDEF", e, attdef->insertion);
    } else if (const auto* insert = e.get_if<doc::Insert>()) {
      for (const doc::AttributeRecord& attribute : insert->attributes)
        add(attribute.text, attribute.tag, "ATTRIB", e, attribute.insertion);
    } else if (const auto* dimension = e.get_if<doc::Dimension>()) {
      add(dimension->text, std::nullopt, "DIMENSION", e, dimension->text_midpoint);
    } else if (const auto* leader = e.get_if<doc::MultiLeader>()) {
      if (leader->content) add(paragraph_breaks_as_blanks(leader->content->content), std::nullopt, "MLEADER", e,
                               leader->content->insertion);
    } else if (const auto* table = e.get_if<doc::Table>()) {
      // Each cell is its own candidate, named like a spreadsheet cell: row index 0 and column
      // index 1 give "B1". All cells share the table's insertion point.
      for (std::size_t r = 0; r < table->rows.size(); ++r)
        for (std::size_t c = 0; c < table->rows[r].size(); ++c)
          add(table->rows[r][c].text, column_letters(c + 1) + std::to_string(r + 1), "TABLE", e, table->insertion);
    } else if (const auto* tolerance = e.get_if<doc::Tolerance>()) {
      add(tolerance->text, std::nullopt, "TOLERANCE", e, tolerance->insertion);
    }
  }
}

std::optional<std::size_t> find_match(std::string_view text, std::string_view query, bool match_case,
                                      bool whole_word) {
  const std::string_view trimmed = trim_unicode_space(query);
  // An empty needle would match at every position, so a blank query finds nothing.
  if (trimmed.empty()) return std::nullopt;
  std::u32string hay = utf8_to_u32(text);
  std::u32string needle = utf8_to_u32(trimmed);
  if (!match_case) {
    hay = lower_u32(hay);
    needle = lower_u32(needle);
  }
  std::size_t from = 0;
  while (from <= hay.size()) {
    const std::size_t at = hay.find(needle, from);
    if (at == std::u32string::npos) return std::nullopt;
    if (!whole_word) return at;
    const std::size_t end = at + needle.size();
    // The start and the end of the text count as word boundaries.
    const bool before_ok = at == 0 || !is_word_char(hay[at - 1]);
    const bool after_ok = end >= hay.size() || !is_word_char(hay[end]);
    if (before_ok && after_ok) return at;
    // Steps one character on, not past the failed match, since the next match may overlap it:
    // whole-word "a a" in "ba a a" fails at 1, after the "b", and succeeds at 3.
    from = at + 1;
  }
  return std::nullopt;
}

std::string hit_excerpt(std::string_view text, std::size_t start, std::size_t length) {
  const std::u32string chars = utf8_to_u32(text);
  // Keeps from within the text, since substr throws if it starts past the end.
  start = std::min(start, chars.size());
  const std::size_t from = start > 24 ? start - 24 : 0;
  // Up to 24 characters stay on each side: in a text of 100, a match of 5 at 40 gives 16 to 69
  // with an ellipsis at both ends.
  const std::size_t to = std::min(chars.size(), start + length + 24);
  std::u32string piece = chars.substr(from, to - from);
  for (char32_t& c : piece)
    if (c == U'\n') c = U' ';
  std::string out;
  if (from > 0) out += "…";
  out += u32_to_utf8(piece);
  if (to < chars.size()) out += "…";
  return out;
}

std::vector<SearchHit> search_texts(const doc::Drawing& drawing, std::string_view query, bool match_case,
                                    bool whole_word) {
  std::vector<SearchHit> hits;
  const std::string_view trimmed = trim_unicode_space(query);
  if (trimmed.empty()) return hits;
  std::vector<TextCandidate> candidates;
  collect_texts(candidates, 0, std::nullopt, drawing.model);
  // Pointers are sorted, so the drawing's own layout order stays unchanged.
  std::vector<const doc::Layout*> layouts;
  for (const doc::Layout& layout : drawing.layouts) layouts.push_back(&layout);
  sort_sheets(layouts);
  // Model space is sheet 0, so layouts count from 1, and they must be sorted before they are
  // numbered.
  for (std::size_t i = 0; i < layouts.size(); ++i) collect_texts(candidates, i + 1, layouts[i]->name, layouts[i]->store);
  const std::size_t length = utf8_length(trimmed);
  for (TextCandidate& c : candidates) {
    const std::optional<std::size_t> at = find_match(c.text, trimmed, match_case, whole_word);
    if (!at) continue;
    SearchHit hit;
    // Must come before the next line, which moves the text out of the candidate.
    hit.excerpt = hit_excerpt(c.text, *at, length);
    hit.text = std::move(c.text);
    hit.space = std::move(c.space);
    hit.detail = std::move(c.detail);
    hit.kind = c.kind;
    hit.sheet_index = c.sheet_index;
    hit.handle = c.handle;
    hit.position = c.position;
    hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace vorn::ui
