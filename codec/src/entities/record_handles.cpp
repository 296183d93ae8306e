/*
 * Picks reference handles out of a list of data items and steps through the items from a fixed key
 * text onward.
 */
#include "entities/record_handles.h"

#include <string>
#include <string_view>
#include <variant>

namespace kestrand {

namespace {

constexpr std::string_view kPreservationKey = "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE";

}  // namespace

std::vector<std::uint64_t> collect_reference_handles(std::span<const DataItem> items) {
  std::vector<std::uint64_t> handles;
  for (const DataItem& item : items) {
    if (item.code != 330) continue;
    // An item with code 330 whose value is not a handle is skipped.
    if (const auto* handle = std::get_if<HandleValue>(&item.value)) handles.push_back(handle->value);
  }
  return handles;
}

// The items are viewed, not copied, and must outlive the scan. Without the key the position stays
// at the end and next() returns null at once.
PreservationKeyScan::PreservationKeyScan(std::span<const DataItem> items) : m_items(items), m_position(items.size()) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto* text = std::get_if<std::string>(&items[i].value);
    if (text && *text == kPreservationKey) {
      // The key item itself is the first one next() returns.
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
  if (n >= m_items.size() - std::min(m_position, m_items.size())) {
    m_position = m_items.size();
    return nullptr;
  }
  m_position += n;
  return next();
}

}  // namespace kestrand
