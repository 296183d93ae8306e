// Text search over a drawing's texts (plain and paragraph texts, attribute
// definitions and values, dimensions, multileaders, table cells, tolerances)
// on model space and every layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/handle.h"
#include "vorn/geom/vec.h"

namespace vorn::ui {

struct TextCandidate {
  std::string text;
  std::optional<std::string> detail;  // attribute tag, table cell reference
  std::optional<std::string> space;   // layout name; none for model space
  std::string_view kind;              // "TEXT", "MTEXT", ...
  std::size_t sheet_index = 0;        // 0 model, 1.. layouts in sheet order
  doc::Handle handle{};
  geom::Vec2 position{0.0, 0.0};
};

struct SearchHit {
  std::string text;
  std::string excerpt;
  std::optional<std::string> space;
  std::optional<std::string> detail;
  std::string_view kind;
  std::size_t sheet_index = 0;
  doc::Handle handle{};
  geom::Vec2 position{0.0, 0.0};
};

// Appends the candidates of one space's records, in store order.
void collect_texts(std::vector<TextCandidate>& out, std::size_t sheet_index, const std::optional<std::string>& space,
                   const doc::ObjectStore& store);
// Every hit in order; `match_case` set compares exactly and clear folds case,
// so the check box "Match case" means what its label says.
std::vector<SearchHit> search_texts(const doc::Drawing& drawing, std::string_view query, bool match_case,
                                    bool whole_word);
// Where the query matches the text: the character index of the match, or none.
std::optional<std::size_t> find_match(std::string_view text, std::string_view query, bool match_case,
                                      bool whole_word);
// Up to 24 characters either side of the match, "…" where cut, line feeds as blanks.
std::string hit_excerpt(std::string_view text, std::size_t start, std::size_t length);
// Spreadsheet column letters: 1 "A", 26 "Z", 27 "AA".
std::string column_letters(std::size_t number);

// Full Unicode lower-case mapping of UTF-8 text (invalid bytes become U+FFFD).
std::string unicode_lowercase(std::string_view text);

}  // namespace vorn::ui
