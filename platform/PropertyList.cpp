/*
 * readString parses the XML and scans the top-level dict; writeStrings builds a plist with one
 * key/string pair per entry and writes it after creating the parent folder.
 */
#include "platform/PropertyList.h"

namespace PropertyList
{
juce::String readString (const juce::File& file, const juce::String& key)
{
    auto plist = juce::XmlDocument::parse (file);

    if (plist == nullptr || ! plist->hasTagName ("plist"))
        return {};

    auto* dict = plist->getChildByName ("dict");

    if (dict == nullptr)
        return {};

    // A dictionary is a flat sequence of <key> elements, each followed by its value.
    for (auto* entry = dict->getFirstChildElement(); entry != nullptr; entry = entry->getNextElement())
    {
        // Keys must match in their whole text, and the first matching key decides the result.
        if (! entry->hasTagName ("key") || entry->getAllSubText() != key)
            continue;

        auto* value = entry->getNextElement();
        // Only a <string> right after the key counts: another value type, or a key with nothing
        // after it, gives empty text without searching further.
        return value != nullptr && value->hasTagName ("string") ? value->getAllSubText() : juce::String();
    }

    return {};
}

bool writeStrings (const juce::File& file, const juce::StringPairArray& entries)
{
    juce::XmlElement plist ("plist");
    plist.setAttribute ("version", "1.0");
    auto* dict = plist.createNewChildElement ("dict");

    for (auto& key : entries.getAllKeys())
    {
        dict->createNewChildElement ("key")->addTextElement (key);
        dict->createNewChildElement ("string")->addTextElement (entries[key]);
    }

    file.getParentDirectory().createDirectory();
    return plist.writeTo (file);
}
}
