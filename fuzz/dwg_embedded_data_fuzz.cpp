// Readers of data embedded in DWG records on arbitrary bytes: compound files
// (with VBA projects and property sets), VBA containers, extended-data items,
// registered-class blobs and the ACIS blob scan of the AcDs data store.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "io/dwg/acds_acis.h"
#include "io/dwg/registered_class_blob.h"
#include "support/compound_file.h"
#include "support/eed_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const kestrand::CompoundPayload payload = kestrand::read_compound_file(bytes);
  if (payload.compound) (void)kestrand::build_compound_file(payload);
  (void)kestrand::decompress_vba(bytes);
  (void)kestrand::parse_vba_dir_stream(bytes);
  (void)kestrand::parse_property_set(bytes);
  (void)kestrand::read_eed(bytes, size % 2 == 0);
  (void)kestrand::parse_registered_class_blob(
      kestrand::split_binary_chunks(bytes, static_cast<std::uint32_t>(size * 8), 0));
  (void)kestrand::read_acds_acis_blobs(bytes, {20, 21});
  (void)kestrand::split_sab_blobs(bytes);
  return 0;
}
