// Field codes: scanning, parsing, evaluation, date and file-name formats.
#include "vorn/doc/field_codes.h"

#include <gtest/gtest.h>

#include <chrono>

#include "vorn/doc/drawing.h"

namespace vorn::doc {
namespace {

// Follows a field code, the "%<...>%" marker inside drawing text, from raw text to replacement.
// scan_field_brackets yields byte spans, classify_field_code splits one source string into kind,
// name, body, format and switches, and evaluate_named_field turns that result into a value with
// the help of a FieldContext. evaluate_text_fields takes a whole text with its Drawing and an
// optional owner handle, and returns the text with the resolved fields replaced. The date and
// file-name formatters are also tested on their own. The shared time is an afternoon with
// single-digit month, day, minute and second, so padding and the 12-hour clock both show in the
// results.
const FieldDateTime kMarch5{2026, 3, 5, 14, 7, 9, 45'000'000};

TEST(FieldCodes, ScanFindsOutermostFields) {
  EXPECT_TRUE(scan_field_brackets("no fields here").empty());
  auto spans = scan_field_brackets("a %<x>% b %<>% c");
  ASSERT_EQ(spans.size(), 2u);
  // Spans are half-open byte ranges: in "a %<x>% b" the marker opens at byte 2, its last '%' is
  // byte 6, so end is 7.
  EXPECT_EQ(spans[0].start, 2u);
  EXPECT_EQ(spans[0].end, 7u);
  EXPECT_EQ(spans[1].code.source, "%<>%");
  // The shortest field stands on its own too.
  ASSERT_EQ(scan_field_brackets("%<>%").size(), 1u);
  EXPECT_EQ(scan_field_brackets("%<>%")[0].end, 4u);

  auto nested = scan_field_brackets("%<outer %<inner>% tail>%");
  // The inner pair raises the depth to two and its ">%" lowers it to one, so just the last ">%"
  // ends the span. The inner field is part of the source and gets no span of its own.
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].code.source, "%<outer %<inner>% tail>%");

  // One ">%" cannot close two openers. The first "%<" stays open and counts as plain text, and the
  // field that starts after the eight bytes of "%< open " is still found.
  auto unclosed = scan_field_brackets("%< open %<\\AcVar Date>% end");
  ASSERT_EQ(unclosed.size(), 1u);
  EXPECT_EQ(unclosed[0].start, 8u);

  // The "%<" inside ">%<" is taken by the closing pair: "%<>%<>%" is one field and plain text.
  EXPECT_EQ(scan_field_brackets("%<>%<>%").size(), 1u);
  EXPECT_EQ(scan_field_brackets("%<%<>%").size(), 1u);
  EXPECT_EQ(scan_field_brackets("%<%<>%")[0].start, 2u);
}

// A forward search from every unclosed opener would visit the rest of the text each time, around
// 200000 * 200000 / 2 = 2e10 steps. The five-second limit is wide on purpose of catching that
// growth rather than small timing changes.
TEST(FieldCodes, ScanStaysLinearWithManyUnclosedMarkers) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "%<";
  text += "%<a>%";
  auto start = std::chrono::steady_clock::now();
  auto spans = scan_field_brackets(text);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].code.source, "%<a>%");
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 5);
}

// The scan as a direct loop: every "%<" searches forward for its match.
std::vector<std::pair<std::size_t, std::size_t>> reference_scan(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // Length of a UTF-8 character from its lead byte. It holds just for well-formed text, where the
  // loops land on a lead byte after every step.
  auto char_length = [&](std::size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    return c < 0x80 ? 1u : (c >= 0xF0 ? 4u : (c >= 0xE0 ? 3u : 2u));
  };
  std::size_t n = text.size();
  std::size_t i = 0;
  while (i + 1 < n) {
    // Four bytes are the shortest field, "%<>%", so an opener with fewer than two bytes after it
    // cannot match.
    if (text[i] == '%' && text[i + 1] == '<' && i + 3 < n) {
      int depth = 1;
      std::size_t j = i + 2;
      // Zero can stand for "no match" because a real end is at least 4.
      std::size_t end = 0;
      while (j + 1 < n) {
        if (text[j] == '%' && text[j + 1] == '<') {
          ++depth;
          j += 2;
        } else if (text[j] == '>' && text[j + 1] == '%') {
          --depth;
          // Both bytes of the closing pair are consumed, so its '%' cannot also begin a new "%<".
          j += 2;
          if (depth == 0) {
            end = j;
            break;
          }
        } else {
          j += char_length(j);
        }
      }
      if (end != 0) {
        spans.emplace_back(i, end);
        // Resuming after the end keeps nested fields out of the result and the spans free of
        // overlap.
        i = end;
        continue;
      }
    }
    // An opener without a match advances by one character, not to the end of the text, so a later
    // field inside it gets its own search. With "%<%<>%" the search from 0 ends at depth one, and
    // the one from 2 succeeds.
    i += char_length(i);
  }
  return spans;
}

TEST(FieldCodes, ScanMatchesDirectSearchOnRandomTexts) {
  // Half markers next to whole ones let pairs form across piece borders, such as "%" followed by
  // "<". The two-byte letter checks that offsets count bytes, not characters.
  const char* pieces[] = {"%", "<", ">", "a", " ", "\xC3\xA9", "%<", ">%"};
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::uint32_t state = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int length = static_cast<int>(state % 24);
    for (int k = 0; k < length; ++k) {
      // Unsigned arithmetic wraps modulo 2^32, which is well defined. The piece is picked from the
      // upper bits because the low bits of such a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      text += pieces[(state >> 16) % 8];
    }
    // This extra step is needed when length is 0: the inner loop then leaves state alone, and
    // without a change here every later round would be empty too.
    state = state * 1664525u + 1013904223u;
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const FieldSpan& span : scan_field_brackets(text)) found.emplace_back(span.start, span.end);
    ASSERT_EQ(found, reference_scan(text)) << text;
  }
}

TEST(FieldCodes, Classify) {
  FieldCode date = classify_field_code("%<\\AcVar Date \\f \"yyyy-MM-dd\">%");
  EXPECT_EQ(date.kind, FieldKind::AcVar);
  EXPECT_EQ(date.name, "Date");
  // For a variable the body is everything after the name, switches included, while format holds
  // the unquoted argument of \f.
  EXPECT_EQ(date.body, "\\f \"yyyy-MM-dd\"");
  EXPECT_EQ(date.format, "yyyy-MM-dd");
  EXPECT_TRUE(date.switches.empty());

  FieldCode expr = classify_field_code("%<\\AcExpr (1+\"\\f\"+2) \\f \"%lu2\" \\x>%");
  EXPECT_EQ(expr.kind, FieldKind::AcExpr);
  // The "\f" inside quotes belongs to the expression; the first switch outside quotes ends it. A
  // \f that has its argument goes to format and is not listed among the switches, unlike \x.
  EXPECT_EQ(expr.body, "(1+\"\\f\"+2)");
  EXPECT_EQ(expr.format, "%lu2");
  EXPECT_EQ(expr.switches, std::vector<std::string>{"\\x"});

  // An upper-case switch ends the expression as well.
  FieldCode upper = classify_field_code("%<\\AcExpr 2*3 \\F \"%lu2\">%");
  EXPECT_EQ(upper.body, "2*3");
  EXPECT_EQ(upper.format, "%lu2");

  EXPECT_EQ(classify_field_code("%<\\AcDiesel $(getvar,x)>%").kind, FieldKind::AcDiesel);
  EXPECT_EQ(classify_field_code("%<\\AcDiesel $(getvar,x)>%").body, "$(getvar,x)");
  EXPECT_EQ(classify_field_code("%<\\AcObjProp Object>%").kind, FieldKind::Other);
  EXPECT_EQ(classify_field_code("%<>%").kind, FieldKind::Other);
}

TEST(FieldCodes, ParseFormat) {
  // The later format replaces the earlier one and \F counts as \f. The final \f has no quoted
  // argument, so it is kept as a plain switch and does not clear "last".
  FieldFormat f = parse_field_format(" \\f \"a\\\\b\" \\l \\F \"last\" \\f");
  EXPECT_EQ(f.format, "last");
  EXPECT_EQ(f.switches, (std::vector<std::string>{"\\l", "\\f"}));
  // Without a closing quote there is no format: the rest, opening quote and spaces included,
  // becomes one switch entry.
  FieldFormat unclosed = parse_field_format("\\f \"never closed");
  EXPECT_FALSE(unclosed.format.has_value());
  EXPECT_EQ(unclosed.switches, (std::vector<std::string>{"\\f", "\"never closed"}));
  EXPECT_EQ(parse_field_format("\\f \"a\\\\b\"").format, "a\\b");
  // A format written right after the switch, as an expression field hands it over.
  EXPECT_EQ(parse_field_format("\\f\"yyyy\"").format, "yyyy");
  EXPECT_EQ(classify_field_code("%<\\AcExpr (2*3) \\f\"%lu2\">%").format, "%lu2");
}

TEST(FieldCodes, WindowsDatePatterns) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Four d's still give the day number, not a weekday name. An unclosed quote makes the rest
  // literal, and a trailing backslash is dropped. The 45'000'000 ns are 45 ms, which "fff" pads to
  // "045" and "f" leaves as "45".
  const Case cases[] = {
      {"M/d/yyyy h:mm:ss tt", "3/5/2026 2:07:09 PM"},
      {"MMM", "Mar"},
      {"MMMM", "March"},
      {"dd.MM.yy", "05.03.26"},
      {"dddd", "05"},
      {"HH:mm", "14:07"},
      {"t", "P"},
      {"\\d", "d"},
      {"\\dd", "d5"},  // only the escaped letter is literal: the one after it is the day
      {"\"dd\" d", "dd 5"},
      {"\"open", "open"},
      {"fff", "045"},
      {"f", "45"},
      {"end\\", "en5"},
      {"x\\", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_windows_date(kMarch5, c.pattern), c.expected) << c.pattern;
  EXPECT_EQ(format_windows_date(FieldDateTime{2005, 1, 1, 0, 0, 0, 0}, "y"), "05");
  // Three letters y already give the whole year, padded to at least four digits.
  EXPECT_EQ(format_windows_date(FieldDateTime{2005, 1, 1, 0, 0, 0, 0}, "yyy"), "2005");
  EXPECT_EQ(format_windows_date(FieldDateTime{33, 1, 1, 0, 0, 0, 0}, "yyyy"), "0033");
  // Hour 0 is written as 12 on the 12-hour clock, and the switch from A to P comes exactly at
  // 12:00.
  EXPECT_EQ(format_windows_date(FieldDateTime{2005, 1, 1, 0, 0, 0, 0}, "h tt"), "12 AM");
  EXPECT_EQ(format_windows_date(FieldDateTime{2005, 1, 1, 12, 0, 0, 0}, "t"), "P");
  EXPECT_EQ(format_windows_date(FieldDateTime{2005, 1, 1, 11, 59, 59, 0}, "t"), "A");
}

TEST(FieldCodes, FileNameFormats) {
  const char* path = "/a/b/plan.dwg";
  struct Case {
    std::optional<std::string> format;
    const char* expected;
  };
  // A missing or blank format means the file name, and so does an unknown digit, which is consumed
  // with the code. Text around a code is kept.
  const Case cases[] = {{std::nullopt, "plan.dwg"}, {"  ", "plan.dwg"},      {"%fn0", "/a/b/plan.dwg"},
                        {"%fn2", "plan"},           {"%FN3", "dwg"},         {"%fn4", "/a/b"},
                        {"%fn7", "plan.dwg"},       {"x %fn", "x plan.dwg"}, {"plain", "plain"}};
  for (const Case& c : cases) EXPECT_EQ(format_file_name(path, c.format), c.expected);
  // A leading dot starts no extension, so the whole name is the stem.
  EXPECT_EQ(format_file_name(".hidden", std::string("%fn2")), ".hidden");
  EXPECT_EQ(format_file_name("..", std::string("%fn3")), "");
  EXPECT_EQ(format_file_name("/a/..", std::string("%fn2")), "..");
  // The folder is the path without its last component: the root stays "/";
  // trailing separators end no component.
  struct PathCase {
    const char* path;
    const char* format;
    const char* expected;
  };
  const PathCase paths[] = {
      {"/plan.dwg", "%fn4", "/"},  {"/plan.dwg", "%fn", "plan.dwg"}, {"plan.dwg", "%fn4", ""},
      {"/a/b/", "%fn", "b"},       {"/a/b/", "%fn4", "/a"},          {"/a/b/", "%fn0", "/a/b/"},
      {"/", "%fn", "/"},           {"/", "%fn4", ""},
  };
  for (const PathCase& c : paths)
    EXPECT_EQ(format_file_name(c.path, std::string(c.format)), c.expected) << c.path << " " << c.format;
}

TEST(FieldCodes, NamedVariables) {
  FieldContext context;
  context.now = kMarch5;
  // The lambda holds context by reference, so the changes made to it further down affect the later
  // calls.
  auto named = [&](const char* text) { return evaluate_named_field(classify_field_code(text), context); };
  EXPECT_EQ(named("%<\\AcVar Date>%"), FieldValue::value("3/5/2026"));
  // Without a save time SaveDate falls back to now, and its default format adds the time of day.
  EXPECT_EQ(named("%<\\AcVar SaveDate>%"), FieldValue::value("3/5/2026 2:07:09 PM"));
  EXPECT_EQ(named("%<\\AcVar Filename>%"), FieldValue::failure("the drawing has no file name"));
  EXPECT_EQ(named("%<\\AcVar docname>%"), FieldValue::failure("the drawing has no name"));
  EXPECT_EQ(named("%<\\AcVar pages>%"), FieldValue::failure("the drawing has no pages"));
  EXPECT_EQ(named("%<\\AcVar PageNumber>%"), FieldValue::failure("the object is not on a page"));
  EXPECT_EQ(named("%<\\AcVar SheetTitle>%"), FieldValue::failure("no sheet set is loaded"));
  // not_named marks an unknown variable or another field kind; failure is for a known variable
  // whose data is absent.
  EXPECT_EQ(named("%<\\AcVar Unknown>%"), FieldValue::not_named());
  EXPECT_EQ(named("%<\\AcExpr 1+1>%"), FieldValue::not_named());
  context.page_count = 7;
  context.file_path = "/x/y.dwg";
  EXPECT_EQ(named("%<\\AcVar pages>%"), FieldValue::value("7"));
  EXPECT_EQ(named("%<\\AcVar Filename \\f \"%fn2\">%"), FieldValue::value("y"));
  // A save time, when known, wins over the current time; the date keeps using now.
  context.save_time = FieldDateTime{2020, 12, 31, 0, 30, 0, 0};
  EXPECT_EQ(named("%<\\AcVar SaveDate>%"), FieldValue::value("12/31/2020 12:30:00 AM"));
  EXPECT_EQ(named("%<\\AcVar Date>%"), FieldValue::value("3/5/2026"));
}

TEST(FieldCodes, TextEvaluation) {
  Drawing drawing = Drawing::new_default();
  drawing.date_text = "2024-01-05";
  const std::string plain = "no fields";
  FieldText unchanged = evaluate_text_fields(drawing, std::nullopt, plain, false);
  EXPECT_FALSE(unchanged.changed());
  // Equal pointers show that unchanged text is viewed in place, not copied, so the input string
  // must outlive the result.
  EXPECT_EQ(unchanged.view().data(), plain.data());

  EXPECT_EQ(
      evaluate_text_fields(drawing, std::nullopt, "Date: %<\\AcVar Date \\f \"yyyy-MM-dd\">%!", false).str(),
      "Date: 2024-01-05!");
  const std::string docname = "%<\\AcVar DocName>%";
  FieldText code = evaluate_text_fields(drawing, std::nullopt, docname, false);
  EXPECT_FALSE(code.changed());
  EXPECT_EQ(code.str(), docname);

  const std::string expr = "%<\\AcExpr {1}+2>%";
  EXPECT_EQ(evaluate_text_fields(drawing, std::nullopt, expr, false).str(), expr);
  // With the last argument true, source that stays in the text is escaped: the backslash is
  // doubled and each brace gets one in front.
  EXPECT_EQ(evaluate_text_fields(drawing, std::nullopt, expr, true).str(), "%<\\\\AcExpr \\{1\\}+2>%");

  // Stored results are keyed by owner handle plus the full source, brackets included. The same
  // text without an owner finds none and keeps its code.
  drawing.field_values[{Handle{0x2A}, expr}] = "3";
  EXPECT_EQ(evaluate_text_fields(drawing, Handle{0x2A}, "= " + expr, false).str(), "= 3");
  EXPECT_EQ(evaluate_text_fields(drawing, std::nullopt, "= " + expr, false).str(), "= " + expr);

  // An empty stored text counts as none: the field is evaluated instead.
  const std::string year = "%<\\AcVar Date \\f \"yyyy\">%";
  drawing.field_values[{Handle{0x2B}, year}] = "";
  EXPECT_EQ(evaluate_text_fields(drawing, Handle{0x2B}, year, false).str(), "2024");

  drawing.date_text = "2024-02-30";  // not a date: the current time
  std::string today =
      evaluate_text_fields(drawing, std::nullopt, "%<\\AcVar Date \\f \"yyyy\">%", false).str();
  EXPECT_EQ(today, std::to_string(FieldDateTime::now_utc().year));
}

TEST(FieldCodes, DateTextForms) {
  // Outer blanks are ignored, and a date alone means midnight. When a time is given, it needs its
  // seconds.
  EXPECT_EQ(parse_field_date(" 2024-01-05 "), (FieldDateTime{2024, 1, 5, 0, 0, 0, 0}));
  EXPECT_EQ(parse_field_date("2024-01-05T10:20:30"), (FieldDateTime{2024, 1, 5, 10, 20, 30, 0}));
  EXPECT_EQ(parse_field_date("2024-01-05 10:20:30"), (FieldDateTime{2024, 1, 5, 10, 20, 30, 0}));
  EXPECT_FALSE(parse_field_date("2024-13-01").has_value());
  EXPECT_FALSE(parse_field_date("2023-02-29").has_value());
  EXPECT_TRUE(parse_field_date("2024-02-29").has_value());
  // Century years are leap years only when divisible by 400.
  EXPECT_TRUE(parse_field_date("2000-02-29").has_value());
  EXPECT_FALSE(parse_field_date("1900-02-29").has_value());
  EXPECT_FALSE(parse_field_date("2024-01-05T24:00:00").has_value());
  EXPECT_EQ(parse_field_date("2024-01-05T23:59:59"), (FieldDateTime{2024, 1, 5, 23, 59, 59, 0}));
  EXPECT_FALSE(parse_field_date("2024-01-05T10:20").has_value());
  EXPECT_FALSE(parse_field_date("yesterday").has_value());
}

}  // namespace
}  // namespace vorn::doc
