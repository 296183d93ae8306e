// The proxy entity result and the reader of a record's remaining data, shared
// with the DXF writers that put entities held as raw DWG records back out.
#pragma once

#include <variant>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/registered_class_blob.h"

namespace kestrand {

// An entity of a class the codec does not model, restored from the codec's
// own registered-class record found inside a proxy.
struct RegisteredClassEntityRecord {
  RegisteredClassBlob blob;
  std::vector<ProxyHandleRef> handles;
};

struct ProxyEntityResult {
  std::variant<ProxyEntityRecord, RegisteredClassEntityRecord> value;
};

// Copies the main-stream bits up to the end of the main data, the text-stream
// bits from the text cursor to the end of the text area, and the handle
// references left in the handle stream (relative ones resolved against
// `reference`). Reads only; records no message.
ProxyPayload read_proxy_payload(MergedReader& reader, std::uint64_t reference);

}  // namespace kestrand
