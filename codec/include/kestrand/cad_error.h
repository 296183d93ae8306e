// The codec's error value and result type, for the targets that call the codec.
#pragma once

#include "../../src/core/cad_error.h"
