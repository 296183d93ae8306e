// The records of an OLE property set stream (summary information inside
// embedded compound files): its sections and typed values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kestrand/entities/chunked_bytes.h"

namespace kestrand {

// Models a property set stream as plain value records: a stream holds sections, a section holds id
// and value pairs, and each value pairs a kind with one field per payload shape. Values nest,
// since a vector's elements are themselves values, which is why this type is declared ahead of its
// definition. Equality runs member by member down the whole tree.
struct PropertyValue;

// Equality includes the as-read members, so equal texts with different original bytes compare
// unequal.
struct PropertyCodePageString {
  std::string text;
  std::string text_as_read;
  ChunkedBytes bytes_as_read;
  std::uint16_t code_page = 1252;
  std::uint16_t code_page_as_read = 1252;
  friend bool operator==(const PropertyCodePageString&, const PropertyCodePageString&) = default;
};

struct PropertyClipboard {
  std::uint32_t format = 0;
  ChunkedBytes data;
  friend bool operator==(const PropertyClipboard&, const PropertyClipboard&) = default;
};

struct PropertyDictionary {
  std::vector<std::pair<std::uint32_t, std::string>> entries;
  friend bool operator==(const PropertyDictionary&, const PropertyDictionary&) = default;
};

struct PropertyVector {
  std::uint16_t element_type = 0;
  std::vector<PropertyValue> elements;
  // Defined after PropertyValue, because comparing elements needs that type complete, while
  // PropertyValue itself holds a PropertyVector by value.
  friend bool operator==(const PropertyVector&, const PropertyVector&);
};

struct PropertyRaw {
  std::uint32_t type = 0;
  ChunkedBytes bytes;
  friend bool operator==(const PropertyRaw&, const PropertyRaw&) = default;
};

struct PropertyValue {
  // Numbered by position, not by OLE type code: Bool is 6 here but VT_BOOL is 11, so casting
  // between them gives wrong kinds.
  enum class Kind : std::uint8_t {
    Empty, Null, I2, I4, R4, R8, Bool, UI2, UI4, I8, UI8,
    CodePageString, UnicodeString, FileTime, Blob, ClipboardData, Clsid, Dictionary, Vector, Raw,
  };
  Kind kind = Kind::Empty;
  std::int64_t integer = 0;   // I2, I4, I8, Bool (0/1)
  std::uint64_t unsigned_value = 0;  // UI2, UI4, UI8, FileTime
  double real = 0.0;          // R4, R8
  std::string text;           // UnicodeString
  PropertyCodePageString code_page_string;
  ChunkedBytes blob;          // Blob
  PropertyClipboard clipboard;
  std::array<std::uint8_t, 16> clsid{};
  PropertyDictionary dictionary;
  PropertyVector vector;
  PropertyRaw raw;
  // Compares every field whatever the kind, so a value left in an unused field makes two values
  // differ.
  friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};

inline bool operator==(const PropertyVector& a, const PropertyVector& b) {
  return a.element_type == b.element_type && a.elements == b.elements;
}

struct PropertySection {
  std::array<std::uint8_t, 16> fmtid{};
  // Nothing here enforces unique ids, and equality depends on the order of the pairs.
  std::vector<std::pair<std::uint32_t, PropertyValue>> properties;  // by id
  friend bool operator==(const PropertySection&, const PropertySection&) = default;
};

struct PropertySetStream {
  std::uint16_t version = 0;
  std::uint32_t system_identifier = 0;
  std::array<std::uint8_t, 16> clsid{};
  std::vector<PropertySection> sections;
  friend bool operator==(const PropertySetStream&, const PropertySetStream&) = default;
};

}  // namespace kestrand
