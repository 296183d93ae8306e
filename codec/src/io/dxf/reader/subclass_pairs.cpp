// Pairs filed by subclass marker and group code.
#include "io/dxf/reader/subclass_pairs.h"

#include <limits>

#include "io/dxf/reader/section_reader.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {

namespace {

// Parses in 64 bits and checks the range of Int before narrowing, so a value too large gives 0 and
// does not wrap: as a 16-bit number "40000" gives 0, not -25536. A missing text gives 0 as well,
// so a caller that must tell it from a stored 0 has to ask has_value first.
template <class Int>
Int subclass_integer(const std::optional<std::string>& text) {
  if (!text) return 0;
  const auto value = parse_int64_value(*text);
  if (!value || *value < std::numeric_limits<Int>::min() || *value > std::numeric_limits<Int>::max()) return 0;
  return static_cast<Int>(*value);
}

}  // namespace

void SubclassPairs::push(std::string_view name, std::int32_t code, std::string text) {
  // The map is keyed by std::string, so the view is copied for the lookup.
  auto it = names_.find(std::string(name));
  if (it == names_.end()) it = names_.emplace(std::string(name), std::unordered_map<std::int32_t, std::deque<std::string>>()).first;
  it->second[code].push_back(std::move(text));
}

// Null means that nothing was ever pushed under (name, code). A queue that has been used up stays
// in the map and comes back empty but not null, so callers test for both.
std::deque<std::string>* SubclassPairs::queue(std::string_view name, std::int32_t code) {
  const auto it = names_.find(std::string(name));
  if (it == names_.end()) return nullptr;
  const auto found = it->second.find(code);
  return found == it->second.end() ? nullptr : &found->second;
}

const std::deque<std::string>* SubclassPairs::queue(std::string_view name, std::int32_t code) const {
  const auto it = names_.find(std::string(name));
  if (it == names_.end()) return nullptr;
  const auto found = it->second.find(code);
  return found == it->second.end() ? nullptr : &found->second;
}

// The single-value getters all come through here. The text leaves the queue before it is
// converted, so one that is no number is used up too: after "1", "x", "3" three calls of get_int32
// give 1, 0 and 3.
std::optional<std::string> SubclassPairs::take(std::string_view name, std::int32_t code) {
  std::deque<std::string>* values = queue(name, code);
  if (values == nullptr || values->empty()) return std::nullopt;
  std::string text = std::move(values->front());
  values->pop_front();
  return text;
}

bool SubclassPairs::has_value(std::string_view name, std::int32_t code) const {
  const std::deque<std::string>* values = queue(name, code);
  return values != nullptr && !values->empty();
}

std::string SubclassPairs::get_string(std::string_view name, std::int32_t code) {
  return take(name, code).value_or(std::string());
}

double SubclassPairs::get_double(std::string_view name, std::int32_t code) {
  const std::optional<std::string> text = take(name, code);
  return text ? parse_double_value(*text).value_or(0.0) : 0.0;
}

std::int16_t SubclassPairs::get_int16(std::string_view name, std::int32_t code) {
  return subclass_integer<std::int16_t>(take(name, code));
}

std::int32_t SubclassPairs::get_int32(std::string_view name, std::int32_t code) {
  return subclass_integer<std::int32_t>(take(name, code));
}

std::int64_t SubclassPairs::get_int64(std::string_view name, std::int32_t code) {
  return subclass_integer<std::int64_t>(take(name, code));
}

std::uint64_t SubclassPairs::get_handle(std::string_view name, std::int32_t code) {
  const std::optional<std::string> text = take(name, code);
  return text ? parse_hex_u64(*text) : 0;
}

// Code 10 takes one value from queue 10 and one from queue 20. Coordinates are matched by their
// place in the queues, so the second call gives the second point as long as every point pushed
// both.
Point2d SubclassPairs::get_point2(std::string_view name, std::int32_t code) {
  Point2d point;
  point.x = get_double(name, code);
  point.y = get_double(name, code + 10);
  return point;
}

Vector3 SubclassPairs::get_point3(std::string_view name, std::int32_t code) {
  const double x = get_double(name, code);
  const double y = get_double(name, code + 10);
  const double z = get_double(name, code + 20);
  return Vector3(x, y, z);
}

std::vector<std::string> SubclassPairs::get_binary_chunks(std::string_view name) {
  std::deque<std::string>* values = queue(name, 310);
  if (values == nullptr) return {};
  return take_all_as_list(*values);
}

// With "A", "A", "2" queued and the label "A", both labels are dropped and "2" is returned. An
// empty text at the front stops the dropping and is itself the result, and an empty label drops
// nothing.
std::string SubclassPairs::section_settings_text(std::int32_t code, std::string_view label) {
  constexpr std::string_view kSettings = "AcDbSectionSettings";
  std::deque<std::string>* values = queue(kSettings, code);
  if (values == nullptr) return {};
  while (!values->empty() && !values->front().empty() && values->front() == label) values->pop_front();
  // The loop may have emptied the queue; take then finds nothing and the result is the empty text.
  return take(kSettings, code).value_or(std::string());
}

}  // namespace kestrand
