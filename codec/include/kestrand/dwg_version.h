// The DWG format versions the codec knows, for the targets that call the codec.
#pragma once

#include "../../src/document/dwg_version.h"
