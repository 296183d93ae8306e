/*
 * Finds object records by byte offset, decodes their size prefixes and splits their data into
 * main, text and handle streams. read_object_record_at bounds and copies the record, then
 * split_object_streams places the streams according to the version class.
 * read_object_handle_and_eed continues from the main cursor that the split leaves just after the
 * type and, in class 4, the boundary field. Framing problems come back as errors, while later read
 * failures stay recorded in the streams. Header sections and chunked binary data have their own
 * helpers here.
 */
#include "io/dwg/dwg_stream_readers/object_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace kestrand {

namespace {

CadError framing(std::string message) { return CadError::parse(std::move(message)); }

BitReader stream_over(const DwgObjectReader& reader, const DwgBytes& bytes) {
  return BitReader(bytes, reader.version_class(), reader.version(), reader.code_page());
}

}  // namespace

CadResult<DwgObjectReader> DwgObjectReader::create(DwgBytes record_bytes, DwgVersion version, DwgClassMap classes) {
  if (version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown");
  return create(std::move(record_bytes), version, std::move(classes), read_meminfo());
}

CadResult<DwgObjectReader> DwgObjectReader::create(DwgBytes record_bytes, DwgVersion version, DwgClassMap classes,
                                                   MeshLimits limits) {
  if (version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown");
  DwgObjectReader reader;
  // A null buffer becomes an empty one because the framing functions dereference record_bytes()
  // without a check; any offset is then reported as out of range.
  reader.record_bytes_ = record_bytes ? std::move(record_bytes) : make_dwg_bytes({});
  reader.classes_ = std::move(classes);
  reader.limits_ = limits;
  reader.version_ = version;
  reader.version_class_ = dwg_version_class(version);
  return reader;
}

const DxfClass* DwgObjectReader::find_class(std::uint16_t number) const {
  const auto it = classes_.find(number);
  return it == classes_.end() ? nullptr : &it->second;
}

// Each little-endian 16-bit word gives 15 bits, lowest group first, and its high bit says that
// another word follows. The words 0x8001 and 0x0002 give 1 + (2 << 15) = 65537 with a length of 4.
CadResult<FramedSize> read_record_size_prefix(std::span<const std::uint8_t> data, std::size_t offset) {
  FramedSize result;
  std::size_t pos = offset;
  for (int i = 0; i < 5; ++i) {
    // The first test keeps the unsigned subtraction from wrapping when the offset lies beyond the
    // data.
    if (pos > data.size() || data.size() - pos < 2) return framing("Truncated DWG record framing");
    const std::uint16_t word = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    if (i == 4) {
      // The fifth word may carry only the top 4 bits of a 64-bit value.
      if (word & 0x7FF0) return framing("DWG record framing integer overflow");
      if (word & 0x8000) {
        // Five words take 10 bytes and a sixth would need 12. With that many bytes present the
        // number is too long; with fewer it is cut off.
        if (data.size() - offset > 11) return framing("DWG record framing integer overflow");
        return framing("Truncated DWG record framing");
      }
      result.value |= std::uint64_t{word} << 60;
      break;
    }
    result.value |= std::uint64_t{word & 0x7FFFu} << (15 * i);
    if ((word & 0x8000) == 0) break;
  }
  result.length = pos - offset;
  return result;
}

CadResult<FramedSize> read_handle_stream_size(std::span<const std::uint8_t> data, std::size_t offset) {
  FramedSize result;
  std::size_t pos = offset;
  unsigned shift = 0;
  while (true) {
    if (pos >= data.size()) return framing("Truncated DWG record framing");
    const std::uint8_t byte = data[pos++];
    const std::uint64_t group = byte & 0x7F;
    // Nine groups fill 63 bits, so a tenth, at shift 63, may add only the value 0 or 1. An
    // eleventh is refused even if it is zero. Testing shift >= 64 first keeps the later shift
    // count valid.
    if (shift >= 64 || (shift > 57 && group > ((std::uint64_t{1} << (64 - shift)) - 1))) {
      return framing("DWG record framing integer overflow");
    }
    result.value |= group << shift;
    shift += 7;
    if ((byte & 0x80) == 0) break;
  }
  result.length = pos - offset;
  return result;
}

namespace {

struct RecordPrefix {
  std::uint64_t size = 0;
  std::uint64_t handle_bits = 0;
  // Index into the whole object data, just past the prefix. handle_bits above stays 0 unless the
  // version class is 5.
  std::size_t data_start = 0;
};

CadResult<RecordPrefix> read_record_prefix(const DwgObjectReader& reader, std::uint64_t offset) {
  const std::vector<std::uint8_t>& data = *reader.record_bytes();
  if (offset >= data.size()) {
    return framing(fmt::format("Object offset {} out of range (data len {})", offset, data.size()));
  }
  RecordPrefix prefix;
  const FramedSize size = KESTRAND_TRY(read_record_size_prefix(data, offset));
  prefix.size = size.value;
  prefix.data_start = offset + size.length;
  if (reader.version_class() == 5) {
    const FramedSize handle_bits = KESTRAND_TRY(read_handle_stream_size(data, prefix.data_start));
    prefix.handle_bits = handle_bits.value;
    prefix.data_start += handle_bits.length;
  }
  return prefix;
}

}  // namespace

// Peeks at a record's type without splitting it. At most 32 bytes are copied, so scanning many
// records for their types stays cheap, but the full size must still fit in the data.
CadResult<std::uint16_t> frame_object_record(const DwgObjectReader& reader, std::uint64_t offset) {
  const RecordPrefix prefix = KESTRAND_TRY(read_record_prefix(reader, offset));
  const std::vector<std::uint8_t>& data = *reader.record_bytes();
  const std::size_t left = data.size() - std::min(data.size(), prefix.data_start);
  if (prefix.size == 0 || left == 0 || prefix.size > left) {
    return framing(fmt::format("Object record at {} has no type prefix", offset));
  }
  const std::size_t look = static_cast<std::size_t>(std::min<std::uint64_t>(prefix.size, 32));
  BitReader head = BitReader::over_copy(std::span(data.data() + prefix.data_start, look), reader.version(),
                                        reader.code_page());
  return head.read_object_type();
}

CadResult<DwgRecordStreams> read_object_record_at(const DwgObjectReader& reader, std::uint64_t offset) {
  const RecordPrefix prefix = KESTRAND_TRY(read_record_prefix(reader, offset));
  const std::vector<std::uint8_t>& data = *reader.record_bytes();
  // The min keeps the subtraction from wrapping if data_start passes the end. The size is compared
  // as unsigned 64-bit before the casts below, so an oversized value cannot turn into a negative
  // iterator step.
  const std::size_t left = data.size() - std::min(data.size(), prefix.data_start);
  if (left < prefix.size) {
    return framing(fmt::format("Object record extends past data: offset={}, size={}, data_len={}", offset,
                               prefix.size, data.size()));
  }
  const auto first = data.begin() + static_cast<std::ptrdiff_t>(prefix.data_start);
  return split_object_streams(reader,
                              std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(prefix.size)),
                              prefix.handle_bits);
}

CadResult<DwgRecordStreams> split_object_streams(const DwgObjectReader& reader, std::vector<std::uint8_t> data,
                                                 std::uint64_t handle_stream_bits) {
  const std::int64_t total_bits = static_cast<std::int64_t>(data.size()) * 8;
  const DwgBytes bytes = make_dwg_bytes(std::move(data));
  const DwgVersionClass version_class = reader.version_class();
  if (version_class <= 3) {
    std::int64_t h = 0;
    if (version_class >= 2) {
      // In classes 2 and 3 the handle boundary is a long right after the type. A scratch reader
      // fetches it, so main still stands before that long, and read_object_handle_and_eed skips
      // those four bytes later.
      BitReader scratch = stream_over(reader, bytes);
      scratch.read_object_type();
      h = scratch.read_raw_long();
    }
    if (h < 0 || h > total_bits) return framing("Invalid DWG object handle-stream boundary");
    BitReader main = stream_over(reader, bytes);
    BitReader handle = stream_over(reader, bytes);
    handle.seek_bits(h);
    // Zero means that no boundary is stored, as in classes below 2; using it as a limit would
    // leave main nothing to read.
    if (h != 0) main.set_end_limit(h);
    const std::uint16_t type = main.read_object_type();
    DwgRecordStreams streams{type, MergedReader(std::move(main), std::nullopt, std::move(handle))};
    streams.reader.handle_stream_start = h;
    streams.reader.main_data_end = h;
    return streams;
  }
  BitReader main = stream_over(reader, bytes);
  const std::uint16_t type = main.read_object_type();
  std::int64_t t = 0;
  if (version_class == 4) {
    t = main.read_raw_long();
  } else {
    // In this branch the handles occupy the tail of the record: 100 bytes with 96 handle bits put
    // t at 800 - 96 = 704. An excessive size becomes -1, which the range check below rejects.
    t = handle_stream_bits > static_cast<std::uint64_t>(total_bits)
            ? -1
            : total_bits - static_cast<std::int64_t>(handle_stream_bits);
  }
  const std::int64_t o = main.bit_position();
  if (!(o < t && t <= total_bits)) return framing("Invalid DWG object handle-stream boundary");
  BitReader text = stream_over(reader, bytes);
  // The text stream is located from the last bit before the handles, and e is where main data must
  // stop. It may not fall before o, since the type and any boundary field have already been read
  // up to there.
  const std::int64_t e = locate_text_stream(text, t - 1);
  if (text.failed()) return framing(text.first_error_message());
  if (e < o) return framing("DWG text stream overlaps object prefix");
  BitReader handle = stream_over(reader, bytes);
  handle.seek_bits(t);
  if (e != 0) main.set_end_limit(e);
  DwgRecordStreams streams{type, MergedReader(std::move(main), std::move(text), std::move(handle))};
  streams.reader.handle_stream_start = t;
  streams.reader.main_data_end = e;
  streams.reader.handle_stream_size = handle_stream_bits;
  return streams;
}

ObjectHandleAndEed read_object_handle_and_eed(const DwgObjectReader& reader, MergedReader& merged,
                                              std::uint16_t type_code) {
  ObjectHandleAndEed result;
  result.type_code = type_code;
  BitReader& main = merged.main();
  // These four bytes are the handle boundary that split_object_streams already read through its
  // scratch reader.
  if (reader.version_class() == 2 || reader.version_class() == 3) {
    std::uint8_t skipped[4];
    main.read_raw_bytes(skipped, 4);
  }
  result.handle = MergedReader::read_handle_in(main, 0);
  merged.owner_handle = result.handle;
  while (true) {
    std::int64_t size = 0;
    // The two-bit code selects how the group size is stored: a short, a byte, zero or a fixed 256.
    // A size of zero ends the list, so each kept group has data.
    switch (main.read_2bits()) {
      case 0: {
        const std::int16_t value = main.read_raw_short();
        if (value < 0) {
          main.record_error("Negative DWG extended-data length");
          return result;
        }
        size = value;
        break;
      }
      case 1: size = main.read_raw_char(); break;
      case 2: size = 0; break;
      // After a failed read the code means nothing, so the loop ends instead of starting a
      // 256-byte group.
      default: size = main.failed() ? 0 : 256; break;
    }
    if (size <= 0) return result;
    EedGroup group;
    group.application = MergedReader::read_handle_in(main, 0);
    group.bytes = main.read_bytes(static_cast<std::uint64_t>(size));
    // A group cut off by the end of the stream is not kept as an empty one:
    // it holds none of its data, and the stream error fails the record anyway.
    if (main.failed()) return result;
    result.eed.push_back(std::move(group));
  }
}

CadResult<HeaderStreams> open_header_section_reader(std::vector<std::uint8_t> data, DwgVersion version,
                                                    CodePage code_page) {
  if (version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown");
  if (!version_at_least(version, DwgVersion::AC1021)) {
    return HeaderStreams(BitReader(make_dwg_bytes(std::move(data)), version, code_page));
  }
  MergedReader merged(std::move(data), version, code_page);
  // The leading long is an absolute bit position in the section, counted from its first bit.
  // attach_streams starts the handles there and looks for the text just before it; a failure in
  // that step stays in the streams and is not returned here.
  const std::int32_t main_bits = merged.main().read_raw_long();
  merged.attach_streams(main_bits);
  return HeaderStreams(std::move(merged));
}

// Each chunk records its index, first bit and number of valid bits. For 200 bytes and 1595 bits,
// chunk 0 has 127 bytes and 1016 bits, and chunk 1 starts at bit 1016 with 73 bytes and 579 bits.
// Bytes beyond total_bits still get chunks, with a bit count of 0.
BinaryChunks split_binary_chunks(std::span<const std::uint8_t> bytes, std::uint32_t total_bits,
                                 std::uint8_t bit_exact) {
  BinaryChunks result;
  result.total_bits = total_bits;
  result.flag = bit_exact;
  std::uint32_t start = 0;
  for (std::size_t pos = 0, index = 0; pos < bytes.size(); pos += 127, ++index) {
    const std::size_t length = std::min<std::size_t>(127, bytes.size() - pos);
    BinaryChunk chunk;
    chunk.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                       bytes.begin() + static_cast<std::ptrdiff_t>(pos + length));
    chunk.index = static_cast<std::uint32_t>(index);
    chunk.start_bit = start;
    const std::uint64_t available = total_bits > start ? total_bits - start : 0;
    chunk.bit_count = std::min<std::uint64_t>(length * 8, available);
    const std::uint64_t next = std::uint64_t{start} + chunk.bit_count;
    start = next > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(next);
    result.chunks.push_back(std::move(chunk));
  }
  return result;
}

std::vector<std::uint8_t> join_binary_chunks(const BinaryChunks& chunks) {
  std::vector<const BinaryChunk*> ordered;
  ordered.reserve(chunks.chunks.size());
  for (const BinaryChunk& chunk : chunks.chunks) ordered.push_back(&chunk);
  // Chunks are placed in index order whatever their stored order. Equal indexes keep their stored
  // order, and where ranges overlap the later copy wins.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const BinaryChunk* a, const BinaryChunk* b) { return a->index < b->index; });
  const std::size_t size = static_cast<std::size_t>((std::min<std::uint64_t>(chunks.total_bits, 0xFFFFFFFFu) + 7) / 8);
  // Zero filling gives defined contents to ranges that no chunk covers.
  std::vector<std::uint8_t> out(size, 0);
  for (const BinaryChunk* chunk : ordered) {
    if (chunk->bit_count == 0 || chunk->start_bit / 8 >= size) continue;
    const auto at = static_cast<std::size_t>(chunk->start_bit / 8);
    // The count is limited by the valid bits, the bytes the chunk really holds and the room left
    // in the output, so inconsistent chunk fields cannot push the copy out of bounds.
    const std::size_t count = std::min({static_cast<std::size_t>((chunk->bit_count + 7) / 8), chunk->bytes.size(), size - at});
    std::memcpy(out.data() + at, chunk->bytes.data(), count);
  }
  // Clears the unused low bits of the last byte. For 1595 bits, 3 are used there and the mask's
  // low byte is 0xE0. A multiple of 8 must skip this, because the unshifted mask would clear the
  // whole byte.
  if (chunks.total_bits % 8 != 0 && !out.empty()) {
    out.back() = static_cast<std::uint8_t>(out.back() & (0xFF00u >> (chunks.total_bits % 8)));
  }
  return out;
}

}  // namespace kestrand
