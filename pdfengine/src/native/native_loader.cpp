// Loading the native modules: beside the running program first (a build tree
// holds the executables, their data and these modules together), then in
// ../lib/papyrion beside it (installed, also when unpacked elsewhere), else
// wherever the system's library search finds them.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "native/native_backend.h"

namespace papyrion::pdf {

namespace {

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string program(path, static_cast<std::size_t>(length));
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// The module's table, or nullptr and `error`.
template <class Table>
const Table* Load(const char* module_name, const char* entry_name, std::string& error) {
    void* module = nullptr;
    // Lazy binding: poppler and its libraries hold tens of thousands of
    // symbols, of which a thumbnail needs a few hundred.
    const std::string folder = ProgramFolder();
    for (const char* place : {"", "../lib/papyrion/"}) {
        if (module != nullptr || folder.empty()) break;
        module = ::dlopen((folder + place + module_name).c_str(), RTLD_LAZY | RTLD_LOCAL);
    }
    if (module == nullptr) module = ::dlopen(module_name, RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        error = std::string("the module ") + module_name +
                " cannot be loaded: " + (why != nullptr ? why : "not found");
        return nullptr;
    }
    // The module stays loaded for the life of the process: poppler, CUPS and
    // OpenSSL keep caches that must not lose their code.
    using Entry = const Table* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(module, entry_name));
    const Table* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr || table->version != kNativeBackendVersion) {
        error = std::string("the module ") + module_name + " belongs to another build";
        return nullptr;
    }
    return table;
}

template <class Table>
struct Loaded {
    std::once_flag once;
    const Table* table = nullptr;
    std::string error;

    const Table* Get(const char* module_name, const char* entry_name, std::string& why) {
        std::call_once(once, [&] { table = Load<Table>(module_name, entry_name, error); });
        if (table == nullptr) why = error;
        return table;
    }
};

}  // namespace

const RenderBackend* RenderBackendOrNull(std::string& error) {
    static Loaded<RenderBackend> loaded;
    return loaded.Get(kRenderModuleName, kRenderEntryName, error);
}

const PrintBackend* PrintBackendOrNull(std::string& error) {
    static Loaded<PrintBackend> loaded;
    return loaded.Get(kPrintModuleName, kPrintEntryName, error);
}

const CryptoBackend* CryptoBackendOrNull(std::string& error) {
    static Loaded<CryptoBackend> loaded;
    return loaded.Get(kCryptoModuleName, kCryptoEntryName, error);
}

}  // namespace papyrion::pdf
