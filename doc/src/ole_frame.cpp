// OLE frame corner groups.
#include "vorn/doc/ole_frame.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace vorn::doc {

namespace {

// Applies an affine transform to the rectangle of an OLE frame held as raw groups. The corners are
// read from the groups 10, 20, 11 and 21, mapped, and written back as decimal text. The same
// corners are then replaced in the binary header, which is spelled as hex digits over one or more
// 310 groups. The header is rewritten only if its stored corners agree with the old ones, so the
// text may change while the hex stays as it was. Both scans ignore groups inside application
// braces.
constexpr std::size_t kHeaderBytes = 98;

// A finite decimal number: optional sign, digits with an optional point, optional exponent.
std::optional<double> parse_decimal(std::string_view text) {
  return parse_real(trim_unicode_space(text), RealSyntax{.finite_only = true});
}

std::string shortest_fixed(double value) {
  // Fixed notation can need over 300 characters: the largest double has 309 digits, and the
  // smallest one more than 320 decimals.
  char buf[400];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, ptr);
}

bool is_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

double read_le_double(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
  // Building the value byte by byte from the highest one down gives the same result on hosts of
  // either byte order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  return std::bit_cast<double>(bits);
}

void write_le_double(std::uint8_t* bytes, double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
}

bool header_value_matches(double stored, double old) {
  const double m = std::max(std::fabs(old), std::fabs(stored));
  // Near 1 the tolerance is 1e-9, and from 1000 up it is 1e-6. Above about 1.1e9 the relative term
  // is larger: at 1e10 it allows about 8.9e-6, since doubles are coarser there. A stored NaN fails
  // the comparison.
  const double tolerance = std::max(m * std::ldexp(1.0, -50), std::min(std::max(m, 1.0) * 1e-9, 1e-6));
  return std::fabs(stored - old) <= tolerance;
}

// Walks groups outside application brace groups ("{..." opens, any other 102 closes).
template <typename Visit>
void walk_outside_braces(std::span<const RawGroup> groups, Visit&& visit) {
  bool inside = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code == 102) {
      // This is a flag, not a depth: one closing 102 ends the skipped part however many opening
      // ones came before it.
      inside = !groups[i].text.empty() && groups[i].text.front() == '{';
      continue;
    }
    if (inside) continue;
    if (!visit(i)) return;
  }
}

}  // namespace

// Finds x1, y1, x2 and y2, in that order, each with the index of its group so that the caller can
// write back to it. Gives nothing when one of them is absent or does not parse.
std::optional<std::array<std::pair<std::size_t, double>, 4>> scan_tags_skipping_brace_groups(
    std::span<const RawGroup> groups) {
  constexpr std::int32_t kCodes[4] = {10, 20, 11, 21};
  std::array<std::pair<std::size_t, double>, 4> found{};
  bool seen[4] = {false, false, false, false};
  int count = 0;
  bool failed = false;
  walk_outside_braces(groups, [&](std::size_t i) {
    for (int k = 0; k < 4; ++k) {
      // The first group of each code counts. A repeat is passed over without being parsed, so bad
      // text in it does no harm.
      if (groups[i].code != kCodes[k] || seen[k]) continue;
      const auto value = parse_decimal(groups[i].text);
      if (!value) {
        failed = true;
        return false;
      }
      seen[k] = true;
      found[static_cast<std::size_t>(k)] = {i, *value};
      ++count;
      break;
    }
    return count < 4;
  });
  if (failed || count < 4) return std::nullopt;
  return found;
}

void transform_ole_frame_groups(std::vector<RawGroup>& groups, const geom::Affine2& m) {
  const auto corners = scan_tags_skipping_brace_groups(groups);
  if (!corners) return;
  const double x1 = (*corners)[0].second;
  const double y1 = (*corners)[1].second;
  const double x2 = (*corners)[2].second;
  const double y2 = (*corners)[3].second;

  // The limit grows with the coefficients, so a matrix with large factors is judged by the same
  // relative measure as a small one.
  const double e = (std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d)) * 1e-12;
  geom::Vec2 p;
  geom::Vec2 q;
  // Scalings, mirrorings and quarter turns keep the sides parallel to the axes, so the two mapped
  // corners still span the whole frame.
  if ((std::fabs(m.b) <= e && std::fabs(m.c) <= e) || (std::fabs(m.a) <= e && std::fabs(m.d) <= e)) {
    p = m.apply_point({x1, y1});
    q = m.apply_point({x2, y2});
  } else {
    // Under other transforms the frame must stay upright: its centre is mapped and its half sizes
    // grow by the square root of the area factor. A 4 by 2 frame turned by 30 degrees stays 4 by 2
    // around its new centre.
    double s = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    if (std::fabs(s - 1.0) < 1e-12) s = 1.0;
    double hx = s * std::fabs(x2 - x1) / 2.0;
    double hy = s * std::fabs(y2 - y1) / 2.0;
    // Past 45 degrees the sides change places: turned by 60 degrees, a 4 by 2 frame becomes 2 by
    // 4.
    if (std::fabs(m.b) > std::fabs(m.a)) std::swap(hx, hy);
    const geom::Vec2 c = m.apply_point({(x1 + x2) / 2.0, (y1 + y2) / 2.0});
    p = {c.x - hx, c.y - hy};
    q = {c.x + hx, c.y + hy};
  }
  if (!p.is_finite() || !q.is_finite()) return;

  // A mirroring or turn can exchange the corners, so they are sorted again: the first gets the
  // smaller x and larger y, the second the opposite.
  const double nx1 = std::min(p.x, q.x);
  const double ny1 = std::max(p.y, q.y);
  const double nx2 = std::max(p.x, q.x);
  const double ny2 = std::min(p.y, q.y);
  const double new_values[4] = {nx1, ny1, nx2, ny2};
  for (int k = 0; k < 4; ++k) groups[(*corners)[static_cast<std::size_t>(k)].first].text = shortest_fixed(new_values[k]);

  // Binary header: the first 98 bytes of the 310 data outside brace groups.
  struct Taken {
    std::size_t group;
    std::size_t lead;   // characters of leading white space
    std::size_t bytes;  // bytes taken from this group
  };
  std::vector<Taken> taken;
  std::uint8_t header[kHeaderBytes];
  std::size_t collected = 0;
  walk_outside_braces(groups, [&](std::size_t i) {
    if (groups[i].code != 310) return true;
    const std::string& text = groups[i].text;
    const std::string_view trimmed = trim_unicode_space(text);
    // Stopping here leaves fewer than 98 bytes collected, so the hex is not touched, though the
    // corner text above has already been replaced.
    if (trimmed.size() % 2 != 0) return false;
    for (char ch : trimmed) {
      if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    const std::size_t lead = static_cast<std::size_t>(trimmed.data() - text.data());
    std::size_t bytes = 0;
    bool bad = false;
    // The header may span groups: with 60 bytes in each, 60 come from the first and 38 from the
    // second. The digits after the 98th byte are left alone.
    for (std::size_t k = 0; k + 1 < trimmed.size() && collected < kHeaderBytes; k += 2) {
      const int hi = hex_digit_value(trimmed[k]);
      const int lo = hex_digit_value(trimmed[k + 1]);
      if (hi < 0 || lo < 0) {
        bad = true;
        break;
      }
      header[collected++] = static_cast<std::uint8_t>(hi * 16 + lo);
      ++bytes;
    }
    if (bytes > 0) taken.push_back({i, lead, bytes});
    return !bad && collected < kHeaderBytes;
  });
  if (collected < kHeaderBytes) return;

  // Four x, y pairs, with 8 bytes between one pair and the next, go round the frame: (x1, y1),
  // (x2, y1), (x2, y2), (x1, y2). The last double ends at byte 90, within the header.
  constexpr std::size_t kOffsets[8] = {2, 10, 26, 34, 50, 58, 74, 82};
  const double old_values[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
  const double replacements[8] = {nx1, ny1, nx2, ny1, nx2, ny2, nx1, ny2};
  for (int k = 0; k < 8; ++k) {
    // One differing coordinate is enough to keep the header, and this is decided before a byte of
    // it changes.
    if (!header_value_matches(read_le_double(header + kOffsets[k]), old_values[k])) return;
  }
  for (int k = 0; k < 8; ++k) write_le_double(header + kOffsets[k], replacements[k]);

  constexpr char kUpper[] = "0123456789ABCDEF";
  constexpr char kLower[] = "0123456789abcdef";
  std::size_t byte_at = 0;
  for (const Taken& t : taken) {
    std::string& text = groups[t.group].text;
    const std::size_t begin = t.lead;
    const std::size_t end = t.lead + 2 * t.bytes;
    // The case is looked up in this copy, because digits already written into text would otherwise
    // influence later positions.
    const std::string old = text;
    // The case a replaced position takes when it held a digit: the nearest
    // letter before or after it (before on a tie) within the replaced run and
    // the 64 characters after it; upper case when there is none.
    const std::size_t window_end = std::min(old.size(), end + 64);
    auto case_at = [&](std::size_t pos) -> bool {  // true: lower case
      if (is_letter(old[pos])) return old[pos] >= 'a';
      for (std::size_t dist = 1;; ++dist) {
        // Written as a sum because pos - dist is unsigned and would wrap below zero.
        const bool before_ok = pos >= begin + dist;
        const bool after_ok = pos + dist < window_end;
        if (!before_ok && !after_ok) return false;
        if (before_ok && is_letter(old[pos - dist])) return old[pos - dist] >= 'a';
        if (after_ok && is_letter(old[pos + dist])) return old[pos + dist] >= 'a';
      }
    };
    for (std::size_t pos = begin; pos < end; pos += 2) {
      const std::uint8_t value = header[byte_at++];
      text[pos] = (case_at(pos) ? kLower : kUpper)[value >> 4];
      text[pos + 1] = (case_at(pos + 1) ? kLower : kUpper)[value & 0xF];
    }
  }
}

}  // namespace vorn::doc
