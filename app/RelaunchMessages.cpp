/*
 * Builds the relaunch hand-over's messages as ValueTrees, converts them to and from binary blocks
 * for sending between the processes, and renders a tree as one line of XML. It also carries the
 * first process's umask to the workers it starts, through an environment variable.
 */
#include "app/RelaunchMessages.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace RelaunchMessages
{
juce::MemoryBlock toBlock (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree fromBlock (const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

juce::ValueTree connectionMade()
{
    return juce::ValueTree ("ConnectionMade");
}

juce::ValueTree message (const juce::String& token, const juce::String& version, const juce::String& build)
{
    juce::ValueTree tree ("MESSAGE");
    tree.setProperty ("token", token, nullptr);
    tree.setProperty ("version", version, nullptr);
    tree.setProperty ("build", build, nullptr);
    return tree;
}

juce::ValueTree reply()
{
    juce::ValueTree tree ("REPLY");
    tree.setProperty ("tokenreceived", "OK", nullptr);
    return tree;
}
}

juce::String valueTreeToString (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return {};

    auto xml = tree.createXml();

    if (xml == nullptr)
        return {};

    return xml->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
}

void RelaunchMessages::carryUserUmask()
{
    constexpr const char* variable = "MARNHOLT_USER_UMASK";

    if (auto* inherited = std::getenv (variable))
    {
        ::umask ((mode_t) (std::strtol (inherited, nullptr, 8) & 0777));
        return;
    }

    // umask can only be read by setting it, so it is set to 0 and put straight back.
    auto own = ::umask (0);
    ::umask (own);
    char octal[8];
    // Three octal digits, so 022 is written as "022".
    std::snprintf (octal, sizeof (octal), "%03o", (unsigned int) own);
    ::setenv (variable, octal, 1);
}
