/*
 * Answers any request with a not-implemented error and never looks at its contents.
 */
#include "io/dwg/r12/placeholder_read_dxf_document.h"

namespace kestrand {

CadResult<CadDocument> placeholder_read_dxf_document(DxfReadRequest request) {
  (void)request;
  return CadError::not_implemented("AC1009 (R12) drawings cannot be read yet.");
}

}  // namespace kestrand
