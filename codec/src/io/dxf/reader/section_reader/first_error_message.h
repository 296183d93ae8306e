// The first-error store the associative-object readers share for their own
// formatted messages.
#pragma once

#include <string>
#include <utility>

#include "io/dwg/dwg_stream_readers/bit_reader.h"

namespace kestrand {

// While the stream is healthy the message becomes its first error and the
// stream counts as failed from then on; otherwise the message is dropped.
inline void store_first_error_message(BitReader& stream, std::string message) {
  stream.record_error(std::move(message));
}

}  // namespace kestrand
