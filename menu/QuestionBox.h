#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quendal
{
/** The menu bar's questions and notices to the user: native, non-blocking message boxes
    whose answer arrives later on the message thread. Tests replace the presenter, so that no box opens,
    and answer in its place.
*/
class QuestionBox
{
public:
    enum class Buttons
    {
        ok,
        okCancel,
        yesNo
    };

    struct Question
    {
        Buttons buttons;
        juce::MessageBoxIconType icon;
        juce::String title;
        juce::String message;
        std::function<void (int)> onResult;
    };

    static void ask (Question question);

    static std::function<void (Question)> presenter;

private:
    static void showNativeBox (Question question);
};
} // namespace quendal
