#pragma once

#include <string>

namespace platform {

// A library that only some windows use, loaded when first needed rather than with the program:
// every library loaded with the program holds up the login window. It stays loaded for the run.
class SharedLibrary {
public:
    // `soname` is a fixed name of ours ("libcurl.so.4"), found as the program's own libraries are.
    // A library that cannot be loaded is logged once, with the loader's reason.
    explicit SharedLibrary(const char* soname);
    bool loaded() const { return handle_ != nullptr; }
    // The loader's reason when the library is not loaded ("libx.so.1: cannot open shared object
    // file: No such file or directory"), else empty.
    const std::string& error() const { return error_; }
    // Points `function` at the library's `name` (also one of its own libraries'); false when the
    // library is not loaded or has no such symbol.
    template <typename Function>
    bool resolve(const char* name, Function*& function) const
    {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name) const;
    void* handle_ = nullptr;
    std::string error_;
};

// Why the library `soname` (or one of its functions) could not be taken, once a loader has
// tried it: the loader's reason, or empty when it is loaded or was not tried yet.
std::string shared_library_failure(const char* soname);
// Records the failure of `soname` for shared_library_failure, and logs it.
void note_shared_library_failure(const char* soname, const std::string& reason);

// Test seam: `soname` is refused as if it were not installed (call before its first use).
void refuse_shared_library(const char* soname);

// The table of functions `fill` takes from the library `soname`, loaded and filled on the first
// call (once, also when threads race); null when the library or a function is missing or `fill`
// fails. One table type per library.
template <typename Functions>
const Functions* load_functions(const char* soname,
                                bool (*fill)(const SharedLibrary& library, Functions& functions))
{
    static const Functions* const loaded = [soname, fill]() -> const Functions* {
        static const SharedLibrary library(soname);
        static Functions functions;
        if (!library.loaded())
            return nullptr;
        if (fill(library, functions))
            return &functions;
        note_shared_library_failure(soname, std::string(soname) + ": a function is missing");
        return nullptr;
    }();
    return loaded;
}

}  // namespace platform
