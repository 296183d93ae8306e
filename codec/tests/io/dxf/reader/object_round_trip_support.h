// Reads one object record from hand-written pairs, writes the read document's
// objects back with the codec's DXF writer and gives both sides as
// normalised groups, so a test can compare the written record with its input
// group by group.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "reader_object_test_support.h"
#include "vorn/base/numbers.h"
#include "../writer/writer_test_support.h"

namespace kestrand::testing {

// "code|value" with numbers in one canonical form: reals by their shortest
// text, integers and booleans as decimals, handles upper-case.
inline std::string normal_group(std::int32_t code, std::string_view value) {
  const std::string_view trimmed = trim_white_space(value);
  std::string text(value);
  switch (group_value_kind(code)) {
    case GroupValueKind::Double:
      if (const auto real = vorn::parse_real(trimmed)) text = vorn::shortest_real_text(*real);
      break;
    case GroupValueKind::Bool:
    case GroupValueKind::Int8:
    case GroupValueKind::Int16:
    case GroupValueKind::Int32:
    case GroupValueKind::Int64:
      if (const auto number = vorn::parse_int64(trimmed)) text = std::to_string(*number);
      break;
    case GroupValueKind::Handle:
      if (const auto handle = vorn::parse_hex_uint64(trimmed)) text = std::to_string(*handle);
      break;
    default: break;
  }
  return std::to_string(code) + "|" + text;
}

// The groups of pair text written "code\nvalue\n".
inline std::vector<std::string> normal_groups(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t code_end = text.find('\n', pos);
    const std::size_t value_end = text.find('\n', code_end + 1);
    const std::string code(trim_white_space(text.substr(pos, code_end - pos)));
    std::string_view value = text.substr(code_end + 1, value_end - code_end - 1);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    out.push_back(normal_group(std::stoi(code), value));
    pos = value_end + 1;
  }
  return out;
}

// What the writer makes of the objects read from `text`, without the section
// frame.
inline std::vector<std::string> written_groups(const CadDocument& document, DwgVersion version) {
  writer_test::Fixture fixture(version);
  EXPECT_TRUE(write_objects_section(fixture.context, document).ok());
  std::string output = fixture.writer.output();
  for (std::size_t at = output.find("\r\n"); at != std::string::npos; at = output.find("\r\n", at)) {
    output.replace(at, 2, "\n");
  }
  std::vector<std::string> groups = normal_groups(output);
  if (groups.size() >= 3) groups = std::vector<std::string>(groups.begin() + 2, groups.end() - 1);
  return groups;
}

inline std::vector<std::string> round_trip_groups(std::string_view text, DwgVersion version = DwgVersion::AC1032) {
  const ObjectReadRun run = read_objects(text, version);
  EXPECT_EQ(run.error, "");
  return written_groups(run.document, version);
}

// The objects of `document` written by the codec's writer and read again
// from the written text as it is (handles stay hexadecimal).
inline ObjectReadRun reread_objects(const CadDocument& document, DwgVersion version = DwgVersion::AC1032) {
  writer_test::Fixture fixture(version);
  EXPECT_TRUE(write_objects_section(fixture.context, document).ok());
  const std::string output = fixture.writer.output();
  // Without the section's opening pairs (0 SECTION, 2 OBJECTS) and its 0 ENDSEC.
  std::size_t start = 0;
  for (int line = 0; line < 4 && start != std::string::npos; ++line) {
    start = output.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  const std::size_t end = output.rfind("ENDSEC");
  const std::size_t last_code = end == std::string::npos ? std::string::npos : output.rfind('\n', end - 2);
  if (start == std::string::npos || last_code == std::string::npos || last_code < start) return read_objects("", version);
  return read_objects(std::string_view(output).substr(start, last_code + 1 - start), version);
}

}  // namespace kestrand::testing
