/*
 * Defines the look-and-feel's constructor, which keeps every inherited default.
 */
#include "editor/ToggleButtonLookAndFeel.h"

ToggleButtonLookAndFeel::ToggleButtonLookAndFeel() = default;
