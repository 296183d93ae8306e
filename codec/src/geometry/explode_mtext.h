// Explode of MTEXT into single-line TEXT entities: plain text is wrapped and
// justified line by line; formatted text is laid out run by run.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

std::vector<CadEntity> explode_mtext(const MText& mtext);
// The unit text x- and y-axes of an MTEXT.
std::pair<Vector3, Vector3> mtext_text_axes(const MText& mtext);
// Splits a line at single spaces into lines of at most width / char_width
// characters (a longer word stands alone); never empty.
std::vector<std::string> wrap_mtext_line(std::string_view line, double width, double char_width);

}  // namespace kestrand
