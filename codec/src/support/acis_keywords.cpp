/*
 * Builds three keyword tokens in argument order, copying each view so no token borrows caller
 * memory.
 */
#include "support/acis_keywords.h"

#include <string>

namespace kestrand {

std::array<AcisToken, 3> acis_transform_keywords(std::string_view a, std::string_view b, std::string_view c) {
  return {AcisToken::keyword(std::string(a)), AcisToken::keyword(std::string(b)), AcisToken::keyword(std::string(c))};
}

}  // namespace kestrand
