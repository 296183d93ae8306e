/*
 * Pins the wording of CadError and the way CadResult carries it through nested calls. Table-driven
 * cases compare message(), the text for users, and separate checks cover debug(), the numeric
 * kinds and the rebuilding of an error from a kind and a text. The last test chains two small
 * functions through KESTRAND_TRY to show that a failure in the inner call leaves the outer one at
 * once. The texts are compared exactly, so a change of prefix, number base or escaping fails here.
 */
#include "core/cad_error.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace kestrand {
namespace {

TEST(CadError, DisplayTextsOfEveryVariant) {
  struct Case {
    CadError error;
    const char* text;
  };
  // One row for each kind, in the order of their numbers. Most texts are a fixed prefix plus the
  // payload. The version is also quoted and escaped, handles and checksums are upper-case
  // hexadecimal without padding (0 prints as 0x0), and a custom error has no prefix, so an empty
  // one prints nothing.
  const Case cases[] = {
      {CadError::io(std::string("disk gone")), "IO error: disk gone"},
      {CadError::unsupported_version("AC1003"), "Unsupported CAD version: \"AC1003\""},
      {CadError::unsupported_version("a\"b\\c\n"), "Unsupported CAD version: \"a\\\"b\\\\c\\n\""},
      {CadError::compression("x"), "Compression error: x"},
      {CadError::parse("x"), "Parse error: x"},
      {CadError::invalid_dxf_code(-5), "Invalid DXF code: -5"},
      {CadError::invalid_handle(255), "Invalid handle: 0xFF"},
      {CadError::object_not_found(0x2AF), "Object not found: handle 0x2AF"},
      {CadError::invalid_entity_type("x"), "Invalid entity type: x"},
      {CadError::checksum_mismatch(0x1A2B, 0), "CRC checksum mismatch: expected 0x1A2B, got 0x0"},
      {CadError::invalid_header("x"), "Invalid file header: x"},
      {CadError::invalid_format("x"), "Invalid file format: x"},
      {CadError::recovery_failed("x"), "Recovery failed: x"},
      {CadError::invalid_sentinel("x"), "Invalid sentinel: x"},
      {CadError::decompression("x"), "Decompression error: x"},
      {CadError::decryption("x"), "Decryption error: x"},
      {CadError::encoding("x"), "Encoding error: x"},
      {CadError::not_implemented("x"), "Not implemented: x"},
      {CadError::custom(""), ""},
      {CadError::custom("plain"), "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.text) << c.error.debug();
}

TEST(CadError, DiscriminantsAndDebugForm) {
  // The numeric values are pinned as well as the names: inserting or reordering a kind before
  // these two shifts them and fails the test.
  EXPECT_EQ(static_cast<unsigned>(CadError::checksum_mismatch(1, 2).kind()), 8u);
  EXPECT_EQ(static_cast<unsigned>(CadError::custom("").kind()), 17u);
  EXPECT_EQ(CadError::checksum_mismatch(1, 2).debug(), "ChecksumMismatch { expected: 1, actual: 2 }");
  EXPECT_EQ(CadError::parse("bad").debug(), "Parse(\"bad\")");
  EXPECT_EQ(CadError::invalid_handle(0xFFFFFFFFFFFFFFFFull).message(), "Invalid handle: 0xFFFFFFFFFFFFFFFF");
  EXPECT_EQ(make_cad_error(CadErrorKind::Decryption, "k").message(), "Decryption error: k");
}

// The quoted debug form escapes carriage returns, tabs and the other control
// characters (as \u{..} in lower-case hexadecimal); the numeric variants
// show their payload in decimal.
TEST(CadError, DebugFormsOfNumbersAndControlCharacters) {
  // The literal is split because a hexadecimal escape takes in every hex digit that follows:
  // "\x01d" would be one character, not 0x01 and then 'd'.
  EXPECT_EQ(CadError::unsupported_version("a\rb\tc\x01" "d\x1f" "e\x7f").message(),
            "Unsupported CAD version: \"a\\rb\\tc\\u{1}d\\u{1f}e\\u{7f}\"");
  EXPECT_EQ(CadError::invalid_dxf_code(-5).debug(), "InvalidDxfCode(-5)");
  EXPECT_EQ(CadError::invalid_handle(0xFFFFFFFFFFFFFFFFull).debug(), "InvalidHandle(18446744073709551615)");
  EXPECT_EQ(CadError::object_not_found(0x2AF).debug(), "ObjectNotFound(687)");
  const CadError io = CadError::io(std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_EQ(io.kind(), CadErrorKind::Io);
  // The system's wording differs between platforms, so the expected text is built from the same
  // error code.
  EXPECT_EQ(io.message(), "IO error: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
}

// An error rebuilt from its kind and text keeps both; the kinds whose payload
// is a number keep the text as a custom message.
TEST(CadError, RebuiltFromKindAndText) {
  struct Case {
    CadErrorKind kind;
    CadErrorKind rebuilt;
    const char* message;
  };
  // Four rows change kind: a bare text cannot supply the number or numbers that InvalidDxfCode,
  // InvalidHandle, ObjectNotFound and ChecksumMismatch hold, so they become Custom and lose their
  // prefix.
  const Case cases[] = {
      {CadErrorKind::Io, CadErrorKind::Io, "IO error: t"},
      {CadErrorKind::UnsupportedVersion, CadErrorKind::UnsupportedVersion, "Unsupported CAD version: \"t\""},
      {CadErrorKind::Compression, CadErrorKind::Compression, "Compression error: t"},
      {CadErrorKind::Parse, CadErrorKind::Parse, "Parse error: t"},
      {CadErrorKind::InvalidDxfCode, CadErrorKind::Custom, "t"},
      {CadErrorKind::InvalidHandle, CadErrorKind::Custom, "t"},
      {CadErrorKind::ObjectNotFound, CadErrorKind::Custom, "t"},
      {CadErrorKind::InvalidEntityType, CadErrorKind::InvalidEntityType, "Invalid entity type: t"},
      {CadErrorKind::ChecksumMismatch, CadErrorKind::Custom, "t"},
      {CadErrorKind::InvalidHeader, CadErrorKind::InvalidHeader, "Invalid file header: t"},
      {CadErrorKind::InvalidFormat, CadErrorKind::InvalidFormat, "Invalid file format: t"},
      {CadErrorKind::RecoveryFailed, CadErrorKind::RecoveryFailed, "Recovery failed: t"},
      {CadErrorKind::InvalidSentinel, CadErrorKind::InvalidSentinel, "Invalid sentinel: t"},
      {CadErrorKind::Decompression, CadErrorKind::Decompression, "Decompression error: t"},
      {CadErrorKind::Decryption, CadErrorKind::Decryption, "Decryption error: t"},
      {CadErrorKind::Encoding, CadErrorKind::Encoding, "Encoding error: t"},
      {CadErrorKind::NotImplemented, CadErrorKind::NotImplemented, "Not implemented: t"},
      {CadErrorKind::Custom, CadErrorKind::Custom, "t"},
  };
  for (const Case& c : cases) {
    const CadError e = make_cad_error(c.kind, "t");
    SCOPED_TRACE(std::string(cad_error_kind_name(c.kind)));
    EXPECT_EQ(e.kind(), c.rebuilt);
    EXPECT_EQ(e.message(), c.message);
  }
}

CadResult<int> half(int v) {
  // Testing against 0 also catches negative odd numbers, since -3 % 2 is -1.
  if (v % 2 != 0) return CadError::parse("odd");
  return v / 2;
}

CadResult<int> quarter(int v) {
  // The macro is used as an expression: it yields the value on success and otherwise returns the
  // error from quarter.
  const int h = KESTRAND_TRY(half(v));
  return KESTRAND_TRY(half(h));
}

TEST(CadResult, TryPropagatesTheFirstError) {
  ASSERT_TRUE(quarter(8).ok());
  EXPECT_EQ(*quarter(8), 2);
  // half(6) gives 3 and half(3) fails, so the error comes from the second step; 8 passes through 4
  // to 2.
  const CadResult<int> r = quarter(6);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "Parse error: odd");
}

}  // namespace
}  // namespace kestrand
