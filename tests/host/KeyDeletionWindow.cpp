/*
 * Exports its own pthread_key_create and pthread_key_delete and records which keys have a
 * destructor. Once the exit has begun, the first deletion of such a key stops. It tells the test
 * the update-check thread count and the calling library, then waits for those threads to end.
 * openDuringExit arms this through an atexit handler.
 */
#include "host/KeyDeletionWindow.h"

#include "host/ExitingHost.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

// The C library's own key creation, so the exported wrapper can record the destructor and still
// make the key.
extern "C" int __pthread_key_create (pthread_key_t*, void (*) (void*));

namespace
{
constexpr long pollNanoseconds = 10'000'000;

// Zero before any code runs: the sanitizer's start-up creates a key before the
// program's own initialisers.
std::atomic<bool> keyHasDestructor[PTHREAD_KEYS_MAX];
std::atomic<bool> exiting { false };
std::atomic<bool> windowTaken { false };
std::atomic<int> channelToTest { -1 };

// Returns -1 when the task list cannot be read. Names are compared after dropping the trailing
// newline.
int countThreadsNamed (const char* name)
{
    auto* tasks = opendir ("/proc/self/task");

    if (tasks == nullptr)
        return -1;

    int count = 0;

    while (const auto* task = readdir (tasks))
    {
        if (task->d_name[0] == '.')
            continue;

        const auto path = std::string ("/proc/self/task/") + task->d_name + "/comm";
        char comm[32] = {};
        const auto file = open (path.c_str(), O_RDONLY);

        if (file < 0)
            continue;

        const auto length = read (file, comm, sizeof (comm) - 1);
        close (file);

        if (length > 0 && comm[length - 1] == '\n')
            comm[length - 1] = 0;

        if (std::strcmp (comm, name) == 0)
            ++count;
    }

    closedir (tasks);
    return count;
}

bool waitUntilNoThreadIsNamed (const char* name)
{
    const timespec poll { 0, pollNanoseconds };

    // Polls every 10 ms, up to 6000 times for 60000 ms. A -1 count is not 0, so an unreadable task
    // list waits the full time.
    for (long waited = 0; waited < ExitingHost::checkEndMilliseconds * 1'000'000L; waited += pollNanoseconds)
    {
        if (countThreadsNamed (name) == 0)
            return true;

        nanosleep (&poll, nullptr);
    }

    return false;
}

void holdTheWindow (const void* deleter)
{
    Dl_info library {};
    // If dladdr fails, dli_fname stays null and "?" is sent.
    dladdr (deleter, &library);

    const auto line = std::string (ExitingHost::windowReached) + " "
                    + std::to_string (countThreadsNamed (ExitingHost::checkerThreadName)) + " "
                    + (library.dli_fname != nullptr ? library.dli_fname : "?") + "\n";

    // If the test no longer listens, the deletion goes ahead without waiting.
    if (send (channelToTest, line.data(), line.size(), MSG_NOSIGNAL) != (ssize_t) line.size())
        return;

    if (! waitUntilNoThreadIsNamed (ExitingHost::checkerThreadName))
    {
        std::fprintf (stderr, "The update check's thread did not end after its answer.\n");
        _exit (ExitingHost::checkNeverEnded);
    }
}

void markExiting()
{
    exiting = true;
}
} // namespace

void KeyDeletionWindow::openDuringExit (int channel)
{
    channelToTest = channel;
    std::atexit (markExiting);
}

extern "C" int pthread_key_create (pthread_key_t* key, void (*destructor) (void*))
{
    const auto result = __pthread_key_create (key, destructor);

    // Keys at or above PTHREAD_KEYS_MAX go unrecorded and never stop a deletion.
    if (result == 0 && *key < PTHREAD_KEYS_MAX)
        keyHasDestructor[*key] = destructor != nullptr;

    return result;
}

extern "C" int pthread_key_delete (pthread_key_t key)
{
    // The next pthread_key_delete after this program's own, looked up once.
    static const auto forward = reinterpret_cast<int (*) (pthread_key_t)> (dlsym (RTLD_NEXT, "pthread_key_delete"));

    // exchange lets only the first qualifying deletion take the window, even when deletions race
    // on several threads.
    if (exiting && key < PTHREAD_KEYS_MAX && keyHasDestructor[key] && ! windowTaken.exchange (true))
        holdTheWindow (__builtin_return_address (0));

    return forward (key);
}
