/*
 * Keeps a fixed table of up to 64 watched address ranges and installs a SIGBUS handler the first
 * time a range is added. The handler maps a zero-filled anonymous page over a faulting page inside
 * a watched range and counts it. GuardMapping and UnguardMapping change the table under a mutex,
 * while the handler reads it without locking and relies on the order in which begin and end are
 * written. A fault outside every range goes to the previous disposition.
 */
#include "document/mapped_file_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

namespace papyrion::pdf {

namespace {

// The engine keeps a handful of documents open at once; beyond this many
// mappings files are read instead.
constexpr std::size_t kMaxMappings = 64;

struct Watched {
    // begin is 0 while the slot is free; end is written before begin.
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
};

// A fixed array, so the handler can scan it without allocating or locking.
std::array<Watched, kMaxMappings> g_watched;
std::atomic<std::uint64_t> g_pages_lost{0};
std::uintptr_t g_page_size = 4096;
struct sigaction g_previous {};
std::mutex g_slots;
bool g_installed = false;

// Runs in the signal: only async-signal-safe calls.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const Watched& watched : g_watched) {
        // The acquire load pairs with GuardMapping's release store, so a nonzero begin comes with
        // its matching end.
        const std::uintptr_t begin = watched.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= watched.end.load(std::memory_order_relaxed))
            continue;
        void* page = reinterpret_cast<void*>(address & ~(g_page_size - 1));
        // MAP_FIXED puts a private zero page in place of the lost one; returning retries the read,
        // which now sees zeros.
        if (::mmap(page, g_page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            g_pages_lost.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    // Not a watched mapping: whatever would have happened without us.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if ((g_previous.sa_flags & SA_SIGINFO) == 0 && g_previous.sa_handler != SIG_DFL &&
        g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default action: returning repeats the fault, which now ends the program.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

bool InstallHandler() {
    if (g_installed) return true;
    // Falls back to 4096 when the page size cannot be read.
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size > 0) g_page_size = static_cast<std::uintptr_t>(page_size);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // g_previous is recorded once, on the first successful install, and is what unwatched faults
    // reach.
    g_installed = ::sigaction(SIGBUS, &action, &g_previous) == 0;
    return g_installed;
}

}  // namespace

bool GuardMapping(const char* begin, std::size_t size) {
    const std::lock_guard lock(g_slots);
    if (begin == nullptr || size == 0 || !InstallHandler()) return false;
    for (Watched& watched : g_watched) {
        // Takes the first free slot; when all 64 are in use it fails and the file is read instead.
        if (watched.begin.load(std::memory_order_relaxed) != 0) continue;
        const auto start = reinterpret_cast<std::uintptr_t>(begin);
        watched.end.store(start + size, std::memory_order_relaxed);
        watched.begin.store(start, std::memory_order_release);
        return true;
    }
    return false;
}

void UnguardMapping(const char* begin) {
    if (begin == nullptr) return;
    const std::lock_guard lock(g_slots);
    for (Watched& watched : g_watched) {
        if (watched.begin.load(std::memory_order_relaxed) !=
            reinterpret_cast<std::uintptr_t>(begin))
            continue;
        // Clearing begin first makes the handler skip this slot before end changes.
        watched.begin.store(0, std::memory_order_release);
        watched.end.store(0, std::memory_order_relaxed);
        return;
    }
}

std::uint64_t MappedPagesLost() { return g_pages_lost.load(std::memory_order_relaxed); }

}  // namespace papyrion::pdf
