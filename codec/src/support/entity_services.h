// Small services the DWG readers and writer call on ACIS tokens and on the
// classes a document's objects need: the text payload of an SAB string token,
// the tokens of a forward interval, and the first class record that an object
// of the document still needs registered.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/classes.h"
#include "document/object_map.h"

namespace kestrand {

// The bytes after the length prefix of an SAB string token (tags 7, 8, 9, 13,
// 14 and 18); none for any other tag or a token shorter than its prefix.
std::optional<std::vector<std::uint8_t>> sab_text_payload(std::uint8_t tag, std::span<const std::uint8_t> bytes);

// The word, then four "I" tokens.
std::vector<std::string> forward_interval_tokens(std::string_view word);

// Objects in handle order: the first whose type names are all unregistered
// and of which one names a class of the list (ASCII case ignored) gives a copy
// of that class.
std::optional<DxfClass> first_object_class_to_add(const ObjectMap& objects,
                                                  const std::unordered_set<std::string>& known,
                                                  const ClassCollection& classes);

}  // namespace kestrand
