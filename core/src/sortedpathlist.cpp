/*
 * Keeps entries_ ordered by ListsBefore and free of duplicates. Each operation finds its place by
 * binary search with lower_bound; insert and erase then shift the later entries.
 */
#include "core/sortedpathlist.h"

#include <algorithm>

#include "platform/text.h"

namespace papyrion {

bool SortedPathList::Add(std::string path) {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path, ListsBefore);
    // Only an exact match at the search position counts as a duplicate, and then nothing is added.
    if (at != entries_.end() && *at == path) return false;
    entries_.insert(at, std::move(path));
    return true;
}

bool SortedPathList::Contains(std::string_view path) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path, ListsBefore);
    return at != entries_.end() && *at == path;
}

bool SortedPathList::Remove(std::string_view path) {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path, ListsBefore);
    if (at == entries_.end() || *at != path) return false;
    entries_.erase(at);
    return true;
}

}  // namespace papyrion
