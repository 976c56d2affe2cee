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
    auto* callback = juce::ModalCallbackFunction::create (std::move (question.onResult));

    if (question.buttons == Buttons::okCancel)
        juce::NativeMessageBox::showOkCancelBox (question.icon, question.title, question.message, nullptr, callback);
    else
        juce::NativeMessageBox::showYesNoBox (question.icon, question.title, question.message, nullptr, callback);
}
} // namespace quendal
