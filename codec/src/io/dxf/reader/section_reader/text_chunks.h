// Long texts (MTEXT, multi-line attributes, table cells) come as several
// pairs whose values are joined. The pair stream decodes "\U+XXXX" and
// "\M+NXXXX" escapes value by value, and some programs cut a value in the
// middle of an escape, so the two halves stay literal; joining the chunks
// decodes such an escape across the seam.
#pragma once

#include <string>
#include <string_view>

namespace kestrand {

// Appends the next chunk of a joined text, decoding an escape that the
// seam between the text so far and the chunk cuts in two.
void append_text_chunk(std::string& text, std::string_view chunk);

}  // namespace kestrand
