// Compact fixed-point numbers for PDF and PostScript operators: at most `decimals` digits
// after the point, trailing zeros dropped, never "-0", non-finite values as 0.
#pragma once

#include <string>

namespace vorn::pdf {

void append_number_text(std::string& out, double v, int decimals = 3);

}  // namespace vorn::pdf
