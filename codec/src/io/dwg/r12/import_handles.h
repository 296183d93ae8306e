// Handles for the records of AC1009 drawings, which carry none or only some:
// table records, the default records later releases need and the entities get
// handles so that the same file always gets the same handles and the records
// every drawing has land on fixed handles relative to one base.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/r12_values.h"

namespace kestrand {

// One record as the AC1009 reader builds it; its pairs are the reader's own,
// moved in and out.
struct R12ImportRecord {
  std::string type_name;
  R12PairList pairs;
  std::optional<std::uint32_t> record_number;
};

// Indexed 0 block table, 1 LAYER, 2 STYLE, 3 LTYPE, 4 VIEW, 5 UCS, 6 VPORT,
// 7 APPID, 8 DIMSTYLE, 9 VX.
using R12ImportTables = std::array<std::vector<R12ImportRecord>, 10>;
// A record number's rank in the file's order.
using R12Ordering = std::unordered_map<std::uint32_t, std::uint32_t>;
using R12TextConversion = std::function<std::string(std::string_view)>;

struct R12HandleBase {
  std::uint64_t base = 1;
  std::uint64_t counter = 0;  // the counter after the table records
};

// Sorts the entity lists together by the ordering when one is given.
CadResult<R12HandleBase> assign_r12_import_handles(std::uint64_t base, R12ImportTables& tables,
                                                    std::vector<R12ImportRecord>& first_entities,
                                                    std::vector<R12ImportRecord>& second_entities,
                                                    const R12Ordering* ordering, const R12TextConversion& convert);
CadResult<void> assign_r12_layout_handles(const R12HandleBase& handles, CadDocument& document);

}  // namespace kestrand
