/*
 * Gives ModeButtonLookAndFeel a defaulted constructor defined out of line.
 */
#include "editor/ModeButtonLookAndFeel.h"

ModeButtonLookAndFeel::ModeButtonLookAndFeel() = default;
