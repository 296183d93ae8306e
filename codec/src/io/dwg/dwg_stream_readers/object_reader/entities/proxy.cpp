// ACAD_PROXY_ENTITY: its few fields, then the rest of the record kept
// bit-exact so that the entity can be written back unchanged.
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy_entity.h"

namespace kestrand {

using entity_fields::flag;

namespace {

// The largest bit count a 32-bit field holds. Counts are capped to it before they are narrowed, as
// 0x100000008 would otherwise wrap to 8.
constexpr std::uint64_t kMaxBits = 0xFFFFFFFFull;

// n bits, most significant first, into a zeroed buffer.
template <class ReadBit>
std::vector<std::uint8_t> collect_bits(std::uint64_t n, ReadBit&& read_bit) {
  // Rounds up to whole bytes: 13 bits take 2 bytes, and the last 3 bits of the second stay zero.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((n + 7) / 8), 0);
  for (std::uint64_t i = 0; i < n; ++i) {
    // Bit 10 goes into byte 1 under the mask 0x80 >> 2, which is 0x20.
    if (read_bit()) bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (0x80u >> (i % 8)));
  }
  return bytes;
}

// Passes the exact bit count along with the bytes, since the byte count alone can't tell how much
// of the last byte is used.
ChunkedBinaryData chunks_of(const std::vector<std::uint8_t>& bytes, std::uint64_t bits, std::uint8_t flag_value) {
  return split_binary_chunks(bytes, static_cast<std::uint32_t>(std::min(bits, kMaxBits)), flag_value);
}

}  // namespace

// Drains the main bits, then the text bits, then the handles, so the caller must have read its own
// fields first. `reference` is the handle that relative references are resolved against.
ProxyPayload read_proxy_payload(MergedReader& reader, std::uint64_t reference) {
  ProxyPayload payload;
  const bool healthy = !reader.any_failed();

  const std::uint64_t main_bits = healthy ? reader.main_bits_remaining() : 0;
  BitReader& main = reader.main();
  // ensure_bits is tested before each read. Where it refuses, the bit is stored as zero, so the
  // buffer still has the length that main_bits announces.
  const auto main_bytes = collect_bits(main_bits, [&] { return main.ensure_bits(1) && main.read_bit(); });
  payload.main_data = chunks_of(main_bytes, main_bits, 1);

  BitReader* text = reader.text();
  std::uint64_t text_bits = 0;
  // Without a usable text stream text_bits stays 0, and collect_bits then never calls the lambda
  // that dereferences `text`.
  if (text != nullptr && !text->failed() && text->text_cursor() >= 0 && text->text_end() >= 0) {
    // The clamp keeps a cursor past the end from turning into a huge unsigned count.
    text_bits = static_cast<std::uint64_t>(std::max<std::int64_t>(text->text_end() - text->text_cursor(), 0));
  }
  const auto text_bytes = collect_bits(text_bits, [&] { return text->read_bit_at_saved_position(); });
  payload.text_data = chunks_of(text_bytes, text_bits, 1);

  // Checks again because the reads above can fail the reader too. The main and text data are then
  // returned without handles.
  if (!healthy || reader.any_failed()) return payload;
  BitReader& handles = reader.handle_source();
  std::uint64_t budget = reader.handle_bits_remaining();
  if (version_at_least(reader.version(), DwgVersion::AC1024)) budget = std::min(budget, reader.handle_stream_size);
  // A handle starts with a full byte for its code and length, so fewer than 8 bits can't hold one.
  while (budget >= 8) {
    const std::int64_t before = handles.bit_position();
    std::uint8_t code = 0;
    // What read_handle_reference_relative reads, also giving the reference code for the kind.
    const std::uint64_t value = MergedReader::read_handle_in(handles, reference, code);
    const std::int64_t consumed = handles.bit_position() - before;
    // Stops on a read that made no progress, which would loop forever, and on one that ran over:
    // with 16 bits left, a reference of 24 bits is dropped.
    if (consumed <= 0 || static_cast<std::uint64_t>(consumed) > budget || handles.failed()) break;
    payload.handles.push_back(ProxyHandleRef{value, reference_kind(code)});
    budget -= static_cast<std::uint64_t>(consumed);
  }
  return payload;
}

void DwgObjectReader::read_proxy_entity(ProxyEntityResult& out, MergedReader& reader, DwgVersionClass version_class,
                                        DwgVersion version, std::vector<std::uint8_t> graphics,
                                        std::uint64_t own_handle) {
  ProxyEntityRecord proxy;
  proxy.class_id = static_cast<std::uint32_t>(reader.read_bit_long());
  if (version_at_least(version, DwgVersion::AC1018)) proxy.text = reader.read_text();
  if (version_at_least(version, DwgVersion::AC1032)) {
    // From AC1032 the two versions are stored apart and packed here into the older form:
    // maintenance 3 and format 33 give 0x00030021. The branch below splits the same packed value
    // instead.
    proxy.format_version = static_cast<std::uint32_t>(reader.read_bit_long());
    proxy.maintenance_version = static_cast<std::uint32_t>(reader.read_bit_long());
    proxy.drawing_format = (proxy.maintenance_version << 16) | (proxy.format_version & 0xFFFFu);
  } else {
    const std::int32_t format = reader.read_bit_long();
    proxy.drawing_format = static_cast<std::uint32_t>(format);
    proxy.format_version = proxy.drawing_format & 0xFFFFu;
    // The high half as an unsigned value: a maintenance version above 0x7FFF is not sign-extended.
    proxy.maintenance_version = static_cast<std::uint32_t>(format) >> 16;
  }
  if (version_class > 1) proxy.data_format_is_dxf = flag(reader);

  // Must follow the last field read, because it takes all that remains of the main data.
  ProxyPayload payload = read_proxy_payload(reader, own_handle);
  // When the main data parses as a registered class, the result holds only that and the handles.
  // The proxy fields, text data and graphics are not carried over.
  if (auto registered = parse_registered_class_blob(payload.main_data)) {
    out.value = RegisteredClassEntityRecord{std::move(*registered), std::move(payload.handles)};
    return;
  }
  proxy.main_data = std::move(payload.main_data);
  proxy.text_data = std::move(payload.text_data);
  proxy.handles = std::move(payload.handles);
  // The graphics come as whole bytes, so 100 bytes give 800 bits, under the same cap as the other
  // data.
  const std::uint64_t graphics_bits = std::min<std::uint64_t>(graphics.size() * 8ull, kMaxBits);
  proxy.graphics = chunks_of(graphics, graphics_bits, 0);
  out.value = std::move(proxy);
}

}  // namespace kestrand
