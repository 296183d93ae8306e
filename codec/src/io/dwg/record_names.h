// Small helpers the DWG and DXF readers and writers share (the model- and
// paper-space name tests live with the DXF section writer, the book$name colour
// names in core/dollar_name.h, included here for them): the "DesignCenter Data"
// insertion-unit items, the message of a failed record decoder, the face
// reversal of polyface meshes and the class list prepared for writing.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dollar_name.h"
#include "document/classes.h"
#include "entities/extended_data.h"

namespace kestrand {

std::vector<ExtendedDataItem> build_design_center_xdata(std::int16_t units);

// The name without a trailing " @ " and one or more digits (the numbered
// copies of layers), when the text before it is not empty; none otherwise.
std::optional<std::string> strip_numbered_suffix(std::string_view name);

// The text of an exception caught around one record's decoding, or
// "Record decoder failed" when it carries none.
std::string decoder_failure_message(const std::exception_ptr& failure);


// A copy of one class for the AcDb:Classes section: a class the object writer
// wrote records of takes their count and is no zombie; with the writer's flag
// set, a class without records whose DWG and maintenance versions are both 0
// counts 0 and becomes a zombie (except SCALE, LAYOUT, PLOTSETTINGS,
// DICTIONARYVAR, ACDBPLACEHOLDER and ACDBDICTIONARYWDFLT, which keep their
// flag); any other class is copied unchanged.
DxfClass prepare_class_entry(const DxfClass& entry, const std::map<std::uint16_t, std::uint32_t>& counts,
                             bool writer_flag);
// The class list with instance counts and zombie flags set from what the
// object writer wrote, one entry per class in order.
std::vector<DxfClass> prepare_classes_for_writing(const std::vector<DxfClass>& classes,
                                                  const std::map<std::uint16_t, std::uint32_t>& counts,
                                                  bool writer_flag);

}  // namespace kestrand
