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

}  // namespace kestrand
