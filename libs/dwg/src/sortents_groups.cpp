// SORTENTSTABLE objects are written from groups built here, so the DXF keeps
// the sort handles the DWG file gave, rather than handles the writer numbers.
#include <fmt/format.h>

#include "document_steps_p.h"

namespace vorn::dwg {

void build_sortents_groups(kestrand::CadDocument& document) {
  const auto version = static_cast<std::uint8_t>(document.version);
  const auto hex = [](std::uint64_t handle) { return fmt::format("{:X}", handle); };
  document.objects.for_each_mut([&](std::uint64_t, kestrand::CadObject& object) {
    auto* table = object.as<kestrand::SortEntsTable>();
    if (table == nullptr) return;
    std::vector<std::pair<std::int32_t, std::string>> pairs;
    pairs.reserve(4 + 2 * table->entries.size());
    pairs.emplace_back(5, hex(table->common.handle));
    pairs.emplace_back(330, hex(table->common.owner));
    pairs.emplace_back(100, "AcDbSortentsTable");
    pairs.emplace_back(330, hex(table->block_record));
    for (const auto& [entity, sort_handle] : table->entries) {
      pairs.emplace_back(331, hex(entity));
      pairs.emplace_back(5, hex(sort_handle));
    }
    table->dxf_pairs = std::move(pairs);
    table->dxf_pairs_version = version;
  });
}

}  // namespace vorn::dwg
