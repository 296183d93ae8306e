// The typed value of a table cell, a custom-data entry or a field, and the
// format block of table content, as the DWG readers return them; the records
// are the codec model's own.
#pragma once

#include "kestrand/entities/table_content.h"
