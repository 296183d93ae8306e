// Side routines of the codec's readers and writers; see side_routines.h.
#include "entities/side_routines.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <utility>

#include "document/cad_document.h"
#include "support/assoc_class_names.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Gathers stateless helpers for reading and writing drawings, plus one small stateful scan.
// Class-name checks and lookups ignore ASCII case, while the dictionary filter and the
// preservation key compare exact bytes. The page routines pad and optionally compress one page,
// and the parallel form runs that same routine once per page. Several results point into the
// caller's data instead of copying it, so that data must stay alive while they are used.
constexpr std::string_view kPreservationKey = "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE";

}  // namespace

// ---- Class names -----------------------------------------------------------------

std::optional<std::string_view> is_view_rep_block_reference_class(std::optional<std::string_view> class_name) {
  // The returned view keeps the caller's own letter case and refers to the caller's characters.
  if (!class_name) return std::nullopt;
  if (vorn::equals_ignoring_ascii_case(*class_name, "ACDBVIEWREPBLOCKREFERENCE") ||
      vorn::equals_ignoring_ascii_case(*class_name, "ACIDBLOCKREFERENCE")) {
    return class_name;
  }
  return std::nullopt;
}

std::optional<std::string> classify_record_class(std::optional<std::string> class_name, std::string_view fallback) {
  // A given name wins even when it is an empty string; the fallback is looked up only when the
  // optional holds nothing.
  if (class_name) return class_name;
  if (const auto canonical = classify_class_name(fallback)) return std::string(*canonical);
  return std::nullopt;
}

// ---- References ------------------------------------------------------------------

std::vector<std::uint64_t> collect_reference_handles(std::span<const DataItem> items) {
  std::vector<std::uint64_t> handles;
  for (const DataItem& item : items) {
    if (item.code != 330) continue;
    // A 330 item whose value is of another type is skipped without an error, and a handle that
    // occurs twice is listed twice.
    if (const auto* handle = std::get_if<HandleValue>(&item.value)) handles.push_back(handle->value);
  }
  return handles;
}

// The position starts at the end, so a list without the key behaves as an already finished scan.
PreservationKeyScan::PreservationKeyScan(std::span<const DataItem> items) : m_items(items), m_position(items.size()) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto* text = std::get_if<std::string>(&items[i].value);
    if (text && *text == kPreservationKey) {
      m_position = i;
      break;
    }
  }
}

const DataItem* PreservationKeyScan::next() {
  if (m_position >= m_items.size()) return nullptr;
  return &m_items[m_position++];
}

const DataItem* PreservationKeyScan::nth(std::size_t n) {
  // Comparing with the remaining count first keeps the later addition from overflowing. With 10
  // items and the position at 4, six remain: nth(5) returns item 9, while nth(6) returns none and
  // uses up the scan.
  if (n >= m_items.size() - std::min(m_position, m_items.size())) {
    m_position = m_items.size();
    return nullptr;
  }
  m_position += n;
  return next();
}

// ---- R2004 pages -----------------------------------------------------------------

Ac18CompressedPage compress_ac18_page(std::uint64_t page_size, bool compressed, const Ac18Page& page,
                                      const Lz77Compressor& compress) {
  std::vector<std::uint8_t> buffer(page_size, 0);
  // The writer cuts pages to the page size; a longer page is cut here rather
  // than written past the buffer.
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(
      {page.data_size, static_cast<std::uint64_t>(page.data.size()), page_size}));
  std::copy_n(page.data.begin(), count, buffer.begin());
  Ac18CompressedPage result{page.offset, page.data_size, {}};
  // An empty compressor leaves the padded page uncompressed even when compression is asked for.
  // The match table is local to the call, so pages handled in parallel share none.
  if (compressed && compress) {
    std::vector<std::int32_t> table(32768, -1);
    result.bytes = compress(table, buffer, 0, buffer.size());
  } else {
    result.bytes = std::move(buffer);
  }
  return result;
}

std::vector<Ac18CompressedPage> compress_ac18_pages(std::uint64_t page_size, bool compressed,
                                                    std::span<const Ac18Page> pages, const Lz77Compressor& compress) {
  std::vector<Ac18CompressedPage> results(pages.size());
  // Each task writes only its own preallocated slot, which keeps the page order without a lock.
  // The compressor may be called from several threads at once.
  tbb::parallel_for(std::size_t{0}, pages.size(), [&](std::size_t i) {
    results[i] = compress_ac18_page(page_size, compressed, pages[i], compress);
  });
  return results;
}

// ---- DWG writer ----------------------------------------------------------------

std::string_view dwg_version_text(DwgVersion version) {
  static constexpr std::array<std::string_view, 10> kTexts = {
      "Unknown", "AC1009", "AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  // The enum's numeric value is the index, so the order of the texts must follow it: value 5 gives
  // "AC1018", and 10 or more gives "Unknown".
  const auto index = static_cast<std::size_t>(version);
  return index < kTexts.size() ? kTexts[index] : kTexts[0];
}

bool object_kind_filter(std::string_view entry_name, std::uint64_t entry_handle,
                        const std::function<bool(std::uint64_t)>& writes_object) {
  static constexpr std::string_view kBuiltByWriter[] = {"ACAD_COLOR",       "ACAD_LAYOUT",       "ACAD_MATERIAL",
                                                        "ACAD_VISUALSTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
  for (std::string_view name : kBuiltByWriter) {
    if (entry_name == name) return false;
  }
  if (entry_handle == 0) return false;
  // Without a predicate the entry is dropped.
  return writes_object && writes_object(entry_handle);
}

std::optional<DxfClass> find_class_definition(std::vector<std::string> candidates, std::span<const DxfClass> classes) {
  // The order of the classes decides, not that of the candidates: candidates A, B against classes
  // B, A return B.
  for (const DxfClass& definition : classes) {
    for (const std::string& candidate : candidates) {
      if (vorn::equals_ignoring_ascii_case(definition.dxf_name, candidate)) return definition;
    }
  }
  return std::nullopt;
}

}  // namespace kestrand
