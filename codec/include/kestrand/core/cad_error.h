// CadError: the error value of every fallible codec operation, with its fixed
// display text; CadResult<T>: a value or a CadError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "vorn/base/result.h"
#include "vorn/base/verify.h"

namespace kestrand {

enum class CadErrorKind : std::uint32_t {
  Io = 0,
  UnsupportedVersion = 1,
  Compression = 2,
  Parse = 3,
  InvalidDxfCode = 4,
  InvalidHandle = 5,
  ObjectNotFound = 6,
  InvalidEntityType = 7,
  ChecksumMismatch = 8,
  InvalidHeader = 9,
  InvalidFormat = 10,
  RecoveryFailed = 11,
  InvalidSentinel = 12,
  Decompression = 13,
  Decryption = 14,
  Encoding = 15,
  NotImplemented = 16,
  Custom = 17,
};

// The variant name, e.g. "ChecksumMismatch".
std::string_view cad_error_kind_name(CadErrorKind kind);

class CadError {
 public:
  // Io carries the operating system's error code and its text.
  static CadError io(std::error_code code);
  static CadError io(std::string message);
  static CadError unsupported_version(std::string text) {
    return {CadErrorKind::UnsupportedVersion, std::move(text)};
  }
  static CadError compression(std::string text) { return {CadErrorKind::Compression, std::move(text)}; }
  static CadError parse(std::string text) { return {CadErrorKind::Parse, std::move(text)}; }
  static CadError invalid_dxf_code(std::int32_t code);
  static CadError invalid_handle(std::uint64_t handle);
  static CadError object_not_found(std::uint64_t handle);
  static CadError invalid_entity_type(std::string text) {
    return {CadErrorKind::InvalidEntityType, std::move(text)};
  }
  static CadError checksum_mismatch(std::uint32_t expected, std::uint32_t actual);
  static CadError invalid_header(std::string text) { return {CadErrorKind::InvalidHeader, std::move(text)}; }
  static CadError invalid_format(std::string text) { return {CadErrorKind::InvalidFormat, std::move(text)}; }
  static CadError recovery_failed(std::string text) {
    return {CadErrorKind::RecoveryFailed, std::move(text)};
  }
  static CadError invalid_sentinel(std::string text) {
    return {CadErrorKind::InvalidSentinel, std::move(text)};
  }
  static CadError decompression(std::string text) { return {CadErrorKind::Decompression, std::move(text)}; }
  static CadError decryption(std::string text) { return {CadErrorKind::Decryption, std::move(text)}; }
  static CadError encoding(std::string text) { return {CadErrorKind::Encoding, std::move(text)}; }
  static CadError not_implemented(std::string text) {
    return {CadErrorKind::NotImplemented, std::move(text)};
  }
  static CadError custom(std::string text) { return {CadErrorKind::Custom, std::move(text)}; }

  CadErrorKind kind() const { return kind_; }
  // The text payload (for Io: the operating system's message).
  const std::string& text() const { return text_; }
  std::error_code io_code() const { return io_code_; }
  std::int32_t dxf_code() const { return static_cast<std::int32_t>(number_); }
  std::uint64_t handle() const { return number_; }
  std::uint32_t expected() const { return expected_; }
  std::uint32_t actual() const { return actual_; }

  // The display text, e.g. "CRC checksum mismatch: expected 0x1A2B, got 0x0".
  std::string message() const;
  // The variant name and its payload, e.g. "Parse(\"bad\")".
  std::string debug() const;

  friend bool operator==(const CadError& a, const CadError& b) {
    return a.kind_ == b.kind_ && a.text_ == b.text_ && a.number_ == b.number_ && a.expected_ == b.expected_ &&
           a.actual_ == b.actual_ && a.io_code_ == b.io_code_;
  }

 private:
  CadError(CadErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  CadErrorKind kind_ = CadErrorKind::Custom;
  std::string text_;
  std::uint64_t number_ = 0;
  std::uint32_t expected_ = 0;
  std::uint32_t actual_ = 0;
  std::error_code io_code_;
};

// The one place codec errors are made from a kind and a text (kinds with a
// numeric payload have their own factories above).
CadError make_cad_error(CadErrorKind kind, std::string text);

// "0x" and the upper-case hexadecimal digits, without leading zeros ("0x0" for 0).
std::string alternate_upper_hex(std::uint64_t value);

template <typename T>
using CadResult = vorn::Result<T, CadError>;

}  // namespace kestrand

// Evaluates a CadResult expression; on error returns the error from the
// enclosing function, otherwise yields the value.
#define KESTRAND_TRY(expr)                            \
  ({                                                  \
    auto _kestrand_try_result = (expr);               \
    if (!_kestrand_try_result.ok()) [[unlikely]]      \
      return std::move(_kestrand_try_result).error(); \
    std::move(_kestrand_try_result).value();          \
  })
