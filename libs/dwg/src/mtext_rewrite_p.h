// Rewrites, in written ASCII DXF, the text groups of MTEXT entities whose text
// holds a tab, a line feed or a caret: the text is written again from the
// document with caret escapes, cut into groups of at most 125 characters.
#pragma once

#include <optional>
#include <string>

#include "capped_sink.h"
#include "kestrand/core/code_page.h"
#include "kestrand/document/cad_document.h"

namespace vorn::dwg {

// Writes one group line pair with the value's carets, CR, LF and TAB as caret
// escapes, encoded in the code page when one is given; false when the sink
// refuses the bytes.
bool write_caret_escaped_text(CappedSink& sink, int code, std::string_view text,
                              const std::optional<kestrand::CodePage>& code_page);

// None on success; otherwise the failure's text ("incomplete DWG bridge DXF
// pair", or kSizeLimitReached with the sink's limit_hit set).
std::optional<std::string> rewrite_mtext_text_groups(const kestrand::CadDocument& document, CappedSink& sink);

}  // namespace vorn::dwg
