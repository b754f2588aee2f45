#pragma once
// Telling a page from a page-tree node by the object's text, without
// parsing it: counting the pages of a 5000-page file then parses the few
// nodes, not the 5000 page dictionaries.

#include <string_view>

namespace papyrion::pdf {

// True only when `text` (an indirect object's text, "N G obj << ... >>")
// is object `number` `generation` and a dictionary, no stream, whose own
// keys include no "Kids" and whose "Type" is not /Pages: what the page-tree
// walk counts as a page. False when it is anything else or the text is
// unusual in any way; the caller then parses the object.
bool IsPageLeafText(std::string_view text, int number, int generation);

}  // namespace papyrion::pdf
