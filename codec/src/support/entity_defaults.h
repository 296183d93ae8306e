// Starting records of the codec's readers that go beyond the records' own
// default values: the ATTDEF with its three strings and the ordinate DIMENSION
// with its measurement. (The plain defaults are the records' member defaults.)
#pragma once

#include <string>

#include "entities/insert_entities.h"
#include "entities/text_entities.h"

namespace kestrand {

// An ATTDEF holding the tag, prompt and default value as given.
AttDef new_attdef(std::string tag, std::string prompt, std::string default_value);

}  // namespace kestrand
