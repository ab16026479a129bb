#pragma once

namespace platform {

// A library that only some windows use, loaded when first needed rather than with the program:
// every library loaded with the program holds up the login window. It stays loaded for the run.
class SharedLibrary {
public:
    // `soname` is a fixed name of ours ("libcurl.so.4"), found as the program's own libraries are.
    explicit SharedLibrary(const char* soname);
    bool loaded() const { return handle_ != nullptr; }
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
};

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
        return fill(library, functions) ? &functions : nullptr;
    }();
    return loaded;
}

}  // namespace platform
