/*
 * Loads the engine shared library on first use and forwards each export in LV_EXPORT_LIST to it
 * through a cached function address. resolve reads the export's atomic slot without locking. On a
 * miss, lookUp takes the mutex, opens the library if it is not open yet, and asks dlsym for the
 * name. The lv:: entry points call engine(), which gives the Engine installed by a ScopedEngine,
 * or otherwise the BoundEngine that resolves exports this way. unloadEngine empties every slot and
 * closes the library, so the next call opens it again.
 */
#include "program/core/binding/engine_binding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "program/core/binding/engine.h"

namespace yov {

// exportName stays empty when the library itself could not be opened; it names the symbol only
// when dlsym failed.
EngineBindingError::EngineBindingError(const std::string& message, std::string libraryPath, std::string exportName)
    : std::runtime_error(message), libraryPath_(std::move(libraryPath)), exportName_(std::move(exportName)) {}

namespace {

// One enumerator per listed export, in list order, with Count last, so an id indexes kExportNames
// and the slots alike.
enum class ExportId : size_t {
#define YOV_EXPORT_ID(result, name, params, args) name,
    LV_EXPORT_LIST(YOV_EXPORT_ID)
#undef YOV_EXPORT_ID
        Count
};

// The export names as strings, in the same order as ExportId, so kExportNames[id] is what dlsym is
// asked for.
constexpr std::array<const char*, static_cast<size_t>(ExportId::Count)> kExportNames = {
#define YOV_EXPORT_NAME(result, name, params, args) #name,
    LV_EXPORT_LIST(YOV_EXPORT_NAME)
#undef YOV_EXPORT_NAME
};

// Opening and closing are serialised; the looked-up addresses are read without the lock.
struct Binding {
    std::mutex mutex;
    std::atomic<void*> library{nullptr};
    std::string libraryPath;
    std::optional<std::string> dirOverride;
    // A null slot means the export has not been resolved since the library was last opened.
    std::array<std::atomic<void*>, static_cast<size_t>(ExportId::Count)> slots{};
};

Binding& binding() {
    static Binding b;
    return b;
}

std::string executableDir() {
    // readlink writes no terminator, and a result that fills all 4096 bytes may be cut short, so
    // both cases give "" and candidatePaths then leaves the executable's directory out.
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
    path.resize(static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string joinPath(std::string_view dir) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    path += engine_binding::kLibraryName;
    return path;
}

std::string lastDlError() {
    const char* text = ::dlerror();
    return text ? std::string(text) : std::string("unknown error");
}

// Caller holds the mutex.
void* openLibraryLocked(Binding& b) {
    // A caller that waited on the mutex finds the library another thread has just opened, and
    // opens nothing.
    if (void* lib = b.library.load(std::memory_order_acquire)) return lib;
    // An override directory is the only place tried; without one, the usual candidate list is
    // used.
    std::vector<std::string> candidates =
        b.dirOverride ? std::vector<std::string>{joinPath(*b.dirOverride)}
                      : engine_binding::candidatePaths(executableDir(), std::getenv("YOV_ENGINE_DIR"));
    std::string tried;
    for (const std::string& path : candidates) {
        void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib) {
            b.libraryPath = path;
            b.library.store(lib, std::memory_order_release);
            return lib;
        }
        // Each failed path is collected with its dlerror text, so the exception lists every
        // attempt.
        tried += "\n  " + path + ": " + lastDlError();
    }
    // The exception names the first candidate as its library path; with no candidates the path is
    // "".
    std::string where = candidates.empty() ? std::string() : candidates.front();
    throw EngineBindingError(
        "Cannot load the engine library " + std::string(engine_binding::kLibraryName) + "; tried:" + tried, where, {});
}

void* lookUp(Binding& b, const char* name) {
    std::lock_guard lock(b.mutex);
    void* lib = openLibraryLocked(b);
    ::dlerror();
    void* address = ::dlsym(lib, name);
    if (!address) {
        throw EngineBindingError(
            "The engine library " + b.libraryPath + " has no export \"" + name + "\": " + lastDlError(), b.libraryPath,
            name);
    }
    return address;
}

void* resolve(ExportId id) {
    Binding& b = binding();
    std::atomic<void*>& slot = b.slots[static_cast<size_t>(id)];
    // Two threads that both miss each look the name up under the lock and store what dlsym gives;
    // a later reader sees a non-null slot and never locks.
    if (void* address = slot.load(std::memory_order_acquire)) return address;
    void* address = lookUp(b, kExportNames[static_cast<size_t>(id)]);
    slot.store(address, std::memory_order_release);
    return address;
}

}  // namespace

// Each call converts the looked-up address to the export's own type, taken from its
// declaration, so a signature changed in the list changes caller and callee alike.
#define YOV_DEFINE_BOUND_CALL(result, name, params, args) \
    result BoundEngine::name params { return reinterpret_cast<decltype(&::name)>(resolve(ExportId::name)) args; }
// Defines one BoundEngine member per export. Each member resolves the export's address on every
// call, which is cached after the first.
LV_EXPORT_LIST(YOV_DEFINE_BOUND_CALL)
#undef YOV_DEFINE_BOUND_CALL

namespace {

BoundEngine& bound() {
    static BoundEngine e;
    return e;
}

std::atomic<Engine*>& installed() {
    static std::atomic<Engine*> e{nullptr};
    return e;
}

}  // namespace

Engine& engine() {
    Engine* e = installed().load(std::memory_order_acquire);
    // Without an installed fake, calls go to the real library.
    return e != nullptr ? *e : bound();
}

// The replaced pointer is kept, so nested ScopedEngines restore in reverse order of construction.
ScopedEngine::ScopedEngine(Engine& fake) : previous_(installed().exchange(&fake, std::memory_order_acq_rel)) {}

ScopedEngine::~ScopedEngine() { installed().store(previous_, std::memory_order_release); }

namespace lv {
#define YOV_DEFINE_ENTRY_POINT(result, name, params, args) \
    result name params { return engine().name args; }
LV_EXPORT_LIST(YOV_DEFINE_ENTRY_POINT)
#undef YOV_DEFINE_ENTRY_POINT
}  // namespace lv

namespace engine_binding {

// For example, ("/opt/app", "") gives "/opt/app/" plus kLibraryName, then the bare name. Passed to
// dlopen without a slash, the bare name uses the loader's own search path.
std::vector<std::string> candidatePaths(std::string_view executableDir, const char* engineDir) {
    std::vector<std::string> paths;
    if (!executableDir.empty()) paths.push_back(joinPath(executableDir));
    if (engineDir && *engineDir) paths.push_back(joinPath(engineDir));
    paths.emplace_back(kLibraryName);
    return paths;
}

std::string loadedLibraryPath() {
    Binding& b = binding();
    std::lock_guard lock(b.mutex);
    return b.library.load(std::memory_order_acquire) ? b.libraryPath : std::string();
}

void unloadEngine() {
    Binding& b = binding();
    std::lock_guard lock(b.mutex);
    for (std::atomic<void*>& slot : b.slots) slot.store(nullptr, std::memory_order_release);
    // Slots are emptied first, under the lock, so a lookup after the close opens the library again
    // instead of using stale addresses.
    if (void* lib = b.library.exchange(nullptr, std::memory_order_acq_rel)) ::dlclose(lib);
    b.libraryPath.clear();
}

// Takes effect only at the next open, because openLibraryLocked returns an already open library
// before it reads the override.
void setEngineDirOverride(std::optional<std::string> dir) {
    Binding& b = binding();
    std::lock_guard lock(b.mutex);
    b.dirOverride = std::move(dir);
}

void* lookUpExport(const char* name) { return lookUp(binding(), name); }

}  // namespace engine_binding
}  // namespace yov
