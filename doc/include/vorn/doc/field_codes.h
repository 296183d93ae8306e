// Field codes in drawing texts ("%<\AcVar Date \f "M/d/yyyy">%"): finding
// them, parsing each one, and replacing it by a stored value, by the value of
// a named variable, or (failing both) leaving its own code text. Expressions
// are never evaluated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/doc/handle.h"

namespace vorn::doc {

struct Drawing;

enum class FieldKind : std::uint8_t { AcVar = 0, AcExpr = 1, AcDiesel = 2, Other = 3 };

struct FieldCode {
  std::string name;                   // AcVar: the variable name as written
  std::string body;                   // AcVar: text after the name; AcExpr/AcDiesel: the expression
  std::vector<std::string> switches;  // switch tokens other than the format (kept, unused)
  std::string source;                 // the whole field text, "%<" to ">%"
  std::optional<std::string> format;  // the text of the last \f switch
  FieldKind kind = FieldKind::Other;

  friend bool operator==(const FieldCode&, const FieldCode&) = default;
};

// One field of a text: byte offsets of its "%" and just past its ">%".
struct FieldSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  FieldCode code;

  friend bool operator==(const FieldSpan&, const FieldSpan&) = default;
};

// A date and time of day without time zone.
struct FieldDateTime {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1..12
  std::uint32_t day = 1;    // 1..31
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  std::uint32_t nanosecond = 0;

  // The current system time in UTC.
  static FieldDateTime now_utc();

  friend bool operator==(const FieldDateTime&, const FieldDateTime&) = default;
};

struct FieldContext {
  std::optional<std::string> file_path;
  std::optional<std::string> document_name;
  std::optional<std::string> sheet_number;
  std::optional<std::string> sheet_title;
  std::optional<std::uint32_t> page_number;
  std::optional<std::uint32_t> page_count;
  FieldDateTime now;
  std::optional<FieldDateTime> save_time;
};

struct FieldValue {
  enum class Kind : std::uint8_t { Value, Failure, NotNamed };
  Kind kind = Kind::NotNamed;
  std::string text;  // the value, or the failure sentence

  static FieldValue value(std::string text) { return {Kind::Value, std::move(text)}; }
  static FieldValue failure(std::string reason) { return {Kind::Failure, std::move(reason)}; }
  static FieldValue not_named() { return {Kind::NotNamed, {}}; }

  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

// The display form of a text: the input itself when no field changed, else a
// new string.
class FieldText {
 public:
  explicit FieldText(std::string_view unchanged) : m_input(unchanged) {}
  explicit FieldText(std::string changed) : m_input(), m_owned(std::move(changed)), m_changed(true) {}

  bool changed() const { return m_changed; }
  std::string_view view() const { return m_changed ? std::string_view(m_owned) : m_input; }
  std::string str() const { return std::string(view()); }

 private:
  std::string_view m_input;
  std::string m_owned;
  bool m_changed = false;
};

// The outermost fields of a text, in order. Unclosed "%<" markers are plain
// text. Runs in time linear in the text length.
std::vector<FieldSpan> scan_field_brackets(std::string_view text);
FieldCode classify_field_code(std::string_view span_text);
struct FieldFormat {
  std::vector<std::string> switches;
  std::optional<std::string> format;
};
FieldFormat parse_field_format(std::string_view text);

// Every entry absent except `now`: the drawing's date text when it reads as a
// date, else the current UTC time.
FieldContext build_field_context(const Drawing& drawing);
// A present, non-empty stored text; else the named variable's value; else the
// field's own source text.
std::string evaluate_field(const FieldCode& code, const std::optional<std::string>& stored,
                           const FieldContext& context);
FieldValue evaluate_named_field(const FieldCode& code, const FieldContext& context);
// Replaces the fields of a text by their values. With `escape_for_mtext`, a
// field shown as its own code gets "\", "{" and "}" escaped (its span then
// changes too).
FieldText evaluate_text_fields(const Drawing& drawing, std::optional<Handle> owner, std::string_view text,
                               bool escape_for_mtext);

std::string format_windows_date(const FieldDateTime& date_time, std::string_view pattern);
std::string format_file_name(std::string_view path, const std::optional<std::string>& format);

// Reads "%Y-%m-%d", "%Y-%m-%dT%H:%M:%S" or "%Y-%m-%d %H:%M:%S" (after trimming).
std::optional<FieldDateTime> parse_field_date(std::string_view text);

}  // namespace vorn::doc
