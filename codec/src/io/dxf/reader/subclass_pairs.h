// The pairs of one object record filed by subclass marker and group code, read
// back by getters that consume one value each, so repeated questions walk the
// repeated pairs in file order.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/vector3.h"
#include "entities/entity_common.h"
#include "io/dxf/dxf_pair.h"

namespace kestrand {

class SubclassPairs {
 public:
  // Appends the text at the back of the queue of (name, code).
  void push(std::string_view name, std::int32_t code, std::string text);
  void insert(std::string_view name, std::int32_t code, const DxfPair& pair) { push(name, code, pair.text); }

  // True when (name, code) holds a value; consumes nothing.
  bool has_value(std::string_view name, std::int32_t code) const;

  // Each removes the front value of (name, code). A missing value, or one
  // that is no number of the asked width, gives the empty text, 0 or 0.0.
  std::string get_string(std::string_view name, std::int32_t code);
  double get_double(std::string_view name, std::int32_t code);
  std::int16_t get_int16(std::string_view name, std::int32_t code);
  std::int32_t get_int32(std::string_view name, std::int32_t code);
  std::int64_t get_int64(std::string_view name, std::int32_t code);
  std::uint64_t get_handle(std::string_view name, std::int32_t code);
  // X from the code, Y from code + 10 (and Z from code + 20), in that order.
  Point2d get_point2(std::string_view name, std::int32_t code);
  Vector3 get_point3(std::string_view name, std::int32_t code);
  // Every 310 text under the name, in file order; the queue is emptied.
  std::vector<std::string> get_binary_chunks(std::string_view name);
  // Under AcDbSectionSettings: drops front texts of the code that are
  // non-empty and equal to `label`, then removes and returns the next one.
  std::string section_settings_text(std::int32_t code, std::string_view label);

 private:
  std::deque<std::string>* queue(std::string_view name, std::int32_t code);
  const std::deque<std::string>* queue(std::string_view name, std::int32_t code) const;
  std::optional<std::string> take(std::string_view name, std::int32_t code);

  std::unordered_map<std::string, std::unordered_map<std::int32_t, std::deque<std::string>>> names_;
};

}  // namespace kestrand
