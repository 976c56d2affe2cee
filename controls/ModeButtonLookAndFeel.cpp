/*
 * Gives the mode buttons' look-and-feel a defaulted constructor over LookAndFeel_V4.
 */
#include "controls/ModeButtonLookAndFeel.h"

ModeButtonLookAndFeel::ModeButtonLookAndFeel() = default;
