// The MTEXT inline-format parser: turns MTEXT contents (backslash codes, brace
// groups, "%%" specials and caret controls) into paragraphs of formatted runs.
// It never fails: malformed or unknown codes are kept as text, skipped or ignored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand {

struct MTextFont {
  std::string face_name;
  std::string second_text;
  std::vector<std::string> options;
  std::optional<std::uint16_t> charset;
  std::optional<std::uint8_t> pitch;
  std::optional<bool> bold;
  std::optional<bool> italic;
  friend bool operator==(const MTextFont&, const MTextFont&) = default;
};

// The font of a format: an optional MTextFont whose one copy is shared by the
// format levels and runs that copy the format, so a long font code costs its
// memory once however many groups and runs follow it.
class MTextFontRef {
 public:
  MTextFontRef() = default;
  // Made from a font implicitly, as an optional is.
  MTextFontRef(MTextFont font) : font_(std::make_shared<const MTextFont>(std::move(font))) {}
  explicit operator bool() const { return font_ != nullptr; }
  bool has_value() const { return font_ != nullptr; }
  const MTextFont& operator*() const { return *font_; }
  const MTextFont* operator->() const { return font_.get(); }
  void reset() { font_.reset(); }
  friend bool operator==(const MTextFontRef& a, const MTextFontRef& b) {
    return a.font_ == b.font_ || (a.font_ != nullptr && b.font_ != nullptr && *a.font_ == *b.font_);
  }

 private:
  std::shared_ptr<const MTextFont> font_;
};

struct MTextColor {
  enum class Kind : std::uint8_t { Index, TrueColor, ByLayer, ByBlock };
  Kind kind = Kind::ByLayer;
  std::uint32_t value = 0;  // the index, or 0x00RRGGBB
  friend bool operator==(const MTextColor&, const MTextColor&) = default;
};

struct MTextHeight {
  enum class Kind : std::uint8_t { Unset, Factor, Absolute };
  Kind kind = Kind::Unset;
  double value = 0.0;
  friend bool operator==(const MTextHeight&, const MTextHeight&) = default;
};

struct MTextFormatState {
  static constexpr std::uint8_t kUnderline = 1;
  static constexpr std::uint8_t kStrikeThrough = 2;
  static constexpr std::uint8_t kOverline = 4;

  std::optional<double> tracking;
  std::optional<double> width_factor;
  std::optional<double> oblique_angle;  // degrees
  MTextHeight height;
  MTextFontRef font;
  std::optional<MTextColor> color;
  std::optional<MTextColor> second_color;
  std::optional<std::array<std::uint8_t, 3>> true_color;
  std::optional<std::uint8_t> alignment;
  std::uint8_t flags = 0;

  friend bool operator==(const MTextFormatState&, const MTextFormatState&) = default;
};

struct MTextFraction {
  std::string numerator;
  std::string denominator;
  std::uint8_t kind = 0;  // 0 "/", 1 "#", 2 "^"
  friend bool operator==(const MTextFraction&, const MTextFraction&) = default;
};

struct MTextRun {
  MTextFormatState format;
  std::string text;
  std::optional<MTextFraction> fraction;
  friend bool operator==(const MTextRun&, const MTextRun&) = default;
};

struct MTextTabStop {
  enum class Kind : std::uint8_t { Left, Center, Right, Decimal, DecimalWithSeparator };
  Kind kind = Kind::Left;
  double position = 0.0;
  char32_t separator = 0;
  friend bool operator==(const MTextTabStop&, const MTextTabStop&) = default;
};

struct MTextLineSpacing {
  enum class Kind : std::uint8_t { Reset, Exact, Multiple };  // "s*", "se", "sm"
  Kind kind = Kind::Reset;
  double value = 0.0;
  friend bool operator==(const MTextLineSpacing&, const MTextLineSpacing&) = default;
};

struct MTextParagraph {
  std::optional<double> first_line_indent;
  std::optional<double> left_indent;
  std::optional<double> right_indent;
  std::optional<double> space_before;
  std::optional<double> space_after;
  std::optional<MTextLineSpacing> line_spacing;
  std::vector<MTextTabStop> tab_stops;
  std::optional<std::uint8_t> alignment;
  std::vector<MTextRun> runs;
  bool starts_column = false;
  friend bool operator==(const MTextParagraph&, const MTextParagraph&) = default;
};

struct MTextParser {
  MTextParagraph current;
  std::u32string chars;
  std::vector<MTextFormatState> stack;
  std::string pending;
  std::vector<MTextParagraph> paragraphs;
  std::size_t position = 0;
};

void parse_mtext_format(MTextParser& parser, bool merge_runs);
void push_or_merge_run(MTextParser& parser, MTextRun run);
// The paragraphs of an MTEXT's contents, in text order (none for an empty text).
std::vector<MTextParagraph> mtext_runs_for_explode(std::string_view text, bool merge_runs);
// The paragraphs' run texts joined with line feeds; a stacked fraction's run
// has no text and adds nothing.
std::string mtext_paragraphs_text(const std::vector<MTextParagraph>& paragraphs);
// As mtext_paragraphs_text, with each stacked fraction spelt out as "a/b"
// (kinds 0 and 1) or "a b" (kind 2): the plain text that the explode lays out.
std::string join_paragraph_texts(const std::vector<MTextParagraph>& paragraphs);

}  // namespace kestrand
