// Passes of the DWG document builder that work on the document alone, after
// every record is decoded: names DWG gives only by handle, block entity
// handles and the handle seed, and the root dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/cad_document.h"

namespace kestrand {

// MLINEs take their multiline style names, tolerances their dimension style
// names, groups and XRECORDs the names under which a dictionary lists them,
// images without a file path the path of their image definition.
void link_object_names(CadDocument& document);

// Raises the handle seed above the largest handle of the file (none: an
// empty handle map) and gives every block record BLOCK and ENDBLK handles
// that nothing else uses.
void settle_block_handles(CadDocument& document, std::optional<std::uint64_t> largest_file_handle);

// Makes the header name a root DICTIONARY: the file's, else the unowned
// dictionary with the most entries, else a new root that takes the standard
// dictionaries of the header and the dictionaries orphaned from the old root.
void settle_root_dictionary(CadDocument& document);

// The name an orphaned dictionary is filed under in a rebuilt root, from the
// objects it lists; empty when nothing tells.
std::string orphan_dictionary_name(const CadDocument& document, const Dictionary& dictionary);

// The header's model-space and paper-space block records exist: a missing one
// is made under the header's handle, or under a fresh handle when another
// record uses that one (the header, the layouts and the owners of entities
// follow). A made record gets fresh BLOCK and ENDBLK handles, its layout and
// the entities it owns. True when a record was made (or refused for its name).
bool repair_space_block_records(CadDocument& document);

// CANNOSCALE: the value text of the dictionary variable of that name, with
// its value from the SCALE object it names (paper over drawing units).
void apply_annotation_scale(CadDocument& document);

// BLOCK entities take their block record's name, base point and handle as
// owner.
void fix_block_entities(CadDocument& document);

// Viewports of paper-space blocks without a number get the lowest free
// numbers, the layout's main viewport first; numbers end at 32767.
void number_viewports(CadDocument& document);

}  // namespace kestrand
