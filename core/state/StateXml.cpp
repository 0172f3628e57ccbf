#include "StateXml.h"
#include "../parameters/OstrelParameterChoice.h"
#include "../parameters/ParameterCallback.h"
#include "../files/OutsideXml.h"
#include "../files/OutsideNumber.h"

namespace ostrel::StateXml
{

namespace
{
    constexpr const char* version = "1.0.0";
    constexpr const char* lockAttribute = "ParameterLock";
    constexpr const char* presetAttribute = "Preset";
    constexpr const char* counterAttribute = "Parameter";

    juce::String idOf (juce::AudioProcessorParameter* p)
    {
        // A parameter without an ID goes by its name with the blanks removed, "Wet Gain" becoming
        // "WetGain", since an XML attribute name can't hold blanks.
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            return withId->getParameterID();

        return p->getName (maxCallbackNameLength).removeCharacters (" ");
    }
}

juce::String expectedTag (const juce::AudioProcessor& processor)
{
    return processor.getName().removeCharacters (" ") + "_SETTINGS";
}

bool isStateOf (const juce::AudioProcessor& processor, const juce::XmlElement* element)
{
    return element != nullptr && element->getTagName().equalsIgnoreCase (expectedTag (processor));
}

std::unique_ptr<juce::XmlElement> create (OstrelProcessor& processor)
{
    // Each value is an atomic read on its own; the callback lock would only make
    // the audio thread wait for the element's allocations.
    auto element = std::make_unique<juce::XmlElement> (expectedTag (processor));

    for (auto* p : processor.getParameters())
    {
        if (auto* choice = dynamic_cast<OstrelParameterChoice*> (p))
            element->setAttribute (idOf (p), choice->getCurrentChoiceText());
        else
            element->setAttribute (idOf (p), (double) p->getValue());
    }

    element->setAttribute ("Version", version);
    return element;
}

bool apply (OstrelProcessor& processor, const juce::XmlElement* element, bool fromPreset)
{
    processor.shared.dipInputLevel();

    const bool applies = isStateOf (processor, element);

    if (applies)
    {
        const auto locked = fromPreset ? processor.shared.getLockedParameters() : juce::StringArray();

        // Without the callback lock: every value set below tells the host and the
        // listeners three times, and the audio thread, which takes that lock for
        // each block, must never wait for them. The values themselves are atomics,
        // and the dip keeps the processed path silent while they come in.
        for (auto* p : processor.getParameters())
        {
            if (locked.contains (p->getName (maxCallbackNameLength)))
                continue;

            const auto id = idOf (p);
            double v;

            if (dynamic_cast<OstrelParameterChoice*> (p) != nullptr)
                v = p->getValueForText (element->getStringAttribute (id));
            else
                v = OutsideNumber::readAttribute (*element, id, (double) p->getDefaultValue());

            // The host hears the value as it is set here, so a stored "7" for a
            // switch must already read as on, not as a value the host can't show.
            v = std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : (double) p->getDefaultValue();

            p->beginChangeGesture();
            p->setValueNotifyingHost ((float) v);
            p->endChangeGesture();
        }
    }

    processor.shared.liftInputLevel();
    return applies;
}

void writeHostState (OstrelProcessor& processor, juce::MemoryBlock& destination)
{
    auto element = create (processor);
    const auto saved = processor.shared.countSave();
    element->setAttribute (lockAttribute, saved.lockedParametersText);
    element->setAttribute (presetAttribute, saved.currentPreset);
    element->setAttribute (counterAttribute, saved.saveCounter);

    juce::AudioProcessor::copyXmlToBinary (*element, destination);
}

void readHostState (OstrelProcessor& processor, const void* data, int sizeInBytes)
{
    // The bytes come from the host's project file: checked before JUCE parses them.
    auto element = OutsideXml::parseBinary (data, sizeInBytes);

    // Another product's state, or a damaged one, must not take over this
    // instance's locks and preset either.
    if (! isStateOf (processor, element.get()))
        return;

    const auto lockText = element->getStringAttribute (lockAttribute);
    juce::StringArray locks;

    if (lockText.isNotEmpty())
        locks.addTokens (lockText, "|", {});

    processor.shared.restore (element->getStringAttribute (presetAttribute),
                              element->getIntAttribute (counterAttribute, 0),
                              locks);

    apply (processor, element.get(), false);
}

} // namespace ostrel::StateXml
