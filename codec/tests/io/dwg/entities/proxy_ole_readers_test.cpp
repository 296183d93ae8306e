// ACAD_PROXY_ENTITY with its bit-exact payload, the registered-class record
// inside a proxy, and the OLE2FRAME and OLEFRAME bodies.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy_entity.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

void write_proxy_head(EntityRecordBuilder& b) {
  b.main.write_bit_long(500);
  if (version_at_least(b.version, DwgVersion::AC1018)) b.write_text("My.App");
  if (version_at_least(b.version, DwgVersion::AC1032)) {
    b.main.write_bit_long(27);
    b.main.write_bit_long(105);
  } else {
    b.main.write_bit_long((105 << 16) | 27);
  }
  if (b.version_class() > 1) b.main.write_bit(true);
}

TEST(ProxyEntityReader, HeadFieldsByReleaseAndBitExactPayload) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    write_proxy_head(b);
    // 13 payload bits: 1010 1100 1111 1.
    b.main.write_raw_char(0xAC);
    for (bool bit : {true, true, true, true, true}) b.main.write_bit(bit);
    b.handles.write_handle_reference(4, 0x2A);   // soft pointer
    b.handles.write_handle_reference(6, 0);      // relative: own handle + 1
    b.handles.write_handle_reference(3, 0x1234); // hard owner
    MergedReader r = b.reader(0x100);
    r.handle_stream_size = b.handles.bit_position();
    ProxyEntityResult result;
    DwgObjectReader::read_proxy_entity(result, r, b.version_class(), version, {1, 2, 3}, 0x100);
    const auto* proxy = std::get_if<ProxyEntityRecord>(&result.value);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->class_id, 500u);
    EXPECT_EQ(proxy->proxy_class_type, 498u);
    EXPECT_EQ(proxy->text, version_at_least(version, DwgVersion::AC1018) ? "My.App" : "");
    EXPECT_EQ(proxy->drawing_format, (105u << 16) | 27u);
    EXPECT_EQ(proxy->format_version, 27u);
    EXPECT_EQ(proxy->maintenance_version, 105u);
    EXPECT_EQ(proxy->data_format_is_dxf, version != DwgVersion::AC1014);
    EXPECT_EQ(proxy->main_data.total_bits, 13u);
    EXPECT_EQ(proxy->main_data.flag, 1);  // payload data, unlike the graphics
    ASSERT_EQ(proxy->main_data.chunks.size(), 1u);
    EXPECT_EQ(proxy->main_data.chunks[0].bytes, (std::vector<std::uint8_t>{0xAC, 0xF8}));
    EXPECT_EQ(proxy->graphics.total_bits, 24u);
    EXPECT_EQ(proxy->graphics.flag, 0);
    ASSERT_EQ(proxy->handles.size(), 3u);
    EXPECT_EQ(proxy->handles[0].value, 0x2Au);
    EXPECT_EQ(proxy->handles[0].kind, 3);
    EXPECT_EQ(proxy->handles[1].value, 0x101u);
    EXPECT_EQ(proxy->handles[1].kind, 0);
    EXPECT_EQ(proxy->handles[2].value, 0x1234u);
    EXPECT_EQ(proxy->handles[2].kind, 2);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(ProxyPayload, LongDataIsChunkedAndTextComesFromTheCursor) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  b.main.write_raw_bytes(bytes);
  MergedReader r = b.reader();
  const ProxyPayload payload = read_proxy_payload(r, 0x100);
  ASSERT_EQ(payload.main_data.chunks.size(), 3u);
  EXPECT_EQ(payload.main_data.chunks[1].start_bit, 1016u);
  EXPECT_EQ(payload.main_data.chunks[2].bytes.size(), 46u);
  EXPECT_EQ(join_binary_chunks(payload.main_data), bytes);
  EXPECT_EQ(payload.text_data.total_bits, 0u);
  EXPECT_TRUE(payload.handles.empty());
}

// The text part is the bits from the text cursor to the end of the text area,
// read without moving the text stream; a failed text stream leaves it (and,
// as any failed stream does, the main part) empty.
TEST(ProxyPayload, TextPartRunsFromTheCursorToTheAreaEnd) {
  for (const bool failed : {false, true}) {
    SCOPED_TRACE(failed);
    EntityRecordBuilder b(DwgVersion::AC1021);
    b.main.write_raw_char(0x5A);
    for (std::uint8_t byte : {0xAB, 0xCD, 0xEF}) b.text.write_raw_char(byte);
    MergedReader r = b.reader();
    ASSERT_NE(r.text(), nullptr);
    r.text()->set_text_cursor(4);
    r.text()->set_text_end(17);
    if (failed) r.text()->record_error("Read past the end of DWG data");
    const std::int64_t text_position = r.text()->bit_position();
    const ProxyPayload payload = read_proxy_payload(r, 0x100);
    if (failed) {
      EXPECT_EQ(payload.text_data.total_bits, 0u);
      EXPECT_TRUE(payload.text_data.chunks.empty());
      EXPECT_EQ(payload.main_data.total_bits, 0u);
      continue;
    }
    // Bits 4-16 of AB CD EF: 1011 1100 1101 1, padded with zeros.
    EXPECT_EQ(payload.text_data.total_bits, 13u);
    EXPECT_EQ(payload.text_data.flag, 1);
    EXPECT_EQ(join_binary_chunks(payload.text_data), (std::vector<std::uint8_t>{0xBC, 0xD8}));
    EXPECT_EQ(r.text()->bit_position(), text_position);
    EXPECT_EQ(payload.main_data.total_bits, 8u);
  }
}

// From AC1024 the handle-stream size the record framing declared bounds the
// references taken; before it only the bits left do. A stream that failed
// before the payload leaves the main part empty and no reference is taken.
TEST(ProxyPayload, HandleBudgetByReleaseAndFailedStreams) {
  struct Case {
    DwgVersion version;
    bool failed;
    std::size_t handles;
    std::uint32_t main_bits;
  };
  const Case cases[] = {{DwgVersion::AC1021, false, 3, 8},
                        {DwgVersion::AC1024, false, 1, 8},
                        {DwgVersion::AC1032, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    EntityRecordBuilder b(c.version);
    b.main.write_raw_char(0x5A);
    b.handles.write_handle_reference(4, 0x2A);
    const auto first_handle_bits = static_cast<std::uint64_t>(b.handles.bit_position());
    b.handles.write_handle_reference(5, 0x2B);
    b.handles.write_handle_reference(3, 0x2C);
    MergedReader r = b.reader();
    r.handle_stream_size = first_handle_bits;
    if (c.failed) r.main().record_error("Read past the end of DWG data");
    const ProxyPayload payload = read_proxy_payload(r, 0x100);
    EXPECT_EQ(payload.handles.size(), c.handles);
    EXPECT_EQ(payload.main_data.total_bits, c.main_bits);
    if (!payload.handles.empty()) {
      EXPECT_EQ(payload.handles[0].value, 0x2Au);
    }
  }
}

// Fewer than eight bits left in the handle stream are padding: no reference
// is read from them, and the stream records no overrun. The handle stream
// starts one bit into its byte, as it does where the record framing puts it,
// so one reference leaves seven bits to the end of the record.
TEST(ProxyPayload, HandlePaddingYieldsNoReference) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  b.main.write_raw_char(0x5A);
  b.handles.write_bit(false);
  b.handles.write_handle_reference(4, 0x2A);
  ASSERT_EQ(b.handles.bit_position() % 8, 1);
  BitReader main(make_dwg_bytes(b.main.to_bytes()), b.version);
  main.set_end_limit(b.main.bit_position());
  BitReader handles(make_dwg_bytes(b.handles.to_bytes()), b.version);
  handles.seek_bits(1);
  MergedReader r(std::move(main), std::nullopt, std::move(handles));
  r.owner_handle = 0x100;
  ASSERT_EQ(r.handle_bits_remaining(), 23u);
  const ProxyPayload payload = read_proxy_payload(r, 0x100);
  ASSERT_EQ(payload.handles.size(), 1u);
  EXPECT_EQ(payload.handles[0].value, 0x2Au);
  EXPECT_EQ(error_of(r), "");
}

TEST(ProxyEntityReader, RegisteredClassRecordBecomesItsEntity) {
  const BinaryChunks blob = build_registered_class_blob("WIDGET", "AcDbWidget", {}, BinaryChunks{});
  const std::vector<std::uint8_t> blob_bytes = join_binary_chunks(blob);
  for (const bool damaged : {false, true}) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_proxy_head(b);
    std::vector<std::uint8_t> data = blob_bytes;
    if (damaged) data.resize(data.size() - 3);
    b.main.write_raw_bytes(data);
    b.handles.write_handle_reference(5, 0x77);
    MergedReader r = b.reader();
    ProxyEntityResult result;
    DwgObjectReader::read_proxy_entity(result, r, b.version_class(), b.version, {}, 0x100);
    if (damaged) {
      EXPECT_TRUE(std::holds_alternative<ProxyEntityRecord>(result.value));
      continue;
    }
    const auto* named = std::get_if<RegisteredClassEntityRecord>(&result.value);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->blob.dxf_name, "WIDGET");
    EXPECT_EQ(named->blob.class_name, "AcDbWidget");
    ASSERT_EQ(named->handles.size(), 1u);
    EXPECT_EQ(named->handles[0].kind, 4);
  }
}

TEST(OleFrameReaders, HeaderByReleaseAndDataSizeChecks) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1018}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    const bool r2000 = b.version_class() >= 2;
    b.main.write_bit_short(2);
    if (r2000) b.main.write_bit_short(1);
    b.main.write_bit_long(4);
    const std::uint8_t data[4] = {1, 2, 3, 4};
    b.main.write_raw_bytes(data);
    if (r2000) b.main.write_raw_char(1);
    MergedReader r = b.reader();
    Ole2FrameBody frame;
    DwgObjectReader::read_ole2frame(frame, r, b.version_class());
    EXPECT_EQ(frame.ole_type, 2);
    EXPECT_EQ(frame.tile_mode, r2000 ? 1 : 0);
    EXPECT_EQ(frame.lock_aspect, r2000 ? 1 : 0);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
  {
    // OLE2FRAME measures its size against the main data only.
    EntityRecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_short(2);
    b.main.write_bit_short(0);
    b.main.write_bit_long(64);
    b.handles.write_raw_bytes(std::vector<std::uint8_t>(100, 0));
    MergedReader r = b.reader();
    Ole2FrameBody frame;
    DwgObjectReader::read_ole2frame(frame, r, b.version_class());
    EXPECT_EQ(error_of(r).rfind("Invalid DWG count 64: needs 8 main bits per item", 0), 0u) << error_of(r);
  }
  {
    // OLEFRAME against the whole record: the handle area counts.
    EntityRecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_short(5);
    b.main.write_bit_short(0);
    b.main.write_bit_long(64);
    b.handles.write_raw_bytes(std::vector<std::uint8_t>(100, 0));
    MergedReader r = b.reader();
    OleFrameRecord frame;
    DwgObjectReader::read_oleframe(frame, r, b.version_class());
    EXPECT_EQ(frame.ole_flags, 5);
    EXPECT_EQ(error_of(r).find("Invalid DWG"), std::string::npos) << error_of(r);
  }
}

}  // namespace
}  // namespace kestrand
