// What the DXF writer tests share: text output split into readable groups and
// a text writer with its section context.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand::writer_test {

// Whether the groups hold this "code|value" entry.
inline bool has_group(const std::vector<std::string>& groups, std::string_view group) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Group lines of text DXF, one "code|value" entry per group, for readable expectations.
inline std::vector<std::string> groups_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t code_end = text.find("\r\n", pos);
    const std::size_t value_end = text.find("\r\n", code_end + 2);
    std::string code = text.substr(pos, code_end - pos);
    code.erase(0, code.find_first_not_of(' '));
    std::string value = text.substr(code_end + 2, value_end - code_end - 2);
    // Right-aligned numbers lose their padding; text values here never start with a blank.
    value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
    out.push_back(code + "|" + value);
    pos = value_end + 2;
  }
  return out;
}

struct Fixture {
  TextWriter writer;
  SectionWriterContext context{writer, 0x100, 0x200};
  explicit Fixture(DwgVersion version = DwgVersion::AC1024) { context.version = version; }
  std::vector<std::string> groups() { return groups_of(writer.output()); }
};

}  // namespace kestrand::writer_test
