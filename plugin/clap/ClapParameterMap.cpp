/*
 * Gives the processor's parameters numeric ids for the host and converts their values between the
 * host's units and the normalised range JUCE uses. The constructor builds two lists of the same
 * entries: one in processor order, for access by index, and one sorted by id, for find. Both hold
 * plain pointers to the processor's parameters, so the processor must outlive the map. isStepped
 * decides which of two scales a parameter uses, and fillInfo, toHostValue and toNormalised follow
 * it, so the published range and the values agree.
 */
#include "ClapParameterMap.h"

namespace
{
    juce::String parameterIdOf (const juce::AudioProcessorParameter& parameter, int index)
    {
        // The index stands in for a parameter without an ID string; an id made that way shifts
        // when parameters are reordered.
        if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
            return withId->getParameterID();

        return juce::String (index);
    }

    int stepCount (const juce::AudioProcessorParameter& parameter) noexcept
    {
        return parameter.getNumSteps();
    }
}

bool copyUtf8 (const juce::String& text, char* destination, size_t capacity) noexcept
{
    if (destination == nullptr || capacity == 0)
        return false;

    const auto utf8 = text.toRawUTF8();
    size_t length = std::strlen (utf8);

    if (length >= capacity)
    {
        // Example: the two bytes c3 a9 with a capacity of 2 give length 1; byte 1 is a
        // continuation byte, so length falls to 0 and the text comes out empty.
        length = capacity - 1;

        // Step back over continuation bytes so no character is cut in half.
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
            --length;
    }

    std::memcpy (destination, utf8, length);
    destination[length] = 0;
    return true;
}

//==============================================================================
ClapParameterMap::ClapParameterMap (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    entries.reserve ((size_t) parameters.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto id = hashId (parameterIdOf (*parameters[i], i));

        // Two IDs that hash alike would be a fault in the parameter table; keep the
        // ids unique anyway, deterministically, so the host never confuses them.
        while (std::any_of (entries.begin(), entries.end(), [id] (const Entry& e) { return e.id == id; }))
        {
            jassertfalse;
            id = (id + 1) & 0x7fffffffu;
        }

        entries.push_back ({ id, parameters[i] });
    }

    byId = entries;
    std::sort (byId.begin(), byId.end(), [] (const Entry& a, const Entry& b) { return a.id < b.id; });
}

juce::AudioProcessorParameter* ClapParameterMap::find (clap::Id id) const noexcept
{
    const auto it = std::lower_bound (byId.begin(), byId.end(), id, [] (const Entry& e, clap::Id v) { return e.id < v; });
    return it != byId.end() && it->id == id ? it->parameter : nullptr;
}

clap::Id ClapParameterMap::idAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, size()) ? entries[(size_t) index].id : clap::invalidId;
}

clap::Id ClapParameterMap::idOf (const juce::AudioProcessorParameter& parameter) const noexcept
{
    return idAt (parameter.getParameterIndex());
}

bool ClapParameterMap::fillInfo (int index, clap::ParamInfo& info) const
{
    if (! juce::isPositiveAndBelow (index, size()))
        return false;

    const auto& entry = entries[(size_t) index];
    const auto& p = *entry.parameter;

    info = {};
    info.id = entry.id;
    info.flags = p.isAutomatable() ? clap::paramFlag::isAutomatable : 0u;
    info.cookie = nullptr;
    // The name limit counts characters while the field counts bytes, so copyUtf8 may still have to
    // cut a name with multi-byte characters.
    copyUtf8 (p.getName ((int) clap::nameSize - 1), info.name, sizeof (info.name));
    info.module[0] = 0;

    if (isStepped (p))
    {
        info.flags |= clap::paramFlag::isStepped;
        info.minValue = 0.0;
        info.maxValue = (double) (stepCount (p) - 1);
    }
    else
    {
        info.minValue = 0.0;
        info.maxValue = 1.0;
    }

    info.defaultValue = toHostValue (p, p.getDefaultValue());
    return true;
}

//==============================================================================
bool ClapParameterMap::isStepped (const juce::AudioProcessorParameter& parameter) noexcept
{
    const int steps = stepCount (parameter);
    // At least two steps keeps the divisor in toNormalised at 1 or more. A discrete parameter with
    // more than 65536 steps, such as one that leaves JUCE's very large default count in place, is
    // treated as continuous.
    return (parameter.isDiscrete() || parameter.isBoolean()) && steps >= 2 && steps <= 0x10000;
}

double ClapParameterMap::toHostValue (const juce::AudioProcessorParameter& parameter, float normalised) noexcept
{
    const double v = juce::jlimit (0.0, 1.0, (double) normalised);

    // With 5 steps, 0.6 becomes 0.6 * 4 = 2.4 and is sent as 2.
    if (isStepped (parameter))
        return (double) juce::roundToInt (v * (stepCount (parameter) - 1));

    return v;
}

bool ClapParameterMap::toNormalised (const juce::AudioProcessorParameter& parameter, double hostValue, float& normalised) noexcept
{
    if (std::isnan (hostValue))
        return false;

    if (isStepped (parameter))
    {
        const int last = stepCount (parameter) - 1;
        // With 5 steps, a host value of 2.6 rounds to 3 and gives 3 / 4 = 0.75; 9 is held to 4 and
        // gives 1.
        const double index = juce::jlimit (0.0, (double) last, std::round (hostValue));
        normalised = (float) (index / last);
        return true;
    }

    normalised = (float) juce::jlimit (0.0, 1.0, hostValue);
    return true;
}

clap::Id ClapParameterMap::hashId (const juce::String& parameterId) noexcept
{
    uint32_t hash = 0x811c9dc5u;

    for (auto* c = parameterId.toRawUTF8(); *c != 0; ++c)
    {
        // The cast keeps bytes above 0x7f from being sign-extended into the upper bits of the
        // hash.
        hash ^= static_cast<unsigned char> (*c);
        hash *= 0x01000193u;
    }

    // 31 bits: never the invalid id, and safe for hosts that keep ids as signed ints.
    return hash & 0x7fffffffu;
}
