// Entities stored as DWG bits inside other objects (surface profiles, loft
// curves, solid-history entities): only the geometry's bits, a type code and a
// bit count. Kinds without a decoder, and bits that do not decode cleanly,
// stay raw so that they are written back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "kestrand/entities/cad_entity.h"
#include "kestrand/io/dwg/dwg_stream_readers/merged_reader.h"
#include "kestrand/io/dwg/dwg_stream_writers/bit_writer.h"
#include "kestrand/support/loft_roundtrip.h"

namespace kestrand {

struct EmbeddedRawBits {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bit_count = 0;
  std::int32_t type_code = 0;
};

// A decoded entity (POINT, LINE, ARC, CIRCLE, ELLIPSE, SPLINE, LWPOLYLINE, REGION, RAY, XLINE)
// or the bits kept as they were.
using EmbeddedEntity = std::variant<CadEntity, EmbeddedRawBits>;

struct EmbeddedBits {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bit_count = 0;
  std::int32_t type_code = 0;
};

// The bits are read in the layouts of the given version class; a REGION whose
// version class is not that of its version (or of no known version) stays raw.
std::optional<EmbeddedEntity> decode_embedded_entity(std::int16_t type_code, std::uint64_t bit_count,
                                                     std::span<const std::uint8_t> bytes,
                                                     DwgVersionClass version_class, DwgVersion version);
// The same with the version class of the version.
std::optional<EmbeddedEntity> decode_embedded_entity(std::int16_t type_code, std::uint64_t bit_count,
                                                     std::span<const std::uint8_t> bytes, DwgVersion version);
std::optional<EmbeddedEntity> read_embedded_bits(MergedReader& reader, std::int16_t type_code,
                                                 std::uint64_t bit_count, DwgVersionClass version_class,
                                                 DwgVersion version);
std::optional<EmbeddedEntity> read_embedded_bits(MergedReader& reader, std::int16_t type_code,
                                                 std::uint64_t bit_count, DwgVersion version);
// None for an entity kind this encoder cannot write as bits: the callers then
// write the bits kept as read, or leave the entity out with a diagnostic.
std::optional<EmbeddedBits> encode_embedded_entity(const EmbeddedEntity& record, DwgVersionClass version_class,
                                                   DwgVersion version);
std::optional<EmbeddedBits> encode_embedded_entity(const EmbeddedEntity& record, DwgVersion version);
bool embedded_bits_match(const EmbeddedBits& encoded, std::int32_t type_code, std::uint64_t bit_count,
                         std::span<const std::uint8_t> bytes);

// The loft-curve codec of the round-trip records (R2010 and later layout, AC1032).
LoftCurveCodec dwg_loft_curve_codec();

}  // namespace kestrand
