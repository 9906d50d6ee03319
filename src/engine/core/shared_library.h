// A library opened while running (dlopen) rather than linked, for those that most runs never use
// or use only after the first frame; desktop only. Engine-internal.
#pragma once

#include <dlfcn.h>

#include <initializer_list>
#include <string>

namespace rb {

// The first of `names` that opens (each symbol bound now, none shared with what opens later);
// null when none does, with the loader's reason in `why`.
inline void* OpenSharedLibrary(std::initializer_list<const char*> names, std::string& why) {
    for (const char* name : names)
        if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* e = dlerror();
    why = e ? e : "not found";
    return nullptr;
}

// `fn` bound to the library's `name`; false when it has none, the first such name said in `why`.
template <class Fn>
bool ResolveSymbol(void* lib, const char* library, const char* name, Fn& fn, std::string& why) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!fn && why.empty()) why = std::string(library) + " has no " + name;
    return fn != nullptr;
}

}  // namespace rb
