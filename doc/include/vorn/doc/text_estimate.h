// Font-free text sizes: the single-line text box estimate, the fixed-ratio
// text measurer, and the MTEXT services (blank test, escaping, the MTEXT form
// of attributes and the MTEXT box estimate).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vorn/doc/payloads.h"
#include "vorn/geom/extents.h"

namespace vorn::doc {

// Measures the width of a text at a height (supplied by the caller).
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual double width(std::string_view text, double height) const = 0;
};

// Every character is 0.9 text heights wide, whatever the font.
class FixedRatioMeasurer final : public TextMeasurer {
 public:
  double width(std::string_view text, double height) const override;
};

// The number of Unicode scalar values of UTF-8 text (bytes that are not
// continuation bytes).
std::size_t character_count(std::string_view text);

// The box of one line of text: characters 0.9 heights wide times the width
// factor, one height tall, placed by the alignments and turned by the rotation.
geom::Extents text_box_estimate(const Text& text, std::size_t character_count);

// True when the text shows nothing: empty, or only white space once every
// "\~" counts as a space.
bool is_blank_text(std::string_view text);

// Plain text as MTEXT content: line feeds become "\P", carriage returns are
// dropped, backslash and braces are escaped.
std::string escape_as_mtext(std::string_view text);

// The MTEXT form of an attribute: its stored form, with the content rebuilt
// from the attribute's text when the text changed since the form was made.
std::optional<MTextData> attribute_mtext(const AttributeRecord& attribute);

// The estimated box of an MTEXT in drawing coordinates.
geom::Extents estimate_mtext_box(const MTextData& mtext);

}  // namespace vorn::doc
