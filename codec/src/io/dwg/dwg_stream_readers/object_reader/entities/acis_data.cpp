// One ACIS data block of a modeler record: a version word, then either
// length-prefixed SAT text blocks with their characters substituted, or SAB
// bytes up to their end-marker record.
#include <algorithm>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/modeler_fields_p.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace modeler_fields {

std::string decode_sat_bytes(std::vector<std::uint8_t> bytes) {
  // The stored characters above the space are mirrored around 159/2.
  for (std::uint8_t& byte : bytes) {
    if (byte > 32) byte = static_cast<std::uint8_t>(159 - byte);
  }
  const std::string raw(bytes.begin(), bytes.end());
  return sat_text_body(vorn::utf8_repair(raw));
}

bool has_sab_header(const std::vector<std::uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.starts_with("ACIS BinaryFile") || text.starts_with("ASM BinaryFile");
}

std::optional<std::size_t> sab_consumed(const std::vector<std::uint8_t>& bytes) {
  auto parsed = parse_sab(bytes);
  if (!parsed.ok()) return std::nullopt;
  return parsed->end_position;
}

namespace {

// Whether a parse of the first `size` bytes of SAB data may have stopped only
// because the bytes ended there (a parse of more bytes could differ).
bool sab_parse_reached_end(const vorn::Result<SabReadResult, SabReadError>& parsed, std::size_t size) {
  if (parsed.ok()) return parsed->end_position >= size;
  const SabReadError& error = parsed.error();
  // A value cut by the end of the bytes, or that end taken for a type byte.
  return error.kind == SabReadError::Truncated ||
         (error.kind == SabReadError::UnexpectedType && error.position >= size);
}

}  // namespace

SabWindowRead read_sab_window(BitReader& main, std::int64_t data_start, std::uint64_t available) {
  constexpr std::uint64_t kFirstWindow = 4096;
  SabWindowRead read;
  std::uint64_t window = std::min(available, kFirstWindow);
  for (;;) {
    main.seek_bits(data_start);
    read.bytes = main.read_bytes(window);
    read.copied += read.bytes.size();
    const auto parsed = parse_sab(read.bytes);
    if (window < available && sab_parse_reached_end(parsed, read.bytes.size())) {
      window = std::min(available, 2 * window);
      continue;
    }
    if (parsed.ok()) read.end_position = parsed->end_position;
    return read;
  }
}

std::uint64_t bits_before(const BitReader& main, std::int64_t end_bit) {
  const std::int64_t left = end_bit - main.bit_position();
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

}  // namespace modeler_fields

namespace modeler_fields {

AcisCopyBudget acis_copy_budget(const MergedReader& reader) {
  constexpr std::uint64_t kFloor = std::uint64_t{1} << 20;
  return AcisCopyBudget{2 * (reader.main_bits_remaining() / 8) + kFloor};
}

}  // namespace modeler_fields

std::optional<AcisData> DwgObjectReader::read_acis_data(MergedReader& reader, int mode, std::int64_t end_bit) {
  return modeler_fields::read_acis_data_within(reader, mode, end_bit, nullptr);
}

std::optional<AcisData> modeler_fields::read_acis_data_within(MergedReader& reader, int mode, std::int64_t end_bit,
                                                              AcisCopyBudget* copy_budget) {
  if (reader.any_failed() || reader.main_bits_remaining() < 11) return std::nullopt;
  BitReader& main = reader.main();
  const bool bounded = mode == 1;
  const std::int64_t start = main.bit_position();
  const auto reject = [&]() -> std::optional<AcisData> {
    main.seek_bits(start);
    return std::nullopt;
  };

  if (main.ensure_bits(1)) main.read_bit();
  std::uint16_t version = 0;
  switch (main.read_2bits()) {
    case 0: version = static_cast<std::uint16_t>(main.read_raw_short()); break;
    case 1: version = main.read_raw_char(); break;
    default: return reject();
  }

  if (version == 1) {
    std::vector<std::uint8_t> bytes;
    for (;;) {
      const std::int32_t size = main.read_bit_long();
      if (size == 0) break;
      const std::uint64_t room = bounded ? bits_before(main, end_bit) / 8 : reader.main_bits_remaining() / 8;
      if (size < 0 || static_cast<std::uint64_t>(size) > room) return reject();
      const std::vector<std::uint8_t> block = main.read_bytes(static_cast<std::uint64_t>(size));
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    if (bytes.empty()) return reject();
    AcisData data;
    data.sat_text = decode_sat_bytes(std::move(bytes));
    data.version = 1;
    data.is_binary = false;
    return data;
  }
  if (version != 2) return reject();

  const std::int64_t data_start = main.bit_position();
  std::uint64_t budget = reader.main_bits_remaining();
  if (bounded) budget = std::min(budget, bits_before(main, end_bit));
  // The header is looked at before the rest of the record is copied: a loft
  // list of profiles that are not SAB would otherwise copy it once per profile.
  {
    constexpr std::uint64_t kHeaderBytes = 15;
    if (!has_sab_header(main.read_bytes(std::min<std::uint64_t>(kHeaderBytes, budget / 8)))) return reject();
    main.seek_bits(data_start);
  }
  if (copy_budget && copy_budget->left == 0) return reject();
  modeler_fields::SabWindowRead read = modeler_fields::read_sab_window(main, data_start, budget / 8);
  std::vector<std::uint8_t>& bytes = read.bytes;
  const std::optional<std::size_t> consumed = read.end_position;
  if (!consumed || *consumed > bytes.size()) {
    if (copy_budget) copy_budget->spend(read.copied);
    return reject();
  }
  main.seek_bits(data_start + 8 * static_cast<std::int64_t>(*consumed));
  bytes.resize(*consumed);
  AcisData data;
  data.sab_data = std::move(bytes);
  data.version = 2;
  data.is_binary = true;
  return data;
}

}  // namespace kestrand
