/*
 * Loads optional libraries on demand with dlopen and keeps one process-wide, mutex-guarded record
 * of libraries refused for tests and of each library's first failure reason. The constructor
 * checks the refused set, loads, and notes any failure; a reason is stored and logged only the
 * first time for its library, so later failures keep the first one.
 */
#include "platform/shared_library.h"

#include <QtGlobal>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <set>

namespace platform {

namespace {

struct LibraryFailures {
    std::mutex mutex;
    std::set<std::string> refused;
    std::map<std::string, std::string> reasons;
};

LibraryFailures& failures()
{
    static LibraryFailures instance;
    return instance;
}

bool is_refused(const char* soname)
{
    std::lock_guard lock(failures().mutex);
    return failures().refused.count(soname) != 0;
}

void* open_library(const char* soname, std::string& error)
{
    if (is_refused(soname)) {
        error = std::string(soname) + ": refused";
        return nullptr;
    }
    // RTLD_NOW binds every symbol at load, so a library with unmet dependencies fails here rather
    // than at a later call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        // The loader's own reason when it gives one, else a text made here.
        error = reason ? reason : std::string(soname) + ": cannot be loaded";
    }
    return handle;
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname)
{
    handle_ = open_library(soname, error_);
    if (!handle_)
        note_shared_library_failure(soname, error_);
}

void* SharedLibrary::symbol(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

std::string shared_library_failure(const char* soname)
{
    std::lock_guard lock(failures().mutex);
    const auto found = failures().reasons.find(soname);
    return found == failures().reasons.end() ? std::string() : found->second;
}

void note_shared_library_failure(const char* soname, const std::string& reason)
{
    {
        std::lock_guard lock(failures().mutex);
        // An existing entry keeps its reason and skips the log.
        if (!failures().reasons.emplace(soname, reason).second)
            return;  // logged once
    }
    qWarning("The library %s could not be loaded: %s", soname, reason.c_str());
}

void refuse_shared_library(const char* soname)
{
    std::lock_guard lock(failures().mutex);
    failures().refused.insert(soname);
}

}  // namespace platform
