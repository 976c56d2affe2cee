/*
 * Gives the toggle buttons' look-and-feel a defaulted constructor over LookAndFeel_V4.
 */
#include "controls/ToggleButtonLookAndFeel.h"

ToggleButtonLookAndFeel::ToggleButtonLookAndFeel() = default;
