// Field codes: bracket scanning (linear, also with many unclosed markers),
// field parsing, named variables, date and file-name formats.
#include "vorn/doc/field_codes.h"

#include <chrono>
#include <limits>

#include "style_text_p.h"
#include "vorn/doc/drawing.h"

namespace vorn::doc {

namespace st = style_text;

namespace {

// Marks "no closing pair". Positions are stored in 32 bits, so scan_field_brackets returns no
// spans for texts long enough to reach this value.
constexpr std::uint32_t kNoClose = std::numeric_limits<std::uint32_t>::max();

bool at_pair(std::string_view text, std::size_t i, char a, char b) {
  return i + 1 < text.size() && text[i] == a && text[i + 1] == b;
}

// The position of the first Unicode white-space character at or after `from`
// (text.size() when none), and its length.
std::size_t find_space(std::string_view text, std::size_t from, std::size_t* length) {
  std::size_t i = from;
  while (i < text.size()) {
    std::size_t n = 1;
    char32_t c = utf8_decode_lossy_at(text, i, n);
    if (is_unicode_space(c)) {
      *length = n;
      return i;
    }
    i += n;
  }
  *length = 0;
  return text.size();
}

// Splits off the first white-space-separated word: returns it and leaves the
// text after it (untrimmed) in `rest`.
std::string_view first_word(std::string_view text, std::string_view* rest) {
  text = trim_unicode_space_start(text);
  std::size_t length = 0;
  // Without white space the whole text is the word and `rest` becomes empty.
  std::size_t at = find_space(text, 0, &length);
  *rest = text.substr(at);
  return text.substr(0, at);
}

}  // namespace

// Returns the outermost closed fields in text order, without overlap; nested ones stay inside the
// text of the outer span. An unclosed "%<" is plain text, but a complete field after it is still
// found: "%<a %<b>%" gives one span, for "%<b>%".
std::vector<FieldSpan> scan_field_brackets(std::string_view text) {
  std::vector<FieldSpan> spans;
  const std::size_t n = text.size();
  const std::size_t first_marker = text.find("%<");
  if (n < 4 || first_marker == std::string_view::npos || n >= kNoClose) return spans;
  // close[p - base]: the position just past the ">%" that brings the depth
  // from 1 to 0 when the token scan starts at p with depth 1, or kNoClose.
  // Token scans that meet at one position go on identically, so each position
  // is solved once, from the end backwards: this keeps texts full of unclosed
  // "%<" linear instead of rescanning the rest of the text for every marker.
  // Positions before the first marker are never asked for.
  const std::size_t base = first_marker;
  // One extra entry stands for the end of the text, so a step or a closing pair that lands exactly
  // on n can be looked up and yields kNoClose.
  std::vector<std::uint32_t> close(n + 1 - base, kNoClose);
  auto close_at = [&](std::size_t p) -> std::uint32_t { return close[p - base]; };
  // Each entry depends on entries further right, so the loop must run from the end towards the
  // start.
  for (std::size_t p = n; p-- > base;) {
    if (p + 1 >= n) continue;  // no room for a closing pair
    std::uint32_t result = kNoClose;
    if (at_pair(text, p, '%', '<')) {
      // Skips the nested field first, then goes on from its end at the outer depth. In
      // "%<a%<b>%c>%" the scan from 'b' closes at 8, and the scan from 8 closes at 11, so the
      // outer field spans 0 to 11.
      std::uint32_t inner = close_at(p + 2);
      result = inner == kNoClose ? kNoClose : close_at(inner);
    } else if (at_pair(text, p, '>', '%')) {
      result = static_cast<std::uint32_t>(p + 2);
    } else {
      std::size_t next = p + utf8_step(text, p);
      result = next <= n ? close_at(next) : kNoClose;
    }
    close[p - base] = result;
  }
  std::size_t i = base;
  while (i + 1 < n) {
    if (at_pair(text, i, '%', '<') && i + 3 < n && close_at(i + 2) != kNoClose) {
      std::size_t end = close_at(i + 2);
      spans.push_back(FieldSpan{i, end, classify_field_code(text.substr(i, end - i))});
      // Jumping to the end of the span keeps nested markers from being reported as separate
      // fields.
      i = end;
      continue;
    }
    i += utf8_step(text, i);
  }
  return spans;
}

// Splits the text into switches and one format. Each quoted \f format overwrites the one before,
// so the last wins. If the quote is missing or never closed, the \f is treated like any other
// token and lands in the switches.
FieldFormat parse_field_format(std::string_view text) {
  FieldFormat result;
  std::string_view rest = trim_unicode_space_start(text);
  while (!rest.empty()) {
    // A \f switch followed, after optional white space, by a quoted format. With
    // no white space ("\f\"...\"") it is still the format, as the expression cut
    // of AcExpr fields hands it over that way.
    if (rest.size() >= 2 && rest[0] == '\\' && (rest[1] == 'f' || rest[1] == 'F')) {
      std::string_view after = trim_unicode_space_start(rest.substr(2));
      if (!after.empty() && after[0] == '"') {
        std::size_t closing = after.find('"', 1);
        if (closing != std::string_view::npos) {
          std::string_view raw = after.substr(1, closing - 1);
          std::string format;
          format.reserve(raw.size());
          for (std::size_t k = 0; k < raw.size(); ++k) {
            // A doubled backslash becomes one, while a single backslash before another character
            // is kept, so format_windows_date later sees its escapes.
            if (raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == '\\') ++k;
            format += raw[k];
          }
          result.format = std::move(format);
          rest = trim_unicode_space_start(after.substr(closing + 1));
          continue;
        }
      }
    }
    // Any other token ends at white space outside double quotes.
    bool quoted = false;
    std::size_t i = 0;
    // Quotes stay in the token; they just stop white space from ending it, and an unclosed quote
    // takes the rest of the text. Since rest starts with a non-space character, each token has at
    // least one character and the outer loop advances.
    while (i < rest.size()) {
      std::size_t length = 1;
      char32_t c = utf8_decode_lossy_at(rest, i, length);
      if (c == '"') quoted = !quoted;
      if (!quoted && is_unicode_space(c)) break;
      i += length;
    }
    result.switches.emplace_back(rest.substr(0, i));
    rest = trim_unicode_space_start(rest.substr(i));
  }
  return result;
}

// Accepts the text with or without its "%<" and ">%" markers. For \AcVar Date \f "M/d/yyyy" the
// kind is AcVar, the name Date, the body the text from \f on, and the format M/d/yyyy.
FieldCode classify_field_code(std::string_view span_text) {
  FieldCode code;
  // source keeps the full text with markers. evaluate_field falls back to it, and
  // evaluate_text_fields uses it as part of the key for stored values.
  code.source = std::string(span_text);
  std::string_view inner = span_text;
  if (inner.size() >= 4 && inner.substr(0, 2) == "%<" && inner.substr(inner.size() - 2) == ">%") {
    inner = inner.substr(2, inner.size() - 4);
  }
  inner = trim_unicode_space(inner);
  if (!inner.empty() && inner[0] == '\\') inner = trim_unicode_space(inner.substr(1));
  std::string_view rest;
  std::string word = ascii_lowercase(first_word(inner, &rest));
  if (word == "acvar") {
    code.kind = FieldKind::AcVar;
    std::string_view after_name;
    code.name = std::string(first_word(rest, &after_name));
    std::string_view body = trim_unicode_space(after_name);
    code.body = std::string(body);
    FieldFormat format = parse_field_format(body);
    code.switches = std::move(format.switches);
    code.format = std::move(format.format);
  } else if (word == "acexpr" || word == "acdiesel") {
    code.kind = word == "acexpr" ? FieldKind::AcExpr : FieldKind::AcDiesel;
    std::string_view expression = trim_unicode_space(rest);
    std::size_t cut = expression.size();
    bool quoted = false;
    // Looks for the point where the expression ends and its format begins: the first \f outside
    // quotes that is followed by a quoted text. A \f inside a quoted string, or one without a
    // quote after it, remains part of the expression.
    for (std::size_t i = 0; i < expression.size(); ++i) {
      char c = expression[i];
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && c == '\\' && i + 1 < expression.size() &&
          (expression[i + 1] == 'f' || expression[i + 1] == 'F')) {
        std::string_view after = trim_unicode_space_start(expression.substr(i + 2));
        if (!after.empty() && after[0] == '"') {
          cut = i;
          break;
        }
      }
    }
    code.body = std::string(trim_unicode_space(expression.substr(0, cut)));
    if (cut < expression.size()) {
      // The cut text still starts with \f, which parse_field_format needs to recognize the format.
      FieldFormat format = parse_field_format(expression.substr(cut));
      code.switches = std::move(format.switches);
      code.format = std::move(format.format);
    }
  } else {
    code.kind = FieldKind::Other;
  }
  return code;
}

// ---------------------------------------------------------------------------
// Dates

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(std::int64_t days, std::int32_t* year, std::uint32_t* month, std::uint32_t* day) {
  // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last, so the
  // month lengths follow one formula. For days = 0: era 4, day of era 135080, year of era 369, day
  // of year 306, month index 10, which gives 1 January, and the year goes from 1969 to 1970.
  days += 719468;
  // Integer division truncates towards zero, so negative days are shifted first to round down. An
  // era is 400 years, or 146097 days.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::uint64_t doe = static_cast<std::uint64_t>(days - era * 146097);
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<std::int32_t>(y + (*month <= 2 ? 1 : 0));
}

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; parse_field_date checks it before calling.
std::uint32_t days_in_month(std::int64_t year, std::uint32_t month) {
  static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Reads 1 to `max_digits` ASCII digits at `pos` (advanced past them).
std::optional<std::uint32_t> read_digits(std::string_view text, std::size_t& pos, std::size_t max_digits) {
  std::size_t start = pos;
  std::uint64_t value = 0;
  while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool expect_char(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

FieldDateTime FieldDateTime::now_utc() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::int64_t ns = duration_cast<nanoseconds>(now.time_since_epoch()).count();
  std::int64_t seconds = ns / 1'000'000'000;
  std::int64_t nanos = ns % 1'000'000'000;
  // The remainder of a time before 1970 is negative, so one second is borrowed: -1 ns becomes
  // second -1 with 999999999 ns.
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --seconds;
  }
  std::int64_t days = seconds / 86400;
  std::int64_t rem = seconds % 86400;
  // The same borrowing for days: second -1 becomes day -1 at 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  FieldDateTime out;
  civil_from_days(days, &out.year, &out.month, &out.day);
  out.hour = static_cast<std::uint32_t>(rem / 3600);
  out.minute = static_cast<std::uint32_t>(rem % 3600 / 60);
  out.second = static_cast<std::uint32_t>(rem % 60);
  out.nanosecond = static_cast<std::uint32_t>(nanos);
  return out;
}

// Reads a date, optionally followed by 'T' or a space and a full time with seconds. Leading zeros
// are optional, so "2024-2-9 7:05:00" is valid. Anything else, such as a fraction or a zone after
// the seconds, rejects the whole text, never just a part of it.
std::optional<FieldDateTime> parse_field_date(std::string_view text) {
  text = trim_unicode_space(text);
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::optional<std::uint32_t> year = read_digits(text, pos, 6);
  if (!year || !expect_char(text, pos, '-')) return std::nullopt;
  std::optional<std::uint32_t> month = read_digits(text, pos, 2);
  if (!month || !expect_char(text, pos, '-')) return std::nullopt;
  std::optional<std::uint32_t> day = read_digits(text, pos, 2);
  if (!day) return std::nullopt;
  FieldDateTime out;
  out.year = negative ? -static_cast<std::int32_t>(*year) : static_cast<std::int32_t>(*year);
  // The month is tested before days_in_month uses it as an index, so the order of these conditions
  // matters. The year is already signed here, which the leap-year test needs.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(out.year, *month)) return std::nullopt;
  out.month = *month;
  out.day = *day;
  if (pos == text.size()) return out;
  if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
  ++pos;
  std::optional<std::uint32_t> hour = read_digits(text, pos, 2);
  if (!hour || !expect_char(text, pos, ':')) return std::nullopt;
  std::optional<std::uint32_t> minute = read_digits(text, pos, 2);
  if (!minute || !expect_char(text, pos, ':')) return std::nullopt;
  std::optional<std::uint32_t> second = read_digits(text, pos, 2);
  if (!second || pos != text.size()) return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  out.hour = *hour;
  out.minute = *minute;
  out.second = *second;
  return out;
}

namespace {

// width is a minimum: longer numbers are written in full, never cut.
void append_padded(std::string& out, std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The length of the letter run picks the form: one letter gives the plain number, two or more the
// padded one, with special cases for months, years, the day half and fractions.
void append_run(std::string& out, char letter, std::size_t n, const FieldDateTime& t) {
  switch (letter) {
    case 'd':
      append_padded(out, t.day, n == 1 ? 1 : 2);
      return;
    case 'M': {
      if (n <= 2) {
        append_padded(out, t.month, n);
        return;
      }
      std::string_view name = t.month >= 1 && t.month <= 12 ? kMonthNames[t.month - 1] : "";
      // Three letters give the short name ("Mar"), four or more the full one. A month outside 1 to
      // 12 prints nothing.
      out += n == 3 ? name.substr(0, 3) : name;
      return;
    }
    case 'y':
      if (n <= 2) {
        // The second modulo makes the result non-negative for years before 0: -1 gives 99, while
        // 2024 gives 24.
        append_padded(out, static_cast<std::uint64_t>(((t.year % 100) + 100) % 100), 2);
      } else {
        // The sign is written before the padding, so -5 becomes -0005. Widening before the
        // negation matters because the smallest 32-bit value has no positive counterpart.
        if (t.year < 0) out += '-';
        append_padded(
            out, static_cast<std::uint64_t>(t.year < 0 ? -static_cast<std::int64_t>(t.year) : t.year), 4);
      }
      return;
    case 'H':
      append_padded(out, t.hour, n == 1 ? 1 : 2);
      return;
    case 'h': {
      std::uint32_t hour = t.hour % 12;
      // The 12-hour clock has no 0: hours 0 and 12 both show 12, and 13 shows 1.
      append_padded(out, hour == 0 ? 12 : hour, n == 1 ? 1 : 2);
      return;
    }
    case 'm':
      append_padded(out, t.minute, n == 1 ? 1 : 2);
      return;
    case 's':
      append_padded(out, t.second, n == 1 ? 1 : 2);
      return;
    case 't': {
      bool pm = t.hour >= 12;
      out += n == 1 ? (pm ? "P" : "A") : (pm ? "PM" : "AM");
      return;
    }
    // The run length pads the milliseconds but does not change the unit: 7 ms is "7" for f and
    // "007" for fff.
    case 'f':
      // Runs longer than the widest supported zero fill show the plain milliseconds.
      append_padded(out, t.nanosecond / 1'000'000, n <= 65535 ? n : 1);
      return;
    default:
      return;
  }
}

// Must list the same letters as the cases of append_run. A letter listed only here would vanish
// from the output, and one handled only there would be printed as it stands.
bool is_pattern_letter(char c) {
  switch (c) {
    case 'd':
    case 'M':
    case 'y':
    case 'H':
    case 'h':
    case 'm':
    case 's':
    case 't':
    case 'f':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Copies the pattern, replacing each run of one pattern letter by a part of the date. Quoted text
// and characters after a backslash are taken literally. For 5 March 2024 at 14:07, "M/d/yyyy h:mm
// tt" gives "3/5/2024 2:07 PM".
std::string format_windows_date(const FieldDateTime& date_time, std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 16);
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '"') {
      std::size_t closing = pattern.find('"', i + 1);
      // Without a closing quote the rest of the pattern is literal.
      if (closing == std::string_view::npos) {
        out.append(pattern.substr(i + 1));
        break;
      }
      out.append(pattern.substr(i + 1, closing - i - 1));
      i = closing + 1;
      continue;
    }
    if (c == '\\') {
      // A backslash at the very end has nothing to escape and is dropped.
      if (i + 1 >= pattern.size()) break;
      // Copies the whole UTF-8 character, so an escaped multi-byte character is not split.
      std::size_t length = utf8_step(pattern, i + 1);
      out.append(pattern.substr(i + 1, length));
      i += 1 + length;
      continue;
    }
    if (is_pattern_letter(c)) {
      std::size_t run = 1;
      while (i + run < pattern.size() && pattern[i + run] == c) ++run;
      append_run(out, c, run, date_time);
      i += run;
      continue;
    }
    std::size_t length = utf8_step(pattern, i);
    out.append(pattern.substr(i, length));
    i += length;
  }
  return out;
}

// Fills %fn codes with parts of the path. For C:\jobs\plan.dwg, 0 gives the full path, 2 "plan", 3
// "dwg", 4 "C:\jobs", and any other code "plan.dwg". A missing or blank format also gives the file
// name.
std::string format_file_name(std::string_view path, const std::optional<std::string>& format) {
  // Backslashes separate too: paths written on Windows travel inside drawings.
  auto is_separator = [](char c) { return c == '/' || c == '\\'; };
  // Trailing separators end no component: the last component of "/a/b/" is "b".
  std::size_t end = path.size();
  while (end > 0 && is_separator(path[end - 1])) --end;
  const std::string_view body = path.substr(0, end);
  const std::size_t slash = body.find_last_of("/\\");
  std::string_view file_name = slash == std::string_view::npos ? body : body.substr(slash + 1);
  std::string_view folder;
  if (file_name.empty()) {
    file_name = path;  // no component at all ("/" or an empty path)
  } else if (slash != std::string_view::npos) {
    std::size_t folder_end = slash;
    while (folder_end > 0 && is_separator(body[folder_end - 1])) --folder_end;
    // The path without its last component: the root of "/plan.dwg" is "/".
    folder = folder_end == 0 ? body.substr(0, 1) : body.substr(0, folder_end);
  }
  std::string_view stem = file_name;
  std::string_view extension;
  if (file_name != "..") {
    std::size_t dot = file_name.rfind('.');
    // A dot in first place starts a hidden file name, not an extension, so ".profile" is all stem.
    if (dot != std::string_view::npos && dot != 0) {
      stem = file_name.substr(0, dot);
      extension = file_name.substr(dot + 1);
    }
  }
  if (!format) return std::string(file_name);
  std::string_view trimmed = trim_unicode_space(*format);
  if (trimmed.empty()) return std::string(file_name);
  std::string out;
  out.reserve(trimmed.size() + path.size());
  std::size_t i = 0;
  while (i < trimmed.size()) {
    if (trimmed[i] == '%' && i + 2 < trimmed.size() &&
        equals_ignoring_ascii_case(trimmed.substr(i + 1, 2), "fn")) {
      std::size_t code_at = i + 3;
      // A %fn at the very end has no code; the zero character then selects the default case, the
      // file name.
      char code = code_at < trimmed.size() ? trimmed[code_at] : '\0';
      switch (code) {
        case '0':
          out.append(path);
          break;
        case '2':
          out.append(stem);
          break;
        case '3':
          out.append(extension);
          break;
        case '4':
          out.append(folder);
          break;
        default:
          out.append(file_name);
          break;
      }
      // The character after %fn is consumed whichever case applied, and as a whole UTF-8 character
      // so that no stray bytes remain.
      i = code_at < trimmed.size() ? code_at + utf8_step(trimmed, code_at) : trimmed.size();
      continue;
    }
    out += trimmed[i];
    ++i;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Evaluation

FieldContext build_field_context(const Drawing& drawing) {
  FieldContext context;
  std::optional<FieldDateTime> stored;
  if (drawing.date_text) stored = parse_field_date(*drawing.date_text);
  // A readable date stored in the drawing wins over the clock, which makes the evaluated text
  // repeatable. A missing or unreadable one falls back to the current UTC time.
  context.now = stored ? *stored : FieldDateTime::now_utc();
  return context;
}

// Has three outcomes: a value, a failure with a reason for a known name whose data is absent, and
// not_named for other kinds or unknown names. Names are compared in lower case.
FieldValue evaluate_named_field(const FieldCode& code, const FieldContext& context) {
  if (code.kind != FieldKind::AcVar || code.name.empty()) return FieldValue::not_named();
  const std::string name = ascii_lowercase(code.name);
  auto text_or = [](const std::optional<std::string>& value, const char* reason) {
    return value ? FieldValue::value(*value) : FieldValue::failure(reason);
  };
  auto number_or = [](const std::optional<std::uint32_t>& value, const char* reason) {
    return value ? FieldValue::value(std::to_string(*value)) : FieldValue::failure(reason);
  };
  if (name == "date")
    return FieldValue::value(format_windows_date(context.now, code.format.value_or("M/d/yyyy")));
  if (name == "savedate") {
    // Without a save time the current time is used, so this field yields a value even for a
    // context that has none.
    return FieldValue::value(format_windows_date(context.save_time.value_or(context.now),
                                                 code.format.value_or("M/d/yyyy h:mm:ss tt")));
  }
  if (name == "filename") {
    if (!context.file_path) return FieldValue::failure("the drawing has no file name");
    return FieldValue::value(format_file_name(*context.file_path, code.format));
  }
  if (name == "docname") return text_or(context.document_name, "the drawing has no name");
  if (name == "pages") return number_or(context.page_count, "the drawing has no pages");
  if (name == "pagenumber") return number_or(context.page_number, "the object is not on a page");
  if (name == "sheetnumber") return text_or(context.sheet_number, "no sheet set is loaded");
  if (name == "sheettitle") return text_or(context.sheet_title, "no sheet set is loaded");
  return FieldValue::not_named();
}

// Tries the stored value, then the computed one, then the field code itself. An empty stored value
// counts as absent, and a failure reason never reaches the text.
std::string evaluate_field(const FieldCode& code, const std::optional<std::string>& stored,
                           const FieldContext& context) {
  if (stored && !stored->empty()) return *stored;
  FieldValue value = evaluate_named_field(code, context);
  if (value.kind == FieldValue::Kind::Value) return std::move(value.text);
  return code.source;
}

FieldText evaluate_text_fields(const Drawing& drawing, std::optional<Handle> owner, std::string_view text,
                               bool escape_for_mtext) {
  std::vector<FieldSpan> spans = scan_field_brackets(text);
  // Returning early avoids building the context, which may have to read the clock.
  if (spans.empty()) return FieldText(text);
  const FieldContext context = build_field_context(drawing);
  std::string out;
  out.reserve(text.size());
  bool changed = false;
  std::size_t copied = 0;
  for (const FieldSpan& span : spans) {
    std::optional<std::string> stored;
    if (owner) {
      // The key is the owner plus the exact source text, so two identical codes in one owner share
      // one stored value. Without an owner no stored values are looked up.
      auto it = drawing.field_values.find(std::make_pair(*owner, span.code.source));
      if (it != drawing.field_values.end()) stored = it->second;
    }
    std::string value = evaluate_field(span.code, stored, context);
    // An unresolved field shows its own code. In MText its backslashes and braces would act as
    // formatting, so they are escaped to appear as plain characters.
    if (escape_for_mtext && value == span.code.source) {
      std::string escaped;
      escaped.reserve(value.size() + 8);
      for (char c : value) {
        if (c == '\\' || c == '{' || c == '}') escaped += '\\';
        escaped += c;
      }
      value = std::move(escaped);
    }
    // The span is left out of the copying and `copied` does not move, so its text goes out
    // unchanged with the next piece or the tail.
    if (value == span.code.source) continue;
    out.append(text.substr(copied, span.start - copied));
    out.append(value);
    copied = span.end;
    changed = true;
  }
  if (!changed) return FieldText(text);
  out.append(text.substr(copied));
  return FieldText(std::move(out));
}

}  // namespace vorn::doc
