// The code-page names that drawings write in "$DWGCODEPAGE", with the code page
// each stands for. The viewer's tag reader and the codec know different sets
// of names and look them up differently: each entry says which of the two
// accepts it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vorn/base/text_encoding.h"

namespace vorn {

// What a name stands for: UTF-8, one standard encoding, one IBM PC (OEM) page
// or Johab.
enum class NamedCodePageKind : std::uint8_t { Utf8, Encoding, Oem, Johab };

struct NamedCodePage {
  // Lower case, as drawings spell it ("ansi_1252", "iso8859-1", "mac-roman").
  std::string_view name;
  NamedCodePageKind kind = NamedCodePageKind::Encoding;
  TextEncoding encoding = TextEncoding::Windows1252;  // Encoding only
  std::uint16_t oem_number = 0;                       // Oem only
  // The codec's label table: matched exactly after lower-casing ASCII letters.
  bool codec_label = false;
  // The tag reader's names: matched with ASCII case, '-', '_' and ' ' folded.
  bool tag_reader_name = false;
};

// Every name, each once.
std::span<const NamedCodePage> named_code_pages();

}  // namespace vorn
