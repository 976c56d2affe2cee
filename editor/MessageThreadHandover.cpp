#include "editor/MessageThreadHandover.h"

JUCE_IMPLEMENT_SINGLETON (MessageThreadHandover)

MessageThreadHandover::~MessageThreadHandover()
{
    // Elsewhere the host's thread that releases the last instance is the message thread
    // already.
   #if JUCE_LINUX || JUCE_BSD
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageManager->setCurrentThreadAsMessageThread();
   #endif

    clearSingletonInstance();
}
