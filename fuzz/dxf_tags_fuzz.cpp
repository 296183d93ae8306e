// Feeds arbitrary bytes to the DXF tag reader twice, as text DXF and behind the
// binary sentinel, then walks what it returned the way the import does: sections,
// records, every accessor, and the MTEXT helpers on text values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vorn/dxf/codepage.h"
#include "vorn/dxf/mtext.h"
#include "vorn/dxf/reader.h"
#include "vorn/dxf/sections.h"

namespace {

constexpr std::uint64_t kFuzzTagLimit = 200'000;

void walk(const std::vector<vorn::dxf::DxfTag>& tags) {
  std::uint64_t sink = 0;
  for (const auto& section : vorn::dxf::index_sections(tags)) {
    sink += section.name.size();
    const auto starts = vorn::dxf::record_starts(section.tags);
    for (const auto& record : vorn::dxf::split_records(section.tags, starts)) sink += record.tags.size();
  }
  for (const auto& tag : tags) {
    sink += tag.text().size();
    sink += static_cast<std::uint64_t>(tag.as_int());
    sink += static_cast<std::uint64_t>(tag.as_real() != 0.0);
    if (!tag.value.is_text()) continue;
    const std::string decoded = vorn::dxf::decode_dxf_escapes(std::string(tag.stored_text()));
    vorn::dxf::MtextTokenReader reader{decoded, 0, (tag.code & 1) != 0};
    while (const auto token = vorn::dxf::next_mtext_token(reader)) {
      if (token->kind == vorn::dxf::MtextTokenKind::Stack) {
        const auto parts = vorn::dxf::split_stack_argument(token->argument);
        sink += parts.upper.size() + parts.lower.size();
      }
    }
  }
  volatile std::uint64_t keep = sink;
  (void)keep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (auto text = vorn::dxf::read_dxf_tags(bytes, kFuzzTagLimit); text.ok()) walk(*text);

  std::string binary(vorn::dxf::kBinaryDxfSentinel);
  binary.append(bytes);
  if (auto tags = vorn::dxf::read_dxf_tags(binary, kFuzzTagLimit); tags.ok()) walk(*tags);

  // The code pages on their own, with the first byte choosing one.
  if (size > 1) {
    static constexpr const char* kNames[] = {"ANSI_932", "ANSI_936", "ANSI_949", "ANSI_950", "ANSI_1361",
                                             "DOS720",   "DOS864",   "DOS866",   "ANSI_1251", "UTF8"};
    const auto code_page = vorn::dxf::dxf_code_page_from_name(kNames[data[0] % std::size(kNames)]);
    if (code_page) {
      volatile std::size_t keep = vorn::dxf::decode_with_dxf_code_page(bytes.substr(1), *code_page).size();
      (void)keep;
    }
    volatile bool keep = vorn::dxf::decode_mbcs_pair(static_cast<char>('0' + data[0] % 8), data[1],
                                                     size > 2 ? data[2] : 0)
                             .has_value();
    (void)keep;
  }
  return 0;
}
