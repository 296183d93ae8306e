// The ACIS modeler payload of 3DSOLID, REGION, BODY and SURFACE records
// (AcisData) and its parsed form (AcisModel: header, records and tokens).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kestrand/core/vector3.h"

namespace kestrand {

// One entity's binary ACIS data as the DWG reader and writer compare it: the
// entity's handle, the byte count and a SipHash-1-3 digest of the count
// (8 bytes, little-endian) followed by the bytes.
struct AcisFingerprint {
  std::uint64_t handle = 0;
  std::uint64_t length = 0;
  std::uint64_t digest = 0;
  friend bool operator==(const AcisFingerprint&, const AcisFingerprint&) = default;
};

struct AcisData {
  std::string sat_text;                // current when !is_binary; lines end with LF, no end marker
  std::vector<std::uint8_t> sab_data;  // current when is_binary
  std::uint8_t version = 1;            // 1: came as SAT text, 2: came as SAB
  bool is_binary = false;
  // Reader-owned fields, passed through unchanged by the ACIS operations.
  std::vector<std::uint8_t> reader_blocks;
  std::uint64_t reader_word1 = 0;
  std::uint64_t reader_word2 = 0;
  std::uint32_t reader_flags = 0;
  std::vector<std::uint8_t> reader_bytes;

  // True when the current form is empty (the entity has no ACIS data).
  bool is_empty() const { return is_binary ? sab_data.empty() : sat_text.empty(); }

  friend bool operator==(const AcisData&, const AcisData&) = default;
};

// A raw SAB value: its type byte and the bytes exactly as stored (strings keep
// their length prefix).
struct SabToken {
  std::uint8_t type = 0;
  std::vector<std::uint8_t> data;
  friend bool operator==(const SabToken&, const SabToken&) = default;
};

struct AcisToken {
  enum class Kind : std::uint8_t {
    Word = 0,
    Pointer = 1,
    Integer = 2,
    Real = 3,
    CountedString = 4,
    Position = 5,
    True = 6,
    False = 7,
    Terminator = 8,
    Keyword = 9,
    Enum = Keyword,  // the name the SAT and SAB readers and writers give the keyword kind
    Sab = 10,
  };

  Kind kind = Kind::Terminator;
  std::string text;              // Word, CountedString, Keyword
  std::int64_t integer = 0;      // Pointer (32-bit range), Integer
  double real = 0.0;             // Real
  std::array<double, 3> xyz{};   // Position
  SabToken sab;                  // Sab

  static AcisToken word(std::string t) { return with_text(Kind::Word, std::move(t)); }
  static AcisToken keyword(std::string t) { return with_text(Kind::Keyword, std::move(t)); }
  static AcisToken counted_string(std::string t) { return with_text(Kind::CountedString, std::move(t)); }
  static AcisToken pointer(std::int32_t index) {
    AcisToken token;
    token.kind = Kind::Pointer;
    token.integer = index;
    return token;
  }
  static AcisToken integer_value(std::int64_t v) {
    AcisToken token;
    token.kind = Kind::Integer;
    token.integer = v;
    return token;
  }
  static AcisToken real_value(double v) {
    AcisToken token;
    token.kind = Kind::Real;
    token.real = v;
    return token;
  }
  static AcisToken position(double x, double y, double z) {
    AcisToken token;
    token.kind = Kind::Position;
    token.xyz = {x, y, z};
    return token;
  }
  static AcisToken logical(bool value) {
    AcisToken token;
    token.kind = value ? Kind::True : Kind::False;
    return token;
  }
  static AcisToken terminator() { return AcisToken{}; }
  static AcisToken raw(std::uint8_t type, std::vector<std::uint8_t> data) {
    AcisToken token;
    token.kind = Kind::Sab;
    token.sab = {type, std::move(data)};
    return token;
  }

  std::int32_t pointer_index() const { return static_cast<std::int32_t>(integer); }

  friend bool operator==(const AcisToken&, const AcisToken&) = default;

 private:
  static AcisToken with_text(Kind kind, std::string t) {
    AcisToken token;
    token.kind = kind;
    token.text = std::move(t);
    return token;
  }
};

// One value of an ACIS record: the SAT and SAB readers and writers name it
// AcisValue, the SAT writer's text form SatValue.
using AcisValue = AcisToken;
using SatValue = AcisToken;

// One record: its values are `tokens`, its attribute index `link` and its
// history number `link_value`, the names the placement and transform code uses.
struct AcisRecord {
  std::string type_name;
  std::vector<AcisToken> tokens;
  std::int32_t index = 0;
  std::int32_t link = -1;
  std::int32_t link_value = -1;
  std::optional<std::string> name_head;
  std::optional<std::string> source_text;

  friend bool operator==(const AcisRecord&, const AcisRecord&) = default;
};

struct AcisHeader {
  std::optional<double> resnor = 1e-10;
  std::string product_id = "kestrand";
  std::string acis_version = "ACIS 7.0";
  std::string date = "Thu Jan 01 00:00:00 2023";
  std::uint64_t record_count = 0;
  std::uint64_t body_count = 0;
  double units = 10.0;
  double resabs = 1e-6;
  std::uint32_t version_major = 7;
  std::uint32_t version_minor = 0;
  std::uint32_t version_point = 0;
  bool history_flag = false;

  std::uint32_t version_number() const { return version_major * 100 + version_minor * 10 + version_point; }
  void set_version_number(std::uint32_t number) {
    version_major = number / 100;
    version_minor = (number / 10) % 10;
    version_point = number % 10;
  }

  friend bool operator==(const AcisHeader&, const AcisHeader&) = default;
};

struct AcisModel {
  AcisHeader header;
  std::vector<AcisRecord> records;
  friend bool operator==(const AcisModel&, const AcisModel&) = default;
};

// The values of a "transform" record: p' = p A s + t with p a row vector.
struct AcisTransform {
  std::array<double, 9> a{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
  Vector3 translation;
  double scale = 1.0;

  Vector3 apply(const Vector3& p) const {
    return {(p.x * a[0] + p.y * a[3] + p.z * a[6]) * scale + translation.x,
            (p.x * a[1] + p.y * a[4] + p.z * a[7]) * scale + translation.y,
            (p.x * a[2] + p.y * a[5] + p.z * a[8]) * scale + translation.z};
  }
  friend bool operator==(const AcisTransform&, const AcisTransform&) = default;
};

AcisHeader default_acis_header();

}  // namespace kestrand
