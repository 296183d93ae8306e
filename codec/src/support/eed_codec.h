// The binary form of extended entity data items as DWG object records store
// them inside an extended-data group: decoding a group's bytes into items and
// encoding items back. Texts are UTF-16 (`unicode`, AC1021 and later) or
// code-page bytes with their DWG code-page number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/code_page.h"
#include "entities/extended_data.h"

namespace kestrand {

class CadDocument;

// The items of one group in stored order, or none when the bytes are not a
// well-formed item sequence. Layer items come back with an empty name.
std::optional<std::vector<ExtendedDataItem>> read_eed(std::span<const std::uint8_t> bytes, bool unicode);
// As read_eed, naming layer items from a layer handle -> name map (empty name
// for a handle the map lacks).
std::optional<std::vector<ExtendedDataItem>> read_eed(std::span<const std::uint8_t> bytes, bool unicode,
                                                      const std::unordered_map<std::uint64_t, std::string>& layer_names);
// As read_eed, naming layer items after the document's layer of that handle.
std::optional<std::vector<ExtendedDataItem>> read_eed_in_writer(std::span<const std::uint8_t> bytes, bool unicode,
                                                                const CadDocument& document);
// Layer items are written with handle 0. Texts longer than a length field can
// hold are cut (255 encoded bytes, 65,535 UTF-16 units), never split mid-character.
std::vector<std::uint8_t> write_eed(bool unicode, const std::vector<ExtendedDataItem>& items, CodePage code_page,
                                    std::uint16_t code_page_number);
// As write_eed, writing the handle of the document's layer of that name.
std::vector<std::uint8_t> write_eed_twin(bool unicode, const std::vector<ExtendedDataItem>& items,
                                         CodePage code_page, std::uint16_t code_page_number,
                                         const CadDocument& document);

}  // namespace kestrand
