/*
 * Reads and writes the compressed streams of a VBA project: the directory stream with its records,
 * and module streams with their source text. Reading decompresses the bytes, splits them into
 * records, types each by its id and decodes text with the project's code page.
 * parse_vba_dir_records then gathers the modules, whose text offset and code page are what
 * read_vba_module_source takes. Next to each editable value the bytes as read are kept, and the
 * writers return those while nothing has changed. Changed data is written in uncompressed chunks.
 */
#include "support/vba_project.h"

#include <algorithm>
#include <bit>

#include "core/code_page.h"
#include "core/utf16le_text.h"

namespace kestrand {

namespace {

CodePage vba_code_page(std::uint16_t number) {
  switch (number) {
    case 866: return CodePage::of(TextEncoding::Ibm866);
    case 874: return CodePage::of(TextEncoding::Windows874);
    case 932: return CodePage::of(TextEncoding::ShiftJis);
    case 936: return CodePage::of(TextEncoding::Gbk);
    case 949: return CodePage::of(TextEncoding::EucKr);
    case 950: return CodePage::of(TextEncoding::Big5);
    case 1250: return CodePage::of(TextEncoding::Windows1250);
    case 1251: return CodePage::of(TextEncoding::Windows1251);
    case 1253: return CodePage::of(TextEncoding::Windows1253);
    case 1254: return CodePage::of(TextEncoding::Windows1254);
    case 1255: return CodePage::of(TextEncoding::Windows1255);
    case 1256: return CodePage::of(TextEncoding::Windows1256);
    case 1257: return CodePage::of(TextEncoding::Windows1257);
    case 1258: return CodePage::of(TextEncoding::Windows1258);
    case 65001: return CodePage::of(TextEncoding::Utf8);
    // Numbers not listed, 1252 among them, are read as Windows-1252, so an unknown code page does
    // not stop a read.
    default: return CodePage::windows_1252();
  }
}

// There is no bounds test here or in le32; callers check that 2 or 4 bytes remain.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, since 24 places would push its high bit
  // into the sign of an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One compressed chunk's data into out (at most 4096 bytes); false on a bad token.
bool decompress_chunk(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
  // Copy offsets count back within this chunk only, so it is built apart from the output; a bad
  // token then leaves out untouched.
  std::vector<std::uint8_t> chunk;
  chunk.reserve(4096);
  std::size_t pos = 0;
  while (pos < data.size() && chunk.size() < 4096) {
    const std::uint8_t flags = data[pos++];
    if (pos >= data.size()) break;  // a flag byte that is the chunk's last byte
    for (int bit = 0; bit < 8 && pos < data.size() && chunk.size() < 4096; ++bit) {
      // Flag bits are used from the lowest up: 0 means one literal byte, 1 a two-byte copy token.
      if ((flags & (1u << bit)) == 0) {
        chunk.push_back(data[pos++]);
        continue;
      }
      if (data.size() - pos < 2) return false;
      const std::uint16_t token = le16(data, pos);
      pos += 2;
      const std::size_t n = chunk.size();
      // The split of a token between offset and length moves as the chunk grows: 4 offset bits up
      // to 16 bytes, 5 at 17, and 12 near the end. With "abc" in the chunk, token 0x2001 has
      // offset 2 + 1 = 3 and length 1 + 3 = 4, which gives "abcabca".
      const unsigned offset_bits = n < 17 ? 4u : static_cast<unsigned>(std::bit_width(n - 1));
      const std::size_t offset = (token >> (16 - offset_bits)) + 1u;
      const std::size_t length = (token & (0xFFFFu >> offset_bits)) + 3u;
      // Rejects a copy from before the chunk start. It also catches a token that comes first in a
      // chunk, as the offset is at least 1.
      if (offset > n) return false;
      // Bytes are copied one at a time because source and target may overlap: a length above the
      // offset repeats bytes that this same loop has just added.
      for (std::size_t i = 0; i < length && chunk.size() < 4096; ++i) chunk.push_back(chunk[chunk.size() - offset]);
    }
  }
  out.insert(out.end(), chunk.begin(), chunk.end());
  return true;
}

std::string decode_utf16(std::span<const std::uint8_t> bytes) {
  // An odd last byte cannot form a UTF-16 unit and is left out.
  return decode_utf16le_units(bytes.first(bytes.size() & ~std::size_t{1}), true);
}

std::vector<std::uint8_t> utf16_bytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> encoded = encode_code_page_text(text, CodePage::of(TextEncoding::Utf16Le));
  out.assign(encoded.begin(), encoded.end());
  return out;
}

}  // namespace

// Gives nothing when the leading 0x01 is absent, a chunk header is malformed or a chunk runs past
// the end. A lone 0x01 is valid and gives empty data.
std::optional<std::vector<std::uint8_t>> decompress_vba(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes[0] != 0x01) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t pos = 1;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 2) return std::nullopt;
    const std::uint16_t header = le16(bytes, pos);
    if (((header >> 12) & 0x7) != 0x3) return std::nullopt;
    // The low 12 bits hold the chunk size less 3, header included: 0xB003 means 6 bytes, 2 of
    // header and 4 of data, with the top bit marking them as compressed.
    const std::size_t size = (header & 0x0FFFu) + 3u;
    if (bytes.size() - pos < size) return std::nullopt;
    const auto data = bytes.subspan(pos + 2, size - 2);
    if (header & 0x8000) {
      if (!decompress_chunk(data, out)) return std::nullopt;
    } else {
      out.insert(out.end(), data.begin(), data.end());
    }
    // Checked after each chunk, so the output passes the limit by less than one chunk before the
    // read is given up.
    if (out.size() > kMaxVbaDecompressed) return std::nullopt;
    pos += size;
  }
  return out;
}

// A byte order mark at the start decides the encoding and is removed; the given code page counts
// only when there is none.
std::string decode_vba_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (view.starts_with("\xEF\xBB\xBF")) return decode_code_page_text(CodePage::of(TextEncoding::Utf8), view.substr(3)).text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return decode_code_page_text(CodePage::of(TextEncoding::Utf16Le), view.substr(2)).text;
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    return decode_code_page_text(CodePage::of(TextEncoding::Utf16Be), view.substr(2)).text;
  }
  return decode_code_page_text(vba_code_page(code_page), view).text;
}

std::vector<std::uint8_t> encode_vba_text(std::string_view text, std::uint16_t code_page) {
  return encode_code_page_text(text, vba_code_page(code_page));
}

VbaRecordValue type_vba_record(std::uint16_t id, std::span<const std::uint8_t> payload, std::uint16_t code_page) {
  // The fallback for ids that are not listed and for payloads of an unexpected size: the raw bytes
  // are kept, so the record can still be written back as it was.
  auto bytes = [&payload] { return VbaRecordValue(split_into_chunks(payload)); };
  switch (id) {
    case 0x03:
    case 0x0F:
    case 0x13:
    case 0x2C: return payload.size() == 2 ? VbaRecordValue(le16(payload, 0)) : bytes();
    case 0x01:
    case 0x02:
    case 0x07:
    case 0x08:
    case 0x14:
    case 0x1E:
    case 0x31: return payload.size() == 4 ? VbaRecordValue(le32(payload, 0)) : bytes();
    case 0x10:
    case 0x21:
    case 0x22:
    case 0x25:
    case 0x28:
    case 0x2B: return payload.empty() ? VbaRecordValue(VbaEmpty{}) : bytes();
    case 0x09: return payload.size() >= 6 ? VbaRecordValue(VbaVersion{le32(payload, 0), le16(payload, 4)}) : bytes();
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x0C:
    case 0x16:
    case 0x19:
    case 0x1A:
    case 0x1C:
    case 0x3D: {
      auto text_bytes = payload;
      // One closing zero is taken off before decoding, while bytes_as_read keeps the whole payload
      // for an unchanged write.
      if (!text_bytes.empty() && text_bytes.back() == 0) text_bytes = text_bytes.first(text_bytes.size() - 1);
      VbaText text;
      text.text = decode_vba_text(text_bytes, code_page);
      text.text_as_read = text.text;
      text.bytes_as_read = split_into_chunks(payload);
      text.code_page = code_page;
      return text;
    }
    case 0x32:
    case 0x3C:
    case 0x3E:
    case 0x40:
    case 0x47:
    case 0x48: {
      VbaUnicodeText text;
      text.text = decode_utf16(payload);
      text.text_as_read = text.text;
      text.bytes_as_read = split_into_chunks(payload);
      return text;
    }
    default: return bytes();
  }
}

std::optional<VbaDirStream> parse_vba_dir_stream(std::span<const std::uint8_t> bytes) {
  const std::optional<std::vector<std::uint8_t>> data = decompress_vba(bytes);
  if (!data) return std::nullopt;
  struct RawRecord {
    std::uint16_t id;
    std::size_t at;
    std::size_t length;
  };
  // Records are first only located, because decoding text needs the code page and that is itself a
  // record in the stream.
  std::vector<RawRecord> raw;
  std::size_t pos = 0;
  const std::span<const std::uint8_t> d(*data);
  // Where the trailing run of zero bytes begins, found once: testing the rest
  // of the data again at every record would make a long zero run quadratic.
  const std::size_t zero_tail =
      d.size() - static_cast<std::size_t>(std::find_if(d.rbegin(), d.rend(), [](std::uint8_t b) { return b != 0; }) -
                                          d.rbegin());
  // A rest made up of zeros alone is taken as padding and not as records. Bounds below are tested
  // against the full size, since the last payload may itself end in zeros.
  while (pos < zero_tail) {
    if (d.size() - pos < 6) return std::nullopt;
    const std::uint16_t id = le16(d, pos);
    std::uint64_t length = le32(d, pos + 2);
    // This record declares 4 bytes but carries 6, a 32-bit and a 16-bit number. The 64-bit length
    // keeps the addition from wrapping.
    if (id == 0x0009) length += 2;
    pos += 6;
    if (d.size() - pos < length) return std::nullopt;
    raw.push_back({id, pos, static_cast<std::size_t>(length)});
    pos += static_cast<std::size_t>(length);
  }
  VbaDirStream dir;
  for (const RawRecord& r : raw) {
    if (r.id == 0x0003) {
      // Only the first record with this id counts; when it is absent or too short, the default
      // code page of VbaDirStream stays.
      if (r.length >= 2) dir.code_page = le16(d, r.at);
      break;
    }
  }
  dir.code_page_as_read = dir.code_page;
  dir.records.reserve(raw.size());
  for (const RawRecord& r : raw) {
    dir.records.push_back({r.id, type_vba_record(r.id, d.subspan(r.at, r.length), dir.code_page)});
  }
  // Both copies are taken after all records are typed; write_vba_dir_stream compares against them
  // to detect a change.
  dir.records_as_read = dir.records;
  dir.stream_as_read = split_into_chunks(bytes);
  return dir;
}

// Walks the records in order and collects values into one pending module until record 0x2B closes
// it. Name and stream name can each come from two record ids, and the later one wins. Values that
// were kept as raw bytes are ignored.
std::vector<VbaModuleEntry> parse_vba_dir_records(const VbaDirStream& dir) {
  std::vector<VbaModuleEntry> modules;
  VbaModuleEntry current;
  auto text_of = [](const VbaRecordValue& value) -> const std::string* {
    if (const auto* t = std::get_if<VbaText>(&value)) return &t->text;
    if (const auto* u = std::get_if<VbaUnicodeText>(&value)) return &u->text;
    return nullptr;
  };
  for (const VbaDirRecord& record : dir.records) {
    switch (record.id) {
      case 0x19:
      case 0x47:
        if (const std::string* t = text_of(record.value)) current.name = *t;
        break;
      case 0x1A:
      case 0x32:
        if (const std::string* t = text_of(record.value)) current.stream_name = *t;
        break;
      case 0x31:
        if (const auto* offset = std::get_if<std::uint32_t>(&record.value)) current.text_offset = *offset;
        break;
      case 0x2B:
        // A module without a stream name could not be found in the file, so it is dropped.
        if (!current.stream_name.empty()) {
          current.code_page = dir.code_page;
          modules.push_back(current);
        }
        // The reset keeps values of one module from reaching the next, and also discards what came
        // before a dropped one.
        current = VbaModuleEntry{};
        break;
      default: break;
    }
  }
  return modules;
}

std::optional<VbaModuleStream> read_vba_module_source(std::span<const std::uint8_t> bytes, std::uint32_t text_offset,
                                                      std::uint16_t code_page) {
  // An offset equal to the size passes this test but leaves no bytes, and decompress_vba then
  // gives nothing.
  if (text_offset > bytes.size()) return std::nullopt;
  const auto compressed = bytes.subspan(text_offset);
  const std::optional<std::vector<std::uint8_t>> source = decompress_vba(compressed);
  if (!source) return std::nullopt;
  VbaModuleStream module;
  module.prefix = split_into_chunks(bytes.first(text_offset));
  module.source = decode_vba_text(*source, code_page);
  module.source_as_read = module.source;
  module.compressed_source = split_into_chunks(compressed);
  module.text_offset = module.text_offset_as_read = text_offset;
  module.code_page = module.code_page_as_read = code_page;
  return module;
}

std::vector<std::uint8_t> compress_vba_raw(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(1 + bytes.size() + 2 * (bytes.size() / 4096 + 1));
  out.push_back(0x01);
  for (std::size_t at = 0; at < bytes.size(); at += 4096) {
    const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
    // The size field is the data plus 2 header bytes less 3, hence n - 1; the top bit stays clear
    // for uncompressed data. 5000 bytes become chunks of 4096 and 904 with headers 0x3FFF and
    // 0x3387, 5005 bytes in all with the leading 0x01.
    put16(out, static_cast<std::uint16_t>((n - 1) | 0x3000));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  return out;
}

std::vector<std::uint8_t> write_vba_dir_stream(const VbaDirStream& dir) {
  // The code page is compared too, since changing it alone alters how text records must be
  // encoded.
  if (dir.code_page == dir.code_page_as_read && dir.records == dir.records_as_read) {
    return collect_entry_refs(dir.stream_as_read);
  }
  std::vector<std::uint8_t> data;
  for (const VbaDirRecord& record : dir.records) {
    put16(data, record.id);
    std::vector<std::uint8_t> payload;
    if (const auto* version = std::get_if<VbaVersion>(&record.value)) {
      // Writes the declared 4 ahead of 6 bytes of data, the mismatch parse_vba_dir_stream allows
      // for. The general path below would write 6, so the record skips it.
      put32(data, 4);
      put32(data, version->major);
      put16(data, version->minor);
      continue;
    }
    if (const auto* u16 = std::get_if<std::uint16_t>(&record.value)) {
      put16(payload, *u16);
    } else if (const auto* u32 = std::get_if<std::uint32_t>(&record.value)) {
      put32(payload, *u32);
    } else if (const auto* chunks = std::get_if<ChunkedBytes>(&record.value)) {
      payload = collect_entry_refs(*chunks);
    } else if (const auto* text = std::get_if<VbaText>(&record.value)) {
      // The stored bytes are valid only for the code page they were decoded with, so unchanged
      // text is still encoded again after a change of code page.
      if (text->text == text->text_as_read && text->code_page == dir.code_page) {
        payload = collect_entry_refs(text->bytes_as_read);
      } else {
        payload = encode_vba_text(text->text, dir.code_page);
        payload.push_back(0);
      }
    } else if (const auto* unicode = std::get_if<VbaUnicodeText>(&record.value)) {
      payload = unicode->text == unicode->text_as_read ? collect_entry_refs(unicode->bytes_as_read)
                                                       : utf16_bytes(unicode->text);
    }
    // An empty record matches none of the branches above and is written with length 0.
    put32(data, static_cast<std::uint32_t>(payload.size()));
    data.insert(data.end(), payload.begin(), payload.end());
  }
  return compress_vba_raw(data);
}

std::vector<std::uint8_t> write_vba_module_stream(const VbaModuleStream& module) {
  std::vector<std::uint8_t> out = collect_entry_refs(module.prefix);
  // The source has to begin exactly at text_offset, so the prefix is cut or filled with zeros: 10
  // prefix bytes and an offset of 12 give two zeros.
  out.resize(module.text_offset, 0);
  // The compressed bytes as read are reused only while source, code page and offset are all
  // unchanged.
  if (module.source == module.source_as_read && module.code_page == module.code_page_as_read &&
      module.text_offset == module.text_offset_as_read) {
    const std::vector<std::uint8_t> stored = collect_entry_refs(module.compressed_source);
    out.insert(out.end(), stored.begin(), stored.end());
  } else {
    const std::vector<std::uint8_t> compressed = compress_vba_raw(encode_vba_text(module.source, module.code_page));
    out.insert(out.end(), compressed.begin(), compressed.end());
  }
  return out;
}

}  // namespace kestrand
