// Uses the checkout's base library from an outside project.
#include "vorn/base/utf8.h"

int main() { return vorn::utf8_is_valid("text") ? 0 : 1; }
