// AC1021 section descriptors.
#include "document/section_properties.h"

namespace kestrand {

namespace {

// One row of the table. The name is a view of a string literal, so it stays valid for the whole
// run and needs no owner.
struct SectionProperties {
  std::string_view name;
  uint32_t encoding;
  uint32_t hash;
  uint32_t page_size;  // 0: the section has no fixed page size
};

// Each name occurs once, so row order has no effect on a result; a second row with the same name
// would never be reached.
constexpr SectionProperties kSections[] = {
    {"AcDb:Header", 4, 0x32B803D9, 0x800},       {"AcDb:Classes", 4, 0x3F54045F, 0xF800},
    {"AcDb:Handles", 4, 0x3F6E0450, 0xF800},     {"AcDb:Preview", 1, 0x40AA0473, 0x400},
    {"AcDb:AppInfo", 1, 0x3FA0043E, 0x300},      {"AcDb:Template", 4, 0x4A1404CE, 0x400},
    {"AcDb:Security", 1, 0x4A0204EA, 0xF800},    {"AcDb:AuxHeader", 4, 0x54F0050A, 0x800},
    {"AcDb:RevHistory", 4, 0x60A205B3, 0x1000},  {"AcDb:VBAProject", 1, 0x586E0544, 0},
    {"AcDb:AcDbObjects", 4, 0x674C05A9, 0xF800}, {"AcDb:SummaryInfo", 1, 0x717A060F, 0x80},
    {"AcDb:FileDepList", 1, 0x6C4205CA, 0x100},  {"AcDb:ObjFreeSpace", 4, 0x77E2061F, 0xF800},
};

// Linear scan that returns a pointer into the static table, or null for an unknown name. Callers
// must test for null before they read a field.
const SectionProperties* find_section(std::string_view name) {
  for (const SectionProperties& section : kSections) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

}  // namespace

std::optional<uint32_t> ac21_section_encoding(std::string_view name) {
  const SectionProperties* section = find_section(name);
  if (section == nullptr) return std::nullopt;
  return section->encoding;
}

std::optional<uint32_t> ac21_section_hash(std::string_view name) {
  const SectionProperties* section = find_section(name);
  if (section == nullptr) return std::nullopt;
  return section->hash;
}

std::optional<uint32_t> ac21_section_page_size(std::string_view name) {
  const SectionProperties* section = find_section(name);
  // Two cases give none: an unknown name and a stored 0. "AcDb:VBAProject" has encoding 1 but no
  // page size, so none here doesn't prove that the section is unknown.
  if (section == nullptr || section->page_size == 0) return std::nullopt;
  return section->page_size;
}

}  // namespace kestrand
