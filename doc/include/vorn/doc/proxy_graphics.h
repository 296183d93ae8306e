// Decoding of proxy-entity graphics: the byte stream of drawing commands that
// kept records of unmodelled types carry becomes plain flat entities (Line,
// Arc, Circle, Ellipse, LwPolyline, Text and solid Hatch fills).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vorn/doc/entity.h"

namespace vorn::doc {

// The drawing's names by table index, supplied by the import.
struct ProxyNameTables {
  std::vector<std::string> layers;
  std::vector<std::string> linetypes;
  std::vector<std::pair<std::string, std::string>> text_styles;  // (name, font file)
};

// Never fails: a damaged stream yields the entities decoded before the damage.
// At most 100,000 entities; each gets `handle`.
std::vector<Entity> decode_proxy_graphics(std::span<const std::uint8_t> bytes, const ProxyNameTables& tables,
                                          Handle handle);

}  // namespace vorn::doc
