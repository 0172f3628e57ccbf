// Every parameter's text entry, as the CLAP and VST2 layers hand a host's typed
// text on: the first byte picks the parameter, the second how the value arrives
// (typed and set as the CLAP layer sets it, typed and set as JUCE's VST2 wrapper
// does, or the next four bytes as a float the host automates with); the rest is
// the text, cut at its first zero as a host's C string is. The text passes the
// same UTF-8 check the layers make before JUCE converts it. The value must come
// back finite within 0..1, its text must be readable, and a block rendered after
// it must be finite.

#include "FuzzSupport.h"
#include "core/files/Utf8.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::setUp();
    fuzzing::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    auto& p = fuzzing::processor();
    auto& parameters = p.getParameters();
    auto* parameter = parameters[(int) (data[0] % (uint8_t) parameters.size())];
    const int way = data[1] % 3;

    if (way == 2)
    {
        if (size < 6)
            return 0;

        float automated;
        std::memcpy (&automated, data + 2, sizeof (automated));
        parameter->setValue (automated);
    }
    else
    {
        // A host's text: zero-terminated, whatever bytes it holds.
        const std::string text (reinterpret_cast<const char*> (data + 2), size - 2);
        size_t length = 0;

        if (! ostrel::Utf8::isValidHostText (text.c_str(), ostrel::Utf8::maxHostTextBytes, length))
            return 0;

        const float normalised = parameter->getValueForText (juce::String::fromUTF8 (text.c_str(), (int) length));
        fuzzing::check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
                        "a text gave a value outside 0..1");

        // CLAP sets the value without notifying; JUCE's VST2 wrapper notifies.
        if (way == 0)
            parameter->setValue (normalised);
        else
            parameter->setValueNotifyingHost (normalised);
    }

    fuzzing::check (ostrel::Utf8::isValid (parameter->getCurrentValueAsText()), "a value's text is not UTF-8");
    fuzzing::checkRendersFinite (p);
    return 0;
}
