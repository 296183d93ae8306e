// Small helpers shared by the tag reader's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vorn/dxf/reader.h"

namespace vorn::dxf::testing {

inline constexpr std::uint64_t kNoLimit = 1'000'000;

inline std::vector<DxfTag> read_ok(std::string_view data, std::uint64_t limit = kNoLimit) {
  auto result = read_dxf_tags(data, limit);
  EXPECT_TRUE(result.ok()) << (result.ok() ? std::string() : result.error().fmt());
  if (!result.ok()) return {};
  return std::move(result).value();
}

inline std::string read_error(std::string_view data, std::uint64_t limit = kNoLimit) {
  auto result = read_dxf_tags(data, limit);
  EXPECT_FALSE(result.ok());
  if (result.ok()) return {};
  return result.error().fmt();
}

inline DxfTag text(std::int32_t code, std::string value) { return DxfTag{DxfValue::from_text(std::move(value)), code}; }
inline DxfTag real(std::int32_t code, double value) { return DxfTag{DxfValue::from_real(value), code}; }
inline DxfTag integer(std::int32_t code, std::int64_t value) { return DxfTag{DxfValue::from_int(value), code}; }
inline DxfTag boolean(std::int32_t code, bool value) { return DxfTag{DxfValue::from_bool(value), code}; }
inline DxfTag hex(std::int32_t code, std::string digits) { return DxfTag{DxfValue::from_hex(std::move(digits)), code}; }

}  // namespace vorn::dxf::testing
