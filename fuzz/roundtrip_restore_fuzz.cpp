// XRECORD values built from arbitrary bytes fed to the restores that run after
// every DWG read, and the bytes as text to the strict integer and hexadecimal
// byte parsers.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/cad_document.h"
#include "support/hex_byte.h"
#include "support/roundtrip_records.h"
#include "support/strict_int.h"
#include "support/visual_style_roundtrip.h"

namespace {

// Takes values while bytes remain: a kind byte, then the value's bytes.
std::vector<kestrand::DataItem> items_from(const std::uint8_t* data, std::size_t size) {
  std::vector<kestrand::DataItem> items;
  std::size_t i = 0;
  // Copies at most what is left of the input and zeroes the rest, so a value cut off by the end is
  // still fully set and `i` never passes `size`.
  const auto take = [&](void* out, std::size_t n) {
    std::memset(out, 0, n);
    const std::size_t k = std::min(n, size - i);
    std::memcpy(out, data + i, k);
    i += k;
  };
  // Each pass uses up at least the kind byte, so the loop ends; the cap bounds the record for long
  // inputs.
  while (i < size && items.size() < 4096) {
    const std::uint8_t kind = data[i++];
    kestrand::DataItem item;
    static constexpr std::int32_t kCodes[8] = {102, 90, 330, 70, 140, 1, 280, 91};
    // The quotient picks the code and the remainder the value type, so the two vary independently
    // and a code can arrive with a type that doesn't suit it. Kind 15 gives code 330 (15 / 7 = 2)
    // with a 16-bit integer (15 % 7 = 1).
    item.code = kCodes[(kind / 7) % 8];
    switch (kind % 7) {
      case 0: {
        std::uint8_t length = 0;
        take(&length, 1);
        // The length byte may promise more than remains, so the string is cut to the bytes left;
        // with no length byte it is empty.
        const std::size_t k = std::min<std::size_t>(length, size - i);
        item.value = std::string(reinterpret_cast<const char*>(data + i), k);
        i += k;
        break;
      }
      case 1: { std::int16_t v; take(&v, sizeof v); item.value = v; break; }
      case 2: { std::int32_t v; take(&v, sizeof v); item.value = v; break; }
      case 3: { double v; take(&v, sizeof v); item.value = v; break; }
      case 4: { std::uint8_t v; take(&v, sizeof v); item.value = v; break; }
      case 5: { std::uint8_t v; take(&v, sizeof v); item.value = (v & 1) != 0; break; }
      // The remainder keeps handles within 0 to 0x4F, a range that includes every object built
      // below (0x20, 0x21, 0x22, 0x30, 0x40), so references often hit a real object as well as
      // missing ones.
      default: { std::uint64_t v; take(&v, sizeof v); item.value = kestrand::HandleValue{v % 0x50}; break; }
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kestrand::parse_int32_strict(text);
  // Steps through pairs at even offsets up to 62; with an odd size the last offset has a single
  // character left.
  for (std::size_t i = 0; i < size && i < 64; i += 2) (void)kestrand::hex_byte_at(text, i);

  kestrand::CadDocument document;
  document.version = kestrand::DwgVersion::AC1018;
  kestrand::VisualStyle style;
  style.common.handle = 0x20;
  style.common.extension_dictionary = 0x21;
  style.properties.resize(24);
  document.objects.insert(0x20, kestrand::CadObject(style));
  kestrand::Surface surface;
  surface.common.handle = 0x30;
  // The surface shares dictionary 0x21 with the visual style.
  surface.common.extension_dictionary = 0x21;
  document.push_entity(surface);
  kestrand::BlockEvaluationObject history = kestrand::BlockEvaluationObject::make("ACSH_HISTORY_CLASS", "AcDbShHistory");
  history.common.handle = 0x40;
  history.common.owner = 0x30;
  history.sub_kind = kestrand::BlockEvaluationObject::kShHistory;
  document.objects.insert(0x40, kestrand::CadObject(history));
  kestrand::Dictionary dictionary;
  dictionary.common.handle = 0x21;
  // Both keys lead to the one record, so a single input supplies the items for either restore.
  dictionary.entries = {{kestrand::kXrecRoundtripKey, 0x22}, {kestrand::kSurfaceHistoryKey, 0x22}};
  document.objects.insert(0x21, kestrand::CadObject(dictionary));
  kestrand::XRecord record;
  record.common.handle = 0x22;
  record.common.owner = 0x21;
  record.items = items_from(data, size);
  document.objects.insert(0x22, kestrand::CadObject(record));

  kestrand::restore_visual_style_roundtrip(document);
  kestrand::restore_loft_roundtrip_data(document, kestrand::LoftCurveCodec{});
  // Writing the restored style back must hold whatever the restore produced.
  document.version = kestrand::DwgVersion::AC1021;
  kestrand::build_visual_style_roundtrip_records(document);
  return 0;
}
