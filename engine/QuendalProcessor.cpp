#include "QuendalProcessor.h"
#include "EchoTime.h"
#include "../core/settings/GlobalSettings.h"
#include "../core/state/Presets.h"
#include "../core/state/StateXml.h"
#include "../ui/QuendalEditor.h"

namespace
{
    constexpr double parameterRampSeconds = 0.01;
    constexpr double inputLevelRampSeconds = 0.15;
    constexpr double bypassFadeMs = 25.0;
}

//==============================================================================
QuendalProcessor::QuendalProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    currentPreset = "Init ";
    loadGlobalSettings();
    inputLevel.setCurrentAndTargetValue (1.0f);
    createParameters();
    loadInitPresetDefaults();
    notifications.checkNotifications();
}

QuendalProcessor::~QuendalProcessor() = default;

//==============================================================================
void QuendalProcessor::createParameters()
{
    using namespace QuendalParameters;

    auto callback = [this] (const juce::String& name, float value) { onParameterChanged (name, value); };

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        const juce::ParameterID id { row.name, 1 };
        const auto texts = juce::StringArray::fromTokens (row.texts != nullptr ? row.texts : "", "|", {});
        std::unique_ptr<juce::RangedAudioParameter> p;

        switch (row.type)
        {
            case Type::echoTime:
            {
                const int line = i == (size_t) echoATime ? 0 : 1;
                p = std::make_unique<ostrel::OstrelParameterFloat> (
                        id, row.defaultValue, juce::NormalisableRange<float> (row.rangeStart, row.rangeEnd),
                        [this, line] (float, float v, int) { return echoTimeToText (line, v); },
                        [this, line] (const juce::String& t) { return echoTimeFromText (line, t); },
                        callback);
                break;
            }

            case Type::continuous:
                p = std::make_unique<ostrel::OstrelParameterFloat> (id, row.defaultValue, callback,
                                                                    row.displayKind, row.rangeStart, row.rangeEnd);
                break;

            case Type::choice:
                p = std::make_unique<ostrel::OstrelParameterChoice> (id, row.defaultValue, callback, texts);
                break;

            case Type::toggle:
                p = std::make_unique<ostrel::OstrelParameterBool> (id, row.defaultValue >= 0.5f, callback, texts);
                break;
        }

        parameters[i] = p.get();
        addParameter (p.release());
    }
}

ostrel::OstrelParameterFloat* QuendalProcessor::floatParameter (Index i) const noexcept
{
    return static_cast<ostrel::OstrelParameterFloat*> (parameters[(size_t) i]);
}

ostrel::OstrelParameterChoice* QuendalProcessor::choiceParameter (Index i) const noexcept
{
    return static_cast<ostrel::OstrelParameterChoice*> (parameters[(size_t) i]);
}

ostrel::OstrelParameterBool* QuendalProcessor::boolParameter (Index i) const noexcept
{
    return static_cast<ostrel::OstrelParameterBool*> (parameters[(size_t) i]);
}

//==============================================================================
void QuendalProcessor::onParameterChanged (const juce::String& name, float normalisedValue)
{
    if (normalisedValue > 0.5f)
    {
        if (name == "Echo A Enable")
            restartRequested[0].store (true, std::memory_order_release);
        else if (name == "Echo B Enable")
            restartRequested[1].store (true, std::memory_order_release);
    }

    parametersChanged.store (true, std::memory_order_release);
}

juce::String QuendalProcessor::echoTimeToText (int line, float normalised) const
{
    // The sync switch does not exist yet while the parameters are being built.
    const auto* sync = boolParameter (line == 0 ? Index::echoASync : Index::echoBSync);
    return EchoTime::toText (normalised, sync != nullptr && sync->getValue() >= 0.5f);
}

float QuendalProcessor::echoTimeFromText (int line, const juce::String& text) const
{
    const auto* sync = boolParameter (line == 0 ? Index::echoASync : Index::echoBSync);
    return EchoTime::fromText (text, sync != nullptr && sync->getValue() >= 0.5f);
}

//==============================================================================
void QuendalProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = maximumBlockSize < 1 ? 256 : maximumBlockSize;

    parametersChanged.store (false);

    for (auto* p : parameters)
    {
        if (auto* f = dynamic_cast<ostrel::OstrelParameterFloat*> (p))
            f->valueRamp.reset (sampleRate, parameterRampSeconds);
        else if (auto* b = dynamic_cast<ostrel::OstrelParameterBool*> (p))
            b->ramp.reset (sampleRate, parameterRampSeconds);
    }

    monoWorkBuffer.setSize (2, blockSize);
    dryBuffer.setSize (2, blockSize);

    inputLevel.reset (sampleRate, inputLevelRampSeconds);
    inputLevel.setCurrentAndTargetValue (1.0f);

    setBypassFadeTime (sampleRate, bypassFadeMs);
    pushParameters();

    preparedSampleRate = sampleRate;
    preparedBlockSize = blockSize;
}

void QuendalProcessor::reset()
{
}

void QuendalProcessor::pushParameters()
{
    setBypassed (boolParameter (Index::dspBypass)->getValue() < 0.5f);
}

//==============================================================================
void QuendalProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = juce::jmin (buffer.getNumSamples(), blockSize);

    for (int ch = juce::jmin (numIn, 2); ch < numOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    if (parametersChanged.exchange (false, std::memory_order_acquire))
        pushParameters();

    if (numIn != 2 || numOut != 2 || bypassGateIsClosed())
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    dryBuffer.copyFrom (0, 0, left, n);
    dryBuffer.copyFrom (1, 0, right, n);

    applyLevelRamp (left, right, n);
    floatParameter (Index::input)->applyGainRamp (left, right, n);
    floatParameter (Index::output)->applyGainRamp (left, right, n);

    applyBypassCrossfade (buffer, n);
}

//==============================================================================
juce::AudioProcessorEditor* QuendalProcessor::createEditor()
{
    return new QuendalEditor (*this);
}

void QuendalProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    ostrel::StateXml::writeHostState (*this, destination);
}

void QuendalProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ostrel::StateXml::readHostState (*this, data, sizeInBytes);
}

std::unique_ptr<juce::XmlElement> QuendalProcessor::createStateXml()
{
    return ostrel::StateXml::create (*this);
}

void QuendalProcessor::applyStateXml (const juce::XmlElement* element, bool fromPreset)
{
    ostrel::StateXml::apply (*this, element, fromPreset);
}

void QuendalProcessor::loadPresetFile (const juce::String& path)
{
    ostrel::Presets::loadPresetFile (*this, path);
}

juce::String QuendalProcessor::savePresetFile (const juce::File& file)
{
    return ostrel::Presets::savePresetFile (*this, file);
}

void QuendalProcessor::loadInitPresetDefaults()
{
    ostrel::Presets::loadInitPresetDefaults (*this);
}

void QuendalProcessor::copyStateToClipboard (ostrel::Clipboard& clipboard)
{
    ostrel::Presets::copyState (*this, clipboard);
}

void QuendalProcessor::pasteStateFromClipboard (ostrel::Clipboard& clipboard)
{
    ostrel::Presets::pasteState (*this, clipboard);
}

//==============================================================================
void QuendalProcessor::loadGlobalSettings()
{
    const auto s = ostrel::GlobalSettings::read (settings);

    leftHandedMouse = s.leftHandedMouse;
    gpuDrawing = s.gpuDrawing;
    windowScale = s.windowScale;
    brightness = s.brightness;
    contrast = s.contrast;
    loadModelOnAudioThread = s.loadModelOnAudioThread;
    panel = s.panel;

    // Handing a brightness or contrast to the artwork before an editor opens
    // comes with the image store.
}

bool QuendalProcessor::saveGlobalSettings()
{
    ostrel::GlobalSettings s;
    s.windowScale = windowScale;
    s.brightness = brightness;
    s.contrast = contrast;
    s.loadModelOnAudioThread = loadModelOnAudioThread;
    s.panel = panel;
    return s.saveProductKeys (settings);
}
