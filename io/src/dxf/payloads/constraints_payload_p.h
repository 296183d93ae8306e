// The parametric constraints a drawing carries in its VORN_CONSTRAINTS header
// variable: {"version": 1, "constraints": [...], "parametric": {...}}.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/constraints.h"

namespace vorn::doc {
struct Drawing;
}  // namespace vorn::doc

namespace vorn::io {

inline constexpr std::size_t kConstraintsPayloadLimit = 67'108'864;
inline constexpr std::size_t kMaxPayloadConstraints = 1'000'000;

namespace constraints {

// The decoded payload. Every record may be a JSON object (members by exact
// name, unknown ones skipped, a repeated one fails) or an array of its member
// values in this order; missing optional members take their defaults.
struct Payload {
  std::uint32_t version = 0;                  // required
  std::vector<doc::Constraint> constraints;   // default empty
  doc::Parametric parametric;                 // default: no parameters, default settings

  static Result<Payload> from_json(std::string_view text);
};

}  // namespace constraints

// The payload the drawing takes: none for a text over 64 MiB, a text that does
// not decode, a version other than 1 or more than 1,000,000 constraints.
std::optional<constraints::Payload> parse_constraints_payload(std::string_view text);

// Replaces the drawing's constraints and parametric data (parameters and
// settings) by the payload's (never merged).
void store_constraints_payload(doc::Drawing& drawing, constraints::Payload payload);

}  // namespace vorn::io
