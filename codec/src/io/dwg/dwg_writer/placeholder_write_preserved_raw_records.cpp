// Stand-in for the object writer's raw-record step until it lands: writes no
// preserved record and leaves the exclusion set empty, as the step does when
// KESTRAND_RAW_ALL is absent.
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

void write_preserved_raw_records(DwgObjectWriter&) {}

}  // namespace kestrand
