// Raw DWG records of application objects, read again and repacked as proxy
// objects: the record's common data, its data and string bits and its
// references; then the repacked document written as DXF text, as the bridge
// writes it. Input: a release byte, the record's handle byte, the
// handle-stream size in bits (4 bytes, little-endian), then the record bytes.
#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document_steps_p.h"
#include "kestrand/io/dxf/writer/document_writer.h"
#include "vorn/base/verify.h"

namespace {

constexpr std::array<kestrand::DwgVersion, 8> kReleases = {
    kestrand::DwgVersion::AC1012, kestrand::DwgVersion::AC1014, kestrand::DwgVersion::AC1015,
    kestrand::DwgVersion::AC1018, kestrand::DwgVersion::AC1021, kestrand::DwgVersion::AC1024,
    kestrand::DwgVersion::AC1027, kestrand::DwgVersion::AC1032};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const kestrand::DwgVersion version = kReleases[data[0] % kReleases.size()];
  const std::uint64_t handle = 0x200 + data[1];
  const std::uint32_t handle_bits = static_cast<std::uint32_t>(data[2]) | (static_cast<std::uint32_t>(data[3]) << 8) |
                                    (static_cast<std::uint32_t>(data[4]) << 16) |
                                    (static_cast<std::uint32_t>(data[5]) << 24);

  kestrand::CadDocument document;
  document.version = version;
  document.maintenance_version = 3;
  for (std::int16_t number = 500; number < 508; ++number) {
    kestrand::DxfClass dxf_class;
    dxf_class.dxf_name = "APP_THING";
    dxf_class.cpp_class_name = "AppThing";
    dxf_class.class_number = number;
    document.classes.push_class(dxf_class);
  }
  kestrand::PreservedRecord record;
  record.common.handle = handle;
  record.record_name = "APP_THING";
  record.dwg_data.assign(data + 6, data + size);
  record.dwg_version = static_cast<std::uint8_t>(version);
  record.handle_stream_bits = static_cast<std::int32_t>(handle_bits);
  document.objects.insert(handle, kestrand::CadObject(record));

  vorn::dwg::repack_application_objects(document);

  if (const auto* proxy = document.objects.find_as<kestrand::ProxyObject>(handle)) {
    const std::uint64_t limit_bits = std::uint64_t{8} * (size - 6);
    VORN_VERIFY(proxy->common.handle == handle);
    VORN_VERIFY(proxy->class_number >= 500 && proxy->class_number < 508);
    VORN_VERIFY(proxy->data_bits <= limit_bits && proxy->data.size() == (proxy->data_bits + 7) / 8);
    VORN_VERIFY(proxy->string_data_bits <= limit_bits &&
                proxy->string_data.size() == (proxy->string_data_bits + 7) / 8);
    VORN_VERIFY(proxy->reference_kinds.size() == proxy->object_references.size());
    for (const std::uint8_t kind : proxy->reference_kinds) VORN_VERIFY(kind <= 4);
    VORN_VERIFY(proxy->version_code == 19 + 2 * static_cast<std::int32_t>(data[0] % kReleases.size()));
  } else {
    // A record that can't be rebuilt stays exactly as it was.
    const auto* kept = document.objects.find_as<kestrand::PreservedRecord>(handle);
    VORN_VERIFY(kept != nullptr && kept->dwg_data.size() == size - 6);
  }

  // The DXF text of the repacked document: a repacked proxy is written under
  // its own handle, and the text ends with the end-of-file group.
  const bool repacked = document.objects.find_as<kestrand::ProxyObject>(handle) != nullptr;
  auto written = kestrand::write_dxf_document({&document, 255, false});
  if (written.ok()) {
    const std::string& text = written->bytes;
    VORN_VERIFY(text.size() >= 5 && text.compare(text.size() - 5, 5, "EOF\r\n") == 0);
    if (repacked) {
      VORN_VERIFY(text.find(fmt::format("\r\nACAD_PROXY_OBJECT\r\n  5\r\n{:X}\r\n", handle)) !=
                  std::string::npos);
    }
  }
  return 0;
}
