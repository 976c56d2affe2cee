#pragma once

#include <juce_core/juce_core.h>

/** The two application-data base folders of the platform: the common (all users)
    one and the current user's. The environment variables VORQ_COMMON_APPDATA and
    VORQ_USER_APPDATA, when set and not empty, replace them, so that tests and
    packagers can relocate the preset library. A value that is not UTF-8 text, not an
    absolute path, holds a "." or ".." folder or is as long as the system's path limit
    counts as not set. A failing lookup yields an empty File, from which no folder is
    made.
*/
juce::File commonAppDataFolder();
juce::File userAppDataFolder();
