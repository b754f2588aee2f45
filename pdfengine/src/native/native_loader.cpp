// Loading the native module: beside the running program first (the program
// folder holds the executables, their data and this module), else wherever
// the system's library search finds it.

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

struct Loaded {
    const NativeBackend* backend = nullptr;
    std::string error;
};

Loaded Load() {
    Loaded loaded;
    void* module = nullptr;
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        module = ::dlopen((folder + kNativeModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (module == nullptr) module = ::dlopen(kNativeModuleName, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        loaded.error = std::string("the rendering and printing module cannot be loaded: ") +
                       (why != nullptr ? why : kNativeModuleName);
        return loaded;
    }
    // The module stays loaded for the life of the process: poppler and CUPS
    // keep caches that must not lose their code.
    using Entry = const NativeBackend* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(module, kNativeEntryName));
    const NativeBackend* backend = entry != nullptr ? entry() : nullptr;
    if (backend == nullptr || backend->version != kNativeBackendVersion) {
        loaded.error = "the rendering and printing module belongs to another build";
        return loaded;
    }
    loaded.backend = backend;
    return loaded;
}

}  // namespace

const NativeBackend* NativeBackendOrNull(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    if (loaded.backend == nullptr) error = loaded.error;
    return loaded.backend;
}

}  // namespace papyrion::pdf
