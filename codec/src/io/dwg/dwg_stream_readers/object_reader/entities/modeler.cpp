// The modeler data of REGION, 3DSOLID, BODY, the surfaces, solid-history
// records and embedded modeler entities: the ACIS shape, wireframe data, a
// second ACIS block, material entries and a GUID block.
#include <limits>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/modeler_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::read_list;

namespace {

// Decodes solid-model data in file order: ACIS block, wireframe with silhouettes, second ACIS
// block, materials, GUID. One common routine does the work, and three public entry points select
// its mode through flags. Bounded mode, used for embedded payloads, holds the data to a stated end
// bit and can fail; the other two modes return whatever was read. The ACIS version found first
// also steers the material part later.
ModelerSilhouette read_silhouette(MergedReader& reader, DwgVersionClass version_class) {
  ModelerSilhouette silhouette;
  // The id is a BLL from class 5 and a BL before that; both are widened to 64 bits.
  silhouette.viewport_id = version_class >= 5 ? static_cast<std::int64_t>(reader.read_bit_long_long())
                                              : static_cast<std::int64_t>(reader.read_bit_long());
  silhouette.target = bd3(reader);
  silhouette.view_direction = bd3(reader);
  silhouette.up_direction = bd3(reader);
  silhouette.perspective = flag(reader);
  silhouette.has_wires = flag(reader);
  if (silhouette.has_wires) {
    read_list(reader, silhouette.wires, reader.read_checked_count(), 16,
              [&] { return DwgObjectReader::read_modeler_wire(reader); });
  }
  return silhouette;
}

// The SAT or SAB form of the first ACIS block. False: bounded mode failed.
// `stop` is set when an AC1021+ SAB run filled the main data, which then
// holds nothing else.
bool read_first_acis(ModelerData& out, MergedReader& reader, DwgVersionClass version_class, bool bounded,
                     std::int64_t end_bit, bool& stop) {
  using namespace modeler_fields;
  BitReader& main = reader.main();
  flag(reader);  // spare bit
  out.version = static_cast<std::uint16_t>(reader.read_bit_short());
  // Outside bounded mode, any version other than 1 is handled as SAB.
  if (bounded && out.version != 1 && out.version != 2) return false;

  if (out.version == 1) {
    std::vector<std::uint8_t> bytes;
    // SAT text comes as blocks, each a BL byte count and its bytes, ended by a count of zero.
    // Blocks are joined before decoding, so the decoder gets the whole text at once.
    for (;;) {
      const std::int32_t size = reader.read_bit_long();
      if (bounded && (size < 0 || static_cast<std::uint64_t>(size) > bits_before(main, end_bit) / 8)) return false;
      const std::int64_t accepted = reader.checked_count_per_item(size, 8);
      if (accepted <= 0) break;
      const std::vector<std::uint8_t> block = reader.read_bytes(static_cast<std::uint64_t>(accepted));
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    out.sat_text = bytes.empty() ? std::string() : decode_sat_bytes(std::move(bytes));
    out.binary = false;
    return true;
  }

  out.binary = true;
  // SAB data has no stored length, so the code reads all it may, asks the parser how much was
  // used, then seeks back relative to this position.
  const std::int64_t data_start = main.bit_position();
  if (bounded) {
    if (data_start > end_bit) return false;
    std::vector<std::uint8_t> bytes = reader.read_bytes(static_cast<std::uint64_t>(end_bit - data_start) / 8);
    const auto consumed = sab_consumed(bytes);
    if (!consumed || *consumed == 0 || *consumed > bytes.size()) return false;
    bytes.resize(*consumed);
    out.sab_bytes = std::move(bytes);
    // Example: start 100 and end 500 give 50 bytes; if 30 are consumed, the stream returns to bit
    // 340, where the wireframe flag lies.
    reader.seek_main_bits(data_start + 8 * static_cast<std::int64_t>(out.sab_bytes.size()));
    return true;
  }
  std::vector<std::uint8_t> bytes = reader.read_bytes(reader.main_bytes_remaining());
  const std::size_t read = bytes.size();
  const auto consumed = sab_consumed(bytes);
  if (version_class < 4) {
    // An unparsable run keeps everything read, and the stream stays after it.
    if (consumed) {
      bytes.resize(std::min(read, *consumed));
      reader.seek_main_bits(data_start + 8 * static_cast<std::int64_t>(bytes.size()));
    }
    out.sab_bytes = std::move(bytes);
    return true;
  }
  // An unparsable run counts as fully used, which sets stop below. With 40 bytes read, 40 consumed
  // stops the record, while 30 consumed lets the later fields be read.
  const std::size_t used = consumed ? *consumed : read;
  bytes.resize(std::min(read, used));
  out.sab_bytes = std::move(bytes);
  main.seek_bits(data_start + 8 * static_cast<std::int64_t>(used));
  stop = used == read;
  return true;
}

}  // namespace

// Shared by the wireframe list and the silhouettes. The three rotation, reflection and shear flags
// are stored only with a transform, so has_transform guards them along with the vectors.
ModelerWire DwgObjectReader::read_modeler_wire(MergedReader& reader) {
  ModelerWire wire;
  const std::uint8_t type = reader.read_raw_char();
  // Types above 4 are stored as 0.
  wire.wire_type = type <= 4 ? type : 0;
  wire.selection_marker = reader.read_bit_long();
  const std::int16_t color = reader.read_bit_short();
  // Other values keep their low byte as the color index, so 257 becomes index 1.
  wire.color = color == 0     ? CadColor::by_block()
               : color == 256 ? CadColor::by_layer()
                              : CadColor::index(static_cast<std::uint8_t>(color & 0xFF));
  wire.acis_index = reader.read_bit_long();
  read_list(reader, wire.points, reader.read_checked_count(), 6, [&] { return bd3(reader); });
  wire.has_transform = flag(reader);
  if (wire.has_transform) {
    wire.axis_x = bd3(reader);
    wire.axis_y = bd3(reader);
    wire.axis_z = bd3(reader);
    wire.translation = bd3(reader);
    wire.scale = bd3(reader);
    wire.has_rotation = flag(reader);
    wire.has_reflection = flag(reader);
    wire.has_shear = flag(reader);
  }
  return wire;
}

// Returns nullopt in bounded mode only: every failing path here and in read_first_acis tests
// bounded first or lies inside its branch. Two callers dereference the result unchecked and rely
// on this, so a new failure path must keep the rule.
std::optional<ModelerData> DwgObjectReader::read_modeler_common(MergedReader& reader, DwgVersionClass version_class,
                                                                DwgVersion version, bool data_store, bool trailing,
                                                                bool force_first_bit, bool bounded,
                                                                std::int64_t end_bit) {
  const bool from_ac1021 = version_class >= 4;
  const bool from_ac1027 = version_at_least(version, DwgVersion::AC1027);
  ModelerData out;
  // From AC1027 the empty bit is read only when forced; otherwise the block counts as empty
  // exactly when the data store does not hold it.
  out.acis_empty = (force_first_bit || !from_ac1027) ? flag(reader) : !data_store;

  if (data_store) {
    // The SAB bytes lie in the file's data store; the file reader adds them.
    out.version = from_ac1027 ? 2 : 0;
    out.binary = from_ac1027;
  } else if (out.acis_empty) {
    out.version = 0;
    out.binary = false;
  } else {
    bool stop = false;
    if (!read_first_acis(out, reader, version_class, bounded, end_bit, stop)) return std::nullopt;
    // The main data is used up, so the remaining fields keep their defaults.
    if (stop) return out;
  }

  out.wireframe_present = flag(reader);
  if (out.wireframe_present) {
    out.point_present = flag(reader);
    if (out.point_present) out.point = bd3(reader);
    out.isoline_count = static_cast<std::uint32_t>(reader.read_bit_long());
    out.wires_present = flag(reader);
    if (out.wires_present) {
      read_list(reader, out.wires, reader.read_checked_count(), 16, [&] { return read_modeler_wire(reader); });
    }
    read_list(reader, out.silhouettes, reader.read_checked_count(), 16,
              [&] { return read_silhouette(reader, version_class); });
  }

  // The bit always follows wireframe data and is always expected in bounded mode. Otherwise it is
  // read from AC1021 up to but not including AC1027, and in older releases only if main data
  // remains.
  const bool trailing_bit = out.wireframe_present || bounded ||
                            (!from_ac1027 && (from_ac1021 || reader.main_bits_remaining() > 0));
  if (trailing_bit) {
    out.trailing_acis_empty = flag(reader);
    // Without trailing, the bit is still consumed but no second block is read.
    if (trailing && !out.trailing_acis_empty) out.trailing_acis = read_acis_data(reader, bounded ? 1 : 0, end_bit);
  }

  if (from_ac1021) {
    // Below version 2 one BL stands here; it is read and dropped to keep the GUID fields in place.
    if (out.version < 2) {
      reader.read_bit_long();
    } else {
      read_list(reader, out.materials, reader.read_checked_count(), 12, [&] {
        ModelerMaterialEntry entry;
        entry.first_index = static_cast<std::uint32_t>(reader.read_bit_long());
        entry.second_index = static_cast<std::uint32_t>(reader.read_bit_long());
        // In bounded mode the handle is taken from the main data, in line with the two indices.
        entry.material = bounded ? reader.read_handle_from_main() : reader.read_handle_reference();
        entry.has_material = entry.material != 0;
        return entry;
      });
    }
  }
  if (from_ac1027) {
    out.guid_flag = flag(reader);
    out.guid_data1 = static_cast<std::uint32_t>(reader.read_bit_long());
    out.guid_data2 = static_cast<std::uint16_t>(reader.read_bit_short());
    out.guid_data3 = static_cast<std::uint16_t>(reader.read_bit_short());
    // With fewer than 64 bits left these eight bytes are not read and the field keeps its initial
    // value.
    if (reader.main().ensure_bits(64)) reader.main().read_raw_bytes(out.guid_data4.data(), out.guid_data4.size());
    out.guid_trailer = static_cast<std::uint32_t>(reader.read_bit_long());
  }
  // Most reads above do not look at end_bit, so an overrun is caught here, after the fact.
  if (bounded && reader.main().bit_position() > end_bit) return std::nullopt;
  return out;
}

ModelerData DwgObjectReader::read_modeler_geometry(MergedReader& reader, DwgVersionClass version_class,
                                                   DwgVersion version, bool data_store) {
  // The arguments ask for the trailing block, no forced empty bit and no bound; end_bit is then
  // unused.
  return *read_modeler_common(reader, version_class, version, data_store, true, false, false, 0);
}

// Succeeds only if the payload fills exactly bit_length bits, padding included. On failure the
// reader is left where it stopped, not moved back to the start.
std::optional<ModelerData> DwgObjectReader::read_embedded_modeler_payload(MergedReader& reader,
                                                                          DwgVersionClass version_class,
                                                                          DwgVersion version,
                                                                          std::int64_t bit_length) {
  BitReader& main = reader.main();
  const std::int64_t start = main.bit_position();
  // Tested by subtraction, because start + bit_length could overflow before any comparison.
  if (bit_length < 0 || bit_length > std::numeric_limits<std::int64_t>::max() - start) return std::nullopt;
  const std::int64_t end = start + bit_length;
  if (static_cast<std::uint64_t>(end) > main.byte_length() * 8) return std::nullopt;
  auto data = read_modeler_common(reader, version_class, version, false, true, true, true, end);
  if (!data) return std::nullopt;
  // Up to seven zero bits pad the entity to its stated length.
  const std::int64_t padding = end - main.bit_position();
  // With end 500 and position 495, five padding bits remain; a gap of 8 or more means the payload
  // did not fill its length.
  if (padding < 0 || padding > 7) return std::nullopt;
  bool clean = true;
  for (std::int64_t i = 0; i < padding; ++i) {
    if (flag(reader)) clean = false;
  }
  if (!clean) return std::nullopt;
  return data;
}

// The empty bit is read in every release here, and the second ACIS block is never read, though its
// flag bit may be.
ModelerData DwgObjectReader::read_history_modeler_payload(MergedReader& reader, DwgVersionClass version_class,
                                                          DwgVersion version) {
  return *read_modeler_common(reader, version_class, version, false, false, true, false, 0);
}

}  // namespace kestrand
