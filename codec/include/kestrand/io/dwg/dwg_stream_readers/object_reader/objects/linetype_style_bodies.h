// The records of the complex line-style readers: a definition or one of the
// components it is built from, each after a common head.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrand {

struct LinetypeStyleHead {
  std::string name;
  std::int32_t head_word = 0;
  std::int32_t component_type = 0;
  std::array<std::uint8_t, 16> identifier{};  // all zero when not stored
  friend bool operator==(const LinetypeStyleHead&, const LinetypeStyleHead&) = default;
};

struct LinetypeDefinitionBody {
  bool first_flag = false;
  double first_value = 0.0;
  double second_value = 0.0;
  std::int32_t definition_word = 0;
  std::array<bool, 4> flags{};
  std::uint64_t component = 0;
  friend bool operator==(const LinetypeDefinitionBody&, const LinetypeDefinitionBody&) = default;
};

struct LinetypePatternEntry {
  std::array<bool, 5> flags{};
  std::array<double, 3> values{};
  std::array<std::int32_t, 2> words{};
  friend bool operator==(const LinetypePatternEntry&, const LinetypePatternEntry&) = default;
};

struct LinetypePatternBlock {
  std::array<bool, 2> flags{};
  std::int32_t word = 0;
  std::array<double, 2> values{};
  std::uint8_t two_bits = 0;
  std::vector<LinetypePatternEntry> entries;
  friend bool operator==(const LinetypePatternBlock&, const LinetypePatternBlock&) = default;
};

// Component type 1.
struct LinetypeSymbolBody {
  std::array<double, 2> values{};
  std::array<bool, 2> flags{};
  std::uint64_t handle = 0;
  friend bool operator==(const LinetypeSymbolBody&, const LinetypeSymbolBody&) = default;
};

// Component type 2: (handle, value) pairs.
struct LinetypeCompoundBody {
  std::vector<std::pair<std::uint64_t, double>> parts;
  friend bool operator==(const LinetypeCompoundBody&, const LinetypeCompoundBody&) = default;
};

struct LinetypePointEntry {
  std::uint64_t handle = 0;
  std::array<bool, 5> flags{};
  bool flag = false;
  std::array<std::int32_t, 3> words{};
  std::array<double, 3> values{};
  std::int32_t last_word = 0;
  friend bool operator==(const LinetypePointEntry&, const LinetypePointEntry&) = default;
};

// Component type 4.
struct LinetypePointBody {
  std::vector<LinetypePointEntry> entries;
  std::uint64_t further_handle = 0;
  friend bool operator==(const LinetypePointBody&, const LinetypePointBody&) = default;
};

// Component type 6.
struct LinetypeInternalBody {
  LinetypePatternBlock pattern;
  std::array<std::int32_t, 2> words{};
  bool flag = false;
  std::int32_t last_word = 0;
  friend bool operator==(const LinetypeInternalBody&, const LinetypeInternalBody&) = default;
};

struct LinetypeComponentBody {
  double value = 0.0;
  std::uint8_t byte = 0;
  // Types 1, 2, 3 (the pattern block alone), 4 and 6.
  std::variant<LinetypeSymbolBody, LinetypeCompoundBody, LinetypePatternBlock, LinetypePointBody,
               LinetypeInternalBody>
      body;
  friend bool operator==(const LinetypeComponentBody&, const LinetypeComponentBody&) = default;
};

struct LinetypeStyleBody {
  LinetypeStyleHead head;
  // Nothing for a component type the reader does not decode.
  std::variant<std::monostate, LinetypeDefinitionBody, LinetypeComponentBody> body;
  // The component type of a record left undecoded, for the read diagnostics.
  std::optional<std::int32_t> dropped_component_type;
  friend bool operator==(const LinetypeStyleBody&, const LinetypeStyleBody&) = default;
};

}  // namespace kestrand
