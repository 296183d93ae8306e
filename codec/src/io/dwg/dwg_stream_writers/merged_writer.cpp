/*
 * Collects a record in separate bit streams and splices them into one buffer at the end. Joining
 * patches the reserved size field, appends the strings with their length and a flag bit, and puts
 * the handles last. For the header variables a variant holds either one plain bit writer, in which
 * case the main, text and handle accessors all yield that same writer and call order sets the
 * layout, or the joined form.
 */
#include "io/dwg/dwg_stream_writers/merged_writer.h"

namespace kestrand {

MergedWriter::MergedWriter(DwgVersionClass version_class, DwgVersion version, CodePage code_page)
    : main(version_class, version, code_page),
      text(version_class, version, code_page),
      handles(version_class, version, code_page),
      merged(version_class > 3) {}

void MergedWriter::reserve_size_field() {
  size_field_position = main.bit_position();
  size_field_reserved = true;
  main.write_raw_long(0);
}

// Up to class 2 just the colour number is written and the names are dropped. Later the byte after
// the colour word tells which names follow: 1 name, 2 book, 3 both, in that order.
void MergedWriter::write_named_color(CadColor color, const std::optional<std::string>& name,
                                     const std::optional<std::string>& book) {
  if (main.version_class() <= 2) {
    main.write_bit_short(cad_color_to_number(color));
    return;
  }
  main.write_bit_short(0);
  main.write_bit_long(static_cast<std::int32_t>(dwg_color_method_word(color)));
  main.write_raw_char(static_cast<std::uint8_t>((name ? 1 : 0) | (book ? 2 : 0)));
  if (name) write_text(*name);
  if (book) write_text(*book);
}

std::vector<std::uint8_t> MergedWriter::into_record_bytes() {
  // Both lengths are taken before any padding or seeking, as they mark to the bit where the next
  // stream is joined.
  const std::uint64_t main_bits = main.bit_position();
  const std::uint64_t text_bits = merged ? text.bit_position() : 0;
  main.store_partial_byte_whole();
  auto patch_size = [this](std::uint64_t value) {
    main.seek_bit(size_field_position);
    main.write_raw_long(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    main.flush_partial_byte();
  };
  if (merged) {
    if (size_field_reserved) {
      std::uint64_t total = main_bits + 1;
      if (text_bits > 0) {
        // The total counts the end flag bit plus a string length field of one, two or three 16-bit
        // words, at 15 length bits a word. Main 1000 and text 200 give 1000 + 200 + 17 = 1217.
        total = main_bits + text_bits + (text_bits < 0x8000 ? 17 : text_bits < 0x40000000 ? 33 : 49);
      }
      patch_size(total);
    }
    main.seek_bit(main_bits);
    if (text_bits == 0) {
      main.write_bit(false);
    } else {
      text.store_partial_byte_whole();
      main.write_raw_bytes(text.buffer());
      main.store_partial_byte_whole();
      // The text buffer is copied as whole bytes, so the position goes back to the true end of the
      // strings and the length overwrites the padding bits.
      main.seek_bit(main_bits + text_bits);
      main.write_reversed_modular_short(text_bits);
      main.write_bit(true);
    }
  } else if (size_field_reserved) {
    patch_size(main_bits);
    main.seek_bit(main_bits);
  }
  handles.store_partial_byte_whole();
  handle_stream_start = main.bit_position();
  main.write_raw_bytes(handles.buffer());
  main.store_partial_byte_whole();
  return main.take_buffer();
}

// The merged flag stays as it is, since it follows from the version given to the constructor.
void MergedWriter::reset() {
  main.reset();
  text.reset();
  handles.reset();
  size_field_position = kNone;
  handle_stream_start = kNone;
  size_field_reserved = false;
}

HeaderStreamWriter::HeaderStreamWriter(DwgVersion version, CodePage code_page)
    : writer_(std::in_place_type<BitWriter>, dwg_version_class(version), version, code_page) {
  const DwgVersionClass version_class = dwg_version_class(version);
  if (version_class >= 4) {
    MergedWriter merged(version_class, version, code_page);
    // Reserved before the caller can write, so the size field opens the main stream.
    merged.reserve_size_field();
    writer_ = std::move(merged);
  }
}

BitWriter& HeaderStreamWriter::main() {
  if (auto* merged = std::get_if<MergedWriter>(&writer_)) return merged->main;
  return std::get<BitWriter>(writer_);
}

BitWriter& HeaderStreamWriter::text() {
  if (auto* merged = std::get_if<MergedWriter>(&writer_)) return merged->text;
  return std::get<BitWriter>(writer_);
}

BitWriter& HeaderStreamWriter::handles() {
  if (auto* merged = std::get_if<MergedWriter>(&writer_)) return merged->handles;
  return std::get<BitWriter>(writer_);
}

std::vector<std::uint8_t> HeaderStreamWriter::into_bytes() && {
  if (auto* merged = std::get_if<MergedWriter>(&writer_)) {
    std::vector<std::uint8_t> bytes = merged->into_record_bytes();
    // The strings and handles now live in the joined bytes: drop their buffers.
    merged->text.take_buffer();
    merged->handles.take_buffer();
    return bytes;
  }
  BitWriter& single = std::get<BitWriter>(writer_);
  single.store_partial_byte_whole();
  return single.take_buffer();
}

}  // namespace kestrand
