// The check before a DWG write: refuses named (colour-book) colours below
// AC1018, and custom entities and objects without raw DWG data the target
// release can take. The document is only read.
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"

namespace kestrand {

CadResult<void> check_writable_for_release(const CadDocument& document);

}  // namespace kestrand
