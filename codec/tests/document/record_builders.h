// Small records for the document tests: a named table record and a dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/cad_document.h"

namespace kestrand::document_tests {

template <typename T>
T named(std::string name, std::uint64_t handle = 0) {
  T record;
  record.name = std::move(name);
  record.handle = handle;
  return record;
}

inline Dictionary dictionary(std::uint64_t handle, std::uint64_t owner, std::vector<DictionaryEntry> entries = {}) {
  Dictionary d;
  d.common.handle = handle;
  d.common.owner = owner;
  d.entries = std::move(entries);
  return d;
}

}  // namespace kestrand::document_tests
