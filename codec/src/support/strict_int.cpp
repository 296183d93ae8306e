#include "support/strict_int.h"

namespace kestrand {

std::variant<std::int32_t, IntParseFailure> parse_int32_strict(std::string_view text) {
  if (text.empty()) return IntParseFailure::Empty;
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
    if (text.size() == 1) return IntParseFailure::InvalidDigit;
  }
  // Accumulated as a magnitude; the first digit that takes it past the
  // limit of its sign is the fault reported, as digits are read in order.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return IntParseFailure::InvalidDigit;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return negative ? IntParseFailure::NegativeOverflow : IntParseFailure::PositiveOverflow;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace kestrand
