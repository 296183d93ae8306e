// Long texts (MTEXT, multi-line attributes, table cells) come as several
// groups whose values are joined. Tag values have their "\U+XXXX" and
// "\M+NXXXX" escapes decoded one by one, and some programs cut a value in
// the middle of an escape, so both halves stay literal; joining the chunks
// with append_text_chunk decodes such an escape across the seam.
#pragma once

#include <string>
#include <string_view>

namespace vorn::dxf {

// Appends the next chunk of a joined text, decoding an escape that the
// seam between the text so far and the chunk cuts in two.
void append_text_chunk(std::string& text, std::string_view chunk);

}  // namespace vorn::dxf
