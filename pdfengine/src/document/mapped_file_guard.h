#pragma once
// Keeps a file mapped into memory from crashing the program when the file
// shrinks or its storage fails while it is mapped: the system then raises
// SIGBUS on the next read of a lost page. The guard answers that signal for
// the mappings it knows by putting a page of zeros in the lost page's place
// and counting the event; whoever reads from such a mapping compares the
// count before and after and treats a change as "the file changed while it
// was read". Faults elsewhere go to the handler that was there before.

#include <cstddef>
#include <cstdint>

namespace papyrion::pdf {

// Watches [begin, begin + size). False when no more mappings can be watched;
// the caller then reads the file instead of mapping it.
bool GuardMapping(const char* begin, std::size_t size);
// Stops watching the mapping that starts at `begin`, before it is unmapped.
void UnguardMapping(const char* begin);

// How many lost pages of watched mappings were replaced so far.
std::uint64_t MappedPagesLost();

}  // namespace papyrion::pdf
