#pragma once

namespace quendal
{
/** Keeps the module that holds the plug-in's code loaded until the process ends, so that
    a thread of the plug-in may outlive the last instance and even the host's unloading
    of the module, and still run code that is there.
*/
class ModulePin
{
public:
    /** Pins the module for the rest of the process. True when it stays loaded; false
        when it could not be pinned, and callers must not leave code of it running. On
        Linux code linked into the program itself gives false too, though it never goes.
    */
    static bool keepThisModuleLoaded();
};
} // namespace quendal
