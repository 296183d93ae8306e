// The DWG reader's entry, read options and read report, for the targets that
// call the codec.
#pragma once

#include "../../src/io/dwg/dwg_reader.h"
