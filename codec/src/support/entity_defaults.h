// Starting records of the codec's readers that go beyond the records' own
// default values: the ATTDEF with its three strings (`AttDef::make`) and the
// ordinate DIMENSION with its measurement (`Dimension::new_ordinate`), both
// defined with this file. The plain starting records (TEXT, MTEXT, MLINE,
// WIPEOUT) are the records' member defaults, since `default` and `new` are
// reserved words.
#pragma once

#include <string>

#include "entities/insert_entities.h"
#include "entities/text_entities.h"

namespace kestrand {

}  // namespace kestrand
