// The tag reader's failures. Their display texts reach the user unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "vorn/base/result.h"
#include "vorn/base/verify.h"

namespace vorn::dxf {

enum class DxfErrorKind : std::uint8_t { NotDxf, BadGroupCode, UnexpectedEof, TooManyTags, OutOfMemory };

struct DxfError {
  DxfErrorKind kind = DxfErrorKind::NotDxf;
  std::string text;         // BadGroupCode: the trimmed code line, first 40 characters
  std::uint64_t line = 0;   // BadGroupCode: 1-based line number of the code line
  std::uint64_t count = 0;  // TooManyTags, OutOfMemory
  std::uint64_t limit = 0;  // TooManyTags

  static DxfError not_dxf() { return {DxfErrorKind::NotDxf, {}, 0, 0, 0}; }
  static DxfError bad_group_code(std::string text, std::uint64_t line) {
    return {DxfErrorKind::BadGroupCode, std::move(text), line, 0, 0};
  }
  static DxfError unexpected_eof() { return {DxfErrorKind::UnexpectedEof, {}, 0, 0, 0}; }
  static DxfError too_many_tags(std::uint64_t count, std::uint64_t limit) {
    return {DxfErrorKind::TooManyTags, {}, 0, count, limit};
  }
  static DxfError out_of_memory(std::uint64_t count) { return {DxfErrorKind::OutOfMemory, {}, 0, count, 0}; }

  // The display text, e.g. "line 7: bad group code `abc`".
  std::string fmt() const;
  // The display text as the viewer's error value.
  vorn::Error to_error() const { return vorn::make_error(fmt()); }
  operator vorn::Error() const { return to_error(); }  // NOLINT: lets VORN_TRY pass it on

  friend bool operator==(const DxfError&, const DxfError&) = default;
};

// A value or a DxfError; the same surface as vorn::Result, and its error converts
// to vorn::Error (with the display text) so VORN_TRY works in viewer code.
template <typename T>
using DxfResult = vorn::Result<T, DxfError>;

}  // namespace vorn::dxf
