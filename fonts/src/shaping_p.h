#pragma once
#include "vorn/fonts/shaping.h"
namespace vorn::fonts::detail { using vorn::fonts::shape_text_run; }
