/*
 * Gathers a run's input files: decides by ending which paths are inputs, and keeps them in an
 * InputList whose entries_ stay sorted by ListsBefore, with index_ holding the same strings for
 * duplicate checks. AddDroppedPath sends each dropped path either into the list or onto a
 * FolderQueue. Expand then drains that queue breadth-first, adding files up to a size limit and
 * queueing subfolders, and FillFromDrop and ExpandFolderQueue report how many were left out. Every
 * member that changes entries_ changes index_ with it.
 */
#include "processing/inputlist.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/text.h"

namespace papyrion {
namespace fs = std::filesystem;

namespace {

// Each ending is matched case-insensitively against the end of the path, with no dot checked
// before it.
constexpr std::array<std::string_view, 11> kAcceptedEndings = {
    "PDF", "DOC", "DOCX", "RTF", "TXT", "ODT", "CSV", "XLS", "XLSX", "XLSB", "ODS"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::span<const std::string_view> AcceptedInputEndings() { return kAcceptedEndings; }

bool IsAcceptedInput(std::string_view path) {
    return std::any_of(kAcceptedEndings.begin(), kAcceptedEndings.end(),
                       [path](std::string_view ending) { return EndsWithNoCase(path, ending); });
}

// A directory whose name has an accepted ending does not count as an input.
bool IsInputFile(const std::string& path) {
    std::error_code ec;
    return IsAcceptedInput(path) && !fs::is_directory(path, ec);
}

// Traces: ".report.pdf.123.part" leaves "report.pdf.123", whose three digits are dropped to give
// "report.pdf.", which ends in "." and matches; ".x.part" has no digits and does not match.
bool IsOwnFileName(std::string_view name) {
    if (name.starts_with(kTemporaryFilePrefix)) return true;
    constexpr std::string_view kOutputEnding = "_OUTPUT.PDF";
    if (EndsWithNoCase(name, kOutputEnding)) return true;
    // ".<name>.<number>.part": the side file an output is written to first.
    constexpr std::string_view kPartEnding = ".part";
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kPartEnding)) return false;
    std::string_view rest = name.substr(1, name.size() - 1 - kPartEnding.size());
    std::size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[rest.size() - 1 - digits])) ++digits;
    rest.remove_suffix(digits);
    return digits > 0 && rest.size() >= 2 && rest.back() == '.';
}

// A path ending in "." is never a folder here, so the "." and ".." entries joined onto a folder
// are never queued.
bool PassesFolderTest(const std::string& path) {
    if (path.empty() || path.back() == '.') return false;
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Returns false for a path already present, leaving the list unchanged.
bool InputList::Add(std::string path) {
    if (Contains(path)) return false;
    AddUnchecked(std::move(path));
    return true;
}

void InputList::AddUnchecked(std::string path) {
    // upper_bound puts a new path after any entries that order equal to it, so insertion order
    // holds among them.
    const auto at = std::upper_bound(
        entries_.begin(), entries_.end(), path,
        [](const std::string& a, const std::string& b) { return ListsBefore(a, b); });
    index_.insert(path);
    entries_.insert(at, std::move(path));
}

bool InputList::Contains(std::string_view path) const {
    return index_.count(std::string(path)) != 0;
}

// Expects a non-empty list; the front entry's string is removed from index_ as well.
void InputList::RemoveFront() {
    index_.erase(index_.find(entries_.front()));
    entries_.erase(entries_.begin());
}

bool InputList::Remove(std::string_view path) {
    const auto entry = std::find(entries_.begin(), entries_.end(), path);
    if (entry == entries_.end()) return false;
    index_.erase(index_.find(*entry));
    entries_.erase(entry);
    return true;
}

// Drops every empty entry, and the single empty key from the index.
void InputList::RemoveEmpty() {
    std::erase_if(entries_, [](const std::string& entry) { return entry.empty(); });
    index_.erase(std::string());
}

void AddDroppedPath(InputList& list, FolderQueue& queue, const std::string& path) {
    if (IsInputFile(path) && !list.Contains(path)) {
        list.Add(path);
    } else if (PassesFolderTest(path)) {
        queue.push_back(path);
    }
}

namespace {

// The expansion; the paths of input files it could not add go to `left_out`.
void Expand(InputList& list, FolderQueue& queue, std::size_t limit,
            std::set<std::string>& left_out) {
    // Folders are recognised by canonical path, so one reached twice through links or different
    // spellings is scanned once; a folder whose canonical path fails is skipped.
    std::set<fs::path> scanned;
    while (!queue.empty()) {
        const std::string folder = queue.front();
        queue.pop_front();
        std::error_code ec;
        const fs::path identity = fs::canonical(folder, ec);
        if (ec || !scanned.insert(identity).second) continue;

        // The directory's own order is arbitrary; by name the limit cuts the
        // same files every time.
        std::vector<std::string> names{".", ".."};
        // An error while listing stops the listing but keeps the names read so far.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = JoinPath(folder, name);
            if (!list.Contains(path) && !IsOwnFileName(name) && IsInputFile(path)) {
                // Once the list reaches the limit, further files go to the left_out set, which
                // counts each path once.
                if (list.Size() < limit) {
                    list.Add(path);
                } else {
                    left_out.insert(path);
                }
            } else if (PassesFolderTest(path)) {
                queue.push_back(path);
            }
        }
    }
}

}  // namespace

std::size_t ExpandFolderQueue(InputList& list, FolderQueue& queue, std::size_t limit) {
    std::set<std::string> left_out;
    Expand(list, queue, limit, left_out);
    return left_out.size();
}

// Clears the list and handles only the first `limit` dropped items. With limit 2 and a drop of
// a.pdf, folder F and c.pdf: a.pdf is added, F is queued and expanded until the list holds 2.
// c.pdf counts as left out unless the expansion already added it, and a folder past the limit is
// counted in folders_left_out without being scanned.
DropFill FillFromDrop(InputList& list, const std::vector<std::string>& paths, std::size_t limit) {
    list.Clear();
    FolderQueue queue;
    const std::size_t taken = std::min(paths.size(), limit);
    for (std::size_t i = 0; i < taken; ++i) AddDroppedPath(list, queue, paths[i]);

    std::set<std::string> left_out;
    Expand(list, queue, limit, left_out);

    // Items after the limit: a file the expansion found anyway is not lost.
    DropFill fill;
    for (std::size_t i = taken; i < paths.size(); ++i) {
        if (IsInputFile(paths[i])) {
            if (!list.Contains(paths[i])) left_out.insert(paths[i]);
        } else if (PassesFolderTest(paths[i])) {
            ++fill.folders_left_out;
        }
    }
    fill.files_left_out = left_out.size();
    return fill;
}

}  // namespace papyrion
