/*
 * Every question goes through the replaceable presenter. By default that presenter opens a native
 * box with the requested buttons and returns at once, and the box later passes its result to the
 * question's handler.
 */
#include "menu/QuestionBox.h"

namespace quendal
{
std::function<void (QuestionBox::Question)> QuestionBox::presenter = showNativeBox;

void QuestionBox::ask (Question question)
{
    presenter (std::move (question));
}

void QuestionBox::showNativeBox (Question question)
{
    // The handler is wrapped once before the switch, so whichever of the three boxes opens reports
    // to the same handler.
    auto* callback = juce::ModalCallbackFunction::create (std::move (question.onResult));

    switch (question.buttons)
    {
        case Buttons::ok:
            juce::NativeMessageBox::showMessageBoxAsync (question.icon, question.title, question.message, nullptr, callback);
            break;
        case Buttons::okCancel:
            juce::NativeMessageBox::showOkCancelBox (question.icon, question.title, question.message, nullptr, callback);
            break;
        case Buttons::yesNo:
            juce::NativeMessageBox::showYesNoBox (question.icon, question.title, question.message, nullptr, callback);
            break;
    }
}
} // namespace quendal
