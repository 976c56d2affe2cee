#include "presets/ModulePin.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace quendal
{
bool ModulePin::keepThisModuleLoaded()
{
    const auto* codeOfThisModule = reinterpret_cast<const void*> (&ModulePin::keepThisModuleLoaded);

   #if JUCE_WINDOWS
    // The pin holds until the process ends, whatever number of times the host frees the
    // library.
    HMODULE module = nullptr;
    return GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               static_cast<LPCWSTR> (codeOfThisModule), &module) != FALSE;
   #else
    // Opening the module once more by its own name, without loading anything new, marks it
    // never to be unloaded, whatever the host closes later. The handle is kept for good.
    Dl_info module {};

    if (dladdr (codeOfThisModule, &module) == 0 || module.dli_fname == nullptr)
        return false;

    return dlopen (module.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
   #endif
}
} // namespace quendal
