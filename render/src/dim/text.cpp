/*
 * Turns a measured length or angle into the string a dimension shows, with inline height and
 * stacking codes for fractions and tolerances. For lengths, format_dimension_text drives the work:
 * it scales the value, formats it, wraps it in the post template, adds tolerance and alternate
 * units, then applies the override and inspection texts. The number itself comes from
 * format_dimension_number, which picks the unit and builds on the decimal, fraction and
 * feet-and-inches helpers. Angles take a separate path through format_dimension_angle. No state is
 * shared, but the order of stages matters because later ones wrap the string left by earlier ones.
 */
#include "dim/text_p.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "vorn/base/text.h"
#include "vorn/base/angle_units.h"

namespace vorn::render {
namespace {

// Appends `piece` while room is left, cutting at a character boundary.
void append_limited(std::string& out, std::string_view piece) {
  if (out.size() >= kDimTextLimit) return;
  std::size_t room = kDimTextLimit - out.size();
  // piece[room] is the first byte that would be dropped. While it is a UTF-8 continuation byte the
  // cut lies inside a character, so it moves back to that character's start.
  if (piece.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(piece[room]) & 0xC0) == 0x80) --room;
    piece = piece.substr(0, room);
  }
  out.append(piece);
}

// Also true for an empty string. Callers use it to leave the sign off a zero deviation.
bool only_zero_marks(std::string_view s) { return s.find_first_not_of("0.,") == std::string_view::npos; }

}  // namespace

std::string format_decimal(double x, std::uint8_t n, std::uint8_t flags, std::string_view separator) {
  if (!std::isfinite(x)) x = 0.0;
  // The largest double has 309 integer digits, so with sign, point and eight decimals it still
  // fits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(std::min<std::uint8_t>(n, 8)), x);
  std::string s = buffer;
  // A small negative value can round to "-0.00"; the sign goes when no other digit is left.
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("-.0") == std::string::npos) s.erase(0, 1);
  // The test for a point protects whole numbers: without it "100" would shrink to "1".
  if ((flags & 8) && s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (flags & 4) {
    if (s.size() >= 2 && s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    else if (s.size() > 2 && s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  }
  if (s.empty() || s == "-") s = "0";
  // The separator is swapped in last because the steps above search for '.'.
  if (!separator.empty() && separator != ".") {
    std::string out;
    for (char c : s) {
      if (c == '.') out.append(separator);
      else out += c;
    }
    s = std::move(out);
  }
  return s;
}

// Rounds to the nearest 1/2^precision and reduces the fraction. With precision 4, 2.625 becomes
// 42/16, so whole is 2 and 10/16 reduces to 5/8. The flag in the result is true only when the
// rounded value is zero. Pass a magnitude: the sign is carried by the whole part alone, so callers
// add it themselves.
std::pair<std::string, bool> format_fraction(double v, std::uint8_t precision, std::uint8_t format) {
  const std::int64_t d = std::int64_t{1} << std::min<std::uint8_t>(precision, 8);
  // The clamp keeps the count within the integers a double holds exactly and makes the cast to
  // int64 defined.
  const double scaled = std::clamp(std::round(v * static_cast<double>(d)), -9e15, 9e15);
  const auto n = static_cast<std::int64_t>(scaled);
  const std::int64_t whole = n / d;
  std::int64_t rest = n % d;
  if (rest == 0) return {std::to_string(whole), whole == 0};
  rest = std::llabs(rest);
  const std::int64_t g = std::gcd(rest, d);
  const std::string num = std::to_string(rest / g);
  const std::string den = std::to_string(d / g);
  std::string fraction;
  // Format 1 and the fallback write stacking codes; format 2 writes plain text and so needs the
  // space after the whole part.
  if (format == 1) fraction = "\\S" + num + "#" + den + ";";
  else if (format == 2) fraction = num + "/" + den;
  else fraction = "\\S" + num + "/" + den + ";";
  std::string out;
  if (whole != 0) out = std::to_string(whole) + (format == 2 ? " " : "");
  return {out + fraction, false};
}

// The low two bits of zs decide which zero parts appear: 0 drops zero feet and zero inches, 1
// keeps both, 2 keeps only zero feet, 3 only zero inches. Five feet and no inches give 5' for 0 or
// 2, and 5'-0" for 1 or 3. When both parts are zero, one is still shown, so the result is not
// empty, and the minus sign is left off.
std::string join_feet_inches(bool negative, std::uint64_t feet, std::string_view inches, bool inches_zero,
                             std::uint8_t zs) {
  const int k = zs & 3;
  bool show_inches = !inches_zero;
  if (inches_zero) show_inches = k == 1 || k == 3 || (k == 0 && feet == 0);
  std::string out;
  if (negative && (!inches_zero || feet != 0)) out += "-";
  if (k == 1 || k == 2 || feet != 0) {
    out += std::to_string(feet) + "'";
    if (show_inches) out += "-";
  }
  if (show_inches) {
    out.append(inches);
    out += "\"";
  }
  return out;
}

std::string format_dimension_number(double value, const NumberFormat& f) {
  if (!std::isfinite(value)) value = 0.0;
  // Rounds to the nearest multiple: 2.37 with a step of 0.25 becomes 2.25.
  if (std::isfinite(f.rounding) && f.rounding > 0.0) value = f.rounding * std::round(value / f.rounding);
  const std::uint8_t decimals = std::min<std::uint8_t>(f.decimals, 8);
  switch (f.unit) {
    case 1: {
      // Zero has no logarithm, so it gets its own text.
      if (value == 0.0) return format_decimal(0.0, decimals, f.zero_suppression & 8, f.separator) + "E+00";
      double e = std::floor(std::log10(std::fabs(value)));
      double m = value / std::pow(10.0, e);
      // Below 1e-308 the power of ten underflows; scale up first so the mantissa stays finite.
      if (!std::isfinite(m)) m = (value * 1e20) / std::pow(10.0, e + 20.0);
      const double n = std::pow(10.0, decimals);
      // Rounding can push the mantissa to 10: 9.9996 with three decimals must read 1.000E+01, not
      // 10.000E+00.
      if (std::round(std::fabs(m) * n) / n >= 10.0) {
        m /= 10.0;
        e += 1.0;
      }
      const auto exponent = static_cast<long long>(std::clamp(e, -2147483648.0, 2147483647.0));
      char digits[32];
      std::snprintf(digits, sizeof digits, "%02lld", std::llabs(exponent));
      return format_decimal(m, decimals, f.zero_suppression & 8, f.separator) + "E" + (exponent >= 0 ? "+" : "-") +
             digits;
    }
    case 3: {
      const double n = std::pow(10.0, decimals);
      // Rounding comes before the split into feet, so 11.999 with two decimals becomes one foot
      // and no inches instead of 12.00 inches.
      const double t = std::round(std::fabs(value) * n) / n;
      const double feet = std::floor(t / 12.0 + 1e-12);
      double inches = t - 12.0 * feet;
      // The negated test also turns NaN into zero, which arises when t is infinite.
      if (!(inches > 0.0)) inches = 0.0;
      // Huge or infinite values saturate the feet count instead of overflowing the integer.
      return join_feet_inches(value < 0.0, static_cast<std::uint64_t>(std::clamp(feet, 0.0, 1.8e19)),
                              format_decimal(inches, decimals, f.zero_suppression & 12, f.separator),
                              inches < 0.5 / n, f.zero_suppression);
    }
    case 4: {
      // Counts in whole 1/d inches so that the carry into feet is exact. With four decimals d is
      // 16: 30.5 gives 488 units, 192 per foot, hence 2 feet and 104 units, or 6.5 inches.
      const std::int64_t d = std::int64_t{1} << decimals;
      const double count = std::min(std::round(std::fabs(value) * static_cast<double>(d)), 9e15);
      const auto n = static_cast<std::int64_t>(count);
      const std::int64_t feet = n / (12 * d);
      const double inches = static_cast<double>(n - feet * 12 * d) / static_cast<double>(d);
      const auto [text, zero] = format_fraction(inches, decimals, f.fraction_format);
      return join_feet_inches(value < 0.0, static_cast<std::uint64_t>(feet), text, zero, f.zero_suppression);
    }
    case 5: {
      const auto [text, zero] = format_fraction(std::fabs(value), decimals, f.fraction_format);
      (void)zero;
      // A negative value that rounds to zero shows no sign.
      return (value < 0.0 && text != "0") ? "-" + text : text;
    }
    default:
      return format_decimal(value, decimals, f.zero_suppression, f.separator);
  }
}

// Replaces each "<>" in one pass, without scanning the inserted text again, and stops at
// kDimTextLimit. "R<> typ" with 5 gives "R5 typ".
std::string insert_measurement_text(std::string_view text, std::string_view m) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < kDimTextLimit) {
    if (text.compare(i, 2, "<>") == 0) {
      append_limited(out, m);
      i += 2;
    } else {
      const std::size_t next = text.find("<>", i);
      const std::size_t end = next == std::string_view::npos ? text.size() : next;
      append_limited(out, text.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

// Without a "<>" marker the template is a plain suffix, so " mm" after 12 gives "12 mm".
std::string apply_post_template(std::string_view post, std::string_view number) {
  if (post.find("<>") != std::string_view::npos) return insert_measurement_text(post, number);
  std::string out;
  append_limited(out, number);
  append_limited(out, post);
  return out;
}

bool override_hides_text(std::string_view override_text) {
  // An empty override means there is none; one of blanks alone hides the text.
  return !override_text.empty() && trim_unicode_space(override_text).empty();
}

std::string join_inspection_texts(std::string text, const doc::Dimension& dimension) {
  if (!dimension.inspection) return text;
  std::string out;
  const std::string* parts[3] = {&dimension.inspection->label, &text, &dimension.inspection->rate};
  for (const std::string* part : parts) {
    // Empty parts are skipped along with their gap, so no stray blanks appear.
    if (part->empty()) continue;
    if (!out.empty()) out += "  ";
    out += *part;
  }
  return out;
}

std::string format_dimension_text(const doc::Dimension& dimension, const doc::DimStyle& style, std::string_view prefix,
                                  double measurement) {
  // Tolerances are added to this scaled value and are not scaled themselves.
  const double value = measurement * style.linearFactor;
  const NumberFormat main{style.decimalSeparator, style.round, style.linearUnit, style.decimals,
                          style.zeroSuppression, style.fractionFormat};
  const double tf = std::isfinite(style.tolScale) && style.tolScale > 0.0 ? style.tolScale / 0.7 : 1.0 / 0.7;
  const std::string h = format_decimal(tf, 4, 8, ".");
  std::string number;
  if (!style.limits) {
    number = std::string(prefix) + format_dimension_number(value, main);
  } else {
    // Upper limit over lower limit: 10 with plus 0.2 and minus 0.1 stacks 10.2 over 9.9 at one
    // decimal.
    number = "{\\H" + h + "x;\\S" + format_dimension_number(value + style.tolPlus, main) + "^" +
             format_dimension_number(value - style.tolMinus, main) + ";}";
  }
  std::string text = apply_post_template(style.post, number);
  if (style.tolerance && !style.limits) {
    // Rounding is zero here, so the style's rounding step cannot swallow a small tolerance.
    const NumberFormat tol{style.decimalSeparator, 0.0, style.linearUnit, style.tolDecimals,
                           style.tolZeroSuppression, style.fractionFormat};
    const auto at = style.post.find("<>");
    const std::string suffix = at == std::string::npos ? style.post : style.post.substr(at + 2);
    if (std::fabs(style.tolPlus - style.tolMinus) < 1e-12) {
      text += "%%p" + format_dimension_number(style.tolPlus, tol) + suffix;
    } else {
      std::string u = format_dimension_number(style.tolPlus, tol) + suffix;
      if (!only_zero_marks(u)) u = "+" + u;
      std::string l = format_dimension_number(style.tolMinus, tol) + suffix;
      // tolMinus is a distance downwards, so -0.1 means a lower deviation of +0.1 and the sign is
      // flipped.
      if (style.tolMinus < 0.0) {
        l.erase(0, l.find_first_not_of('-'));
        l = "+" + l;
      } else if (!only_zero_marks(l)) {
        l = "-" + l;
      }
      const std::string align =
          style.tolJust == 1 ? "" : "\\A" + std::to_string(std::min<std::uint8_t>(style.tolJust, 2)) + ";";
      text += "{\\H" + h + "x;" + align + "\\S" + u + "^" + l + ";}";
    }
  }
  if (style.alt) {
    NumberFormat alt{style.decimalSeparator, style.altRound, style.altUnit, style.altDecimals,
                     style.altZeroSuppression, style.fractionFormat};
    // Units 6 and 7 are units 4 and 5 with unstacked fractions; values outside 1 to 7 fall back to
    // decimal.
    if (style.altUnit == 6) {
      alt.unit = 4;
      alt.fraction_format = 2;
    } else if (style.altUnit == 7) {
      alt.unit = 5;
      alt.fraction_format = 2;
    } else if (style.altUnit < 1 || style.altUnit > 5) {
      alt.unit = 2;
    }
    text += " [" + apply_post_template(style.altPost, format_dimension_number(value * style.altFactor, alt)) + "]";
  }
  if (!dimension.text.empty()) {
    // A "<>" in the override expands to everything built so far, tolerance and alternate units
    // included; an override without it replaces all of that.
    if (override_hides_text(dimension.text)) text.clear();
    else text = insert_measurement_text(dimension.text, text);
  }
  return join_inspection_texts(std::move(text), dimension);
}

std::string format_dimension_angle(std::uint8_t unit, std::uint8_t decimals, std::uint8_t flags,
                                   std::string_view separator, double a) {
  if (!std::isfinite(a)) a = 0.0;
  const double g = a * kDegreesPerRadian;
  switch (unit) {
    case 1: {
      // Rounding is done in seconds at the coarsest unit shown, so carries reach minutes and
      // degrees. 30.508 degrees is 109828.8 seconds: three decimals give 30°30'29", one gives
      // 30°30'.
      const double step = decimals == 0 ? 3600.0 : (decimals <= 2 ? 60.0 : 1.0);
      double total = step * std::round(g * 3600.0 / step);
      if (!(total > 0.0)) total = 0.0;
      const auto s = static_cast<std::uint64_t>(std::min(total, 1.8e19));
      const std::uint64_t degrees = s / 3600, minutes = (s / 60) % 60, seconds = s % 60;
      std::string out = std::to_string(degrees) + "\u00B0";
      if (decimals >= 1) out += std::to_string(minutes) + "'";
      if (decimals >= 3) out += std::to_string(seconds) + "\"";
      return out;
    }
    // The angle comes in as radians; 90 degrees divided by 0.9 is 100g.
    case 2: return format_decimal(g / 0.9, decimals, flags, separator) + "g";
    case 3: return format_decimal(a, decimals, flags, separator) + "r";
    default: return format_decimal(g, decimals, flags, separator) + "\u00B0";
  }
}

}  // namespace vorn::render
