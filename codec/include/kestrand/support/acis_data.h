// The ACIS data record is declared with the entities that carry it.
#pragma once

#include "kestrand/entities/acis_data.h"
