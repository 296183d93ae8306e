/*
 * Answers each call with a not-implemented error and ignores the text.
 */
#include "placeholder_read_dxf_document.h"

namespace vorn::dwg {

kestrand::CadResult<kestrand::CadDocument> placeholder_read_dxf_document(std::string_view) {
  return kestrand::CadError::not_implemented("DXF documents cannot be read yet");
}

}  // namespace vorn::dwg
