// The text form of one field value of an ACIS SAT record, as the SAT writer
// puts it out.
#pragma once

#include <string>

#include "entities/acis_data.h"

namespace kestrand {

// Word and keyword: the text; pointer: "$" and the index; integer: decimal;
// real: shortest form, one decimal place for a finite integral value (2.0);
// counted string: "@", its byte length, a space and the text; position: three
// shortest numbers; TRUE, FALSE, "#"; a raw SAB value by its type (three or two
// reals, an integer, a number, a string, a brace, or "<sab:TT:n>").
std::string acis_value_text(const AcisToken& value);

}  // namespace kestrand
