#include "app/Main.h"
#include "app/RelaunchMessages.h"

// JUCE's START_JUCE_APPLICATION, with one step before JUCE starts: the umask is settled while
// the process still has a single thread.
static juce::JUCEApplicationBase* createApplication()
{
    return new MarnetApplication();
}

int main (int argc, char* argv[])
{
    RelaunchMessages::carryUserUmask();
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
