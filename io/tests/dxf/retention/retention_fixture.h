// DXF sections and drawings for the retention tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dxf/retention/retention_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io::testing {

// "0 SECTION 2 <name> <body> 0 ENDSEC" as DXF text.
inline std::string section(std::string_view name, std::string_view body) {
  return "0\nSECTION\n2\n" + std::string(name) + "\n" + std::string(body) + "0\nENDSEC\n";
}

// Tags of a whole file and its sections; the sections view the tags.
struct SectionsFixture {
  std::vector<dxf::DxfTag> tags;
  std::vector<dxf::DxfSection> sections;

  explicit SectionsFixture(const std::string& text) : tags(tags_of(text + "0\nEOF\n")) {
    sections = dxf::index_sections(tags);
  }
};

inline doc::Entity entity_with(std::uint64_t handle, bool unmodelled = false, std::string type = "ACAD_PROXY_ENTITY",
                               std::vector<doc::RawGroup> groups = {}) {
  doc::Entity e;
  if (unmodelled) e.kind = doc::Unsupported{std::move(type), std::move(groups), {}};
  e.handle = doc::Handle{handle};
  return e;
}

}  // namespace vorn::io::testing
