// A loaded page of a PDF underlay, in the form scene building draws it: the
// page's records in the chunked store of a block definition, and the page's
// own object store (with the definitions of its images, searched before the
// drawing's). Whoever loads a page stores it in Drawing::underlay_pages under
// the underlay's page key as a std::shared_ptr<const UnderlayPage>.
#pragma once

#include <memory>

#include "vorn/doc/store.h"

namespace vorn::render {

struct UnderlayPage {
  doc::ObjectStore records;
  doc::ObjectStore objects;
};

// The value to put into Drawing::underlay_pages for a page.
inline std::shared_ptr<const void> underlay_page_entry(std::shared_ptr<const UnderlayPage> page) {
  return std::static_pointer_cast<const void>(std::move(page));
}

}  // namespace vorn::render
