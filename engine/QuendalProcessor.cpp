#include "QuendalProcessor.h"
#include "EchoTail.h"
#include "QuendalBinaryData.h"
#include "EchoTime.h"
#include "dsp/FastMath.h"
#include "../core/processor/SampleLoops.h"
#include "../core/settings/GlobalSettings.h"
#include "../core/state/Presets.h"
#include "../core/state/StateXml.h"

#include <algorithm>

namespace
{
    constexpr double parameterRampSeconds = 0.01;
    constexpr double inputLevelRampSeconds = 0.15;
    constexpr double bypassFadeMs = 25.0;
    constexpr float modelFadeSeconds = 0.03f;
    constexpr double fallbackSampleRate = 44100.0;
    constexpr int fallbackBlockSize = 256;
    constexpr double fallbackTempo = 120.0;

    using FVO = juce::FloatVectorOperations;

    // What the coil modes send into the lines: the modes that run them one after the
    // other feed less, as the signal passes through both.
    constexpr float seriesSendLevel = 0.77f;
    constexpr float sideBySideSendLevel = 0.9f;
}

//==============================================================================
QuendalProcessor::QuendalProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      sharedData (QuendalEditorFactory::imageStore())
{
    shared.setCurrentPreset ("Init ");
    loadGlobalSettings();
    lookAndFeel = QuendalEditorFactory::makeLookAndFeel();
    shared.setInputLevelFull();
    highPass.setType (ostrel::StateVariableFilter::highPass);

    for (auto& line : lines)
    {
        auto& noise = line.noise;
        noise.setSource (QuendalBinary::TapeHiss_wav, (size_t) QuendalBinary::TapeHiss_wavSize);
        noise.setFilePath ({});
        noise.requestLoad();
        noise.setLooping (true);
        noise.randomizeStart();
    }

    createParameters();
    loadInitPresetDefaults();
    notifications.checkNotifications();
}

// The members go in reverse order: the model thread finishes its load and stops
// before the engines it fills are destroyed.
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
                const int line = i == (size_t) lineParameters[0].time ? 0 : 1;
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

// The cast is unchecked: the index must name an echoTime or continuous row of the table, and
// createParameters() must have run. The same holds for the two accessors below with their own row
// types.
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
        for (auto& line : lines)
            if (name == QuendalParameters::table[(size_t) line.parameters.enable].name)
                line.restartRequested.store (true, std::memory_order_release);

    parametersChanged.store (true, std::memory_order_release);
}

juce::String QuendalProcessor::echoTimeToText (int line, float normalised) const
{
    // The sync switch does not exist yet while the parameters are being built.
    const auto* sync = boolParameter (lineParameters[line].sync);
    return EchoTime::toText (normalised, sync != nullptr && sync->getValue() >= 0.5f);
}

float QuendalProcessor::echoTimeFromText (int line, const juce::String& text) const
{
    const auto* sync = boolParameter (lineParameters[line].sync);
    return EchoTime::fromText (text, sync != nullptr && sync->getValue() >= 0.5f);
}

bool QuendalProcessor::changesOtherParameterTexts (int parameterIndex) const noexcept
{
    // A line's sync switch turns its time's text from milliseconds into divisions.
    return std::any_of (std::begin (lineParameters), std::end (lineParameters),
                        [parameterIndex] (const LineParameters& line) { return parameterIndex == line.sync; });
}

//==============================================================================
void OutputMeter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    const float f = (float) newSampleRate;
    // Per-sample factors of one-pole smoothers: after the named time the remaining distance is
    // down to 1/e, about 37%. At 48 kHz the peak's factor is exp(-1/9600), about 0.9999.
    peakRelease = std::exp (-1.0f / (f * 0.2f));
    attack = std::exp (-1.0f / (f * 0.22f));
    release = std::exp (-1.0f / (f * 0.45f));
}

void OutputMeter::reset() noexcept
{
    peak = 0.0f;
    level = 0.0f;
    published.store (0.0f, std::memory_order_relaxed);
}

void OutputMeter::follow (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float p = juce::jmax (std::abs (left[i]), std::abs (right[i]));
        peak = p > peak ? p : peak * peakRelease;

        const float c = peak > level ? attack : release;
        level = (1.0f - c) * peak + c * level;
    }

    publish();
}

void OutputMeter::publish() noexcept
{
    published.store (level, std::memory_order_relaxed);
    blocks.fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
void QuendalProcessor::resizeWorkBuffers (int numSamples)
{
    for (auto* b : { &monoWorkBuffer, &dryBuffer, &lines[0].wet, &lines[1].wet })
        b->setSize (2, numSamples, false, false, true);
}

void QuendalProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // No two loads, and no load and a reset, may work on an engine at once.
    modelThread.waitUntilIdle();
    modelThread.startWorker();

    const double fs = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;
    const int block = maximumBlockSize >= 1 ? maximumBlockSize : fallbackBlockSize;

    sampleRate = fs;
    blockSize = block;
    resizeWorkBuffers (block);

    // A value set since the last block is taken first, so that the ramp stands at it.
    for (auto* p : parameters)
    {
        if (auto* f = dynamic_cast<ostrel::OstrelParameterFloat*> (p))
        {
            f->valueRamp.takePendingTarget();
            f->valueRamp.reset (fs, parameterRampSeconds);
        }
        else if (auto* b = dynamic_cast<ostrel::OstrelParameterBool*> (p))
        {
            b->ramp.takePendingTarget();
            b->ramp.reset (fs, parameterRampSeconds);
        }
    }

    setBypassFadeTime (fs, bypassFadeMs);

    shared.prepareInputLevel (fs, inputLevelRampSeconds);

    for (auto& line : lines)
    {
        line.echoLine.prepare (fs, block);
        line.comb.prepare (fs, block);
        line.noise.prepare (fs);
        line.noiseEnvelope.prepare (fs);
    }

    softDrive.prepare (fs, 4096.0);
    softDrive.threshold.setTargetValue (0.9f);

    if (fs != preparedSampleRate || block != preparedBlockSize || preparedOnce != 1)
    {
        preparedBlockSize = block;
        preparedSampleRate = fs;
        preparedOnce = 1;

        modelSwitchState = ModelSwitchState::idle;
        currentModel = choiceParameter (Index::model)->getIndex();
        loadModelImpulseResponses (currentModel);

        outputMeter.prepare (fs);
        envelopeFollower.prepare ((int) fs, 66.0, 1550.0, 1.0);
    }

    highPass.setSampleRate (fs);

    const float fadeStep = 1.0f / ((float) fs * modelFadeSeconds);
    modelFadeIn.fadingOut = 0;
    modelFadeIn.step = fadeStep;
    modelFadeIn.gain = modelFadeIn.floor;
    modelFadeOut.fadingOut = 1;
    modelFadeOut.step = fadeStep;
    modelFadeOut.gain = 1.0f;

    // The first block starts at the right noise level instead of gliding to it.
    for (auto& line : lines)
    {
        const float level = floatParameter (line.parameters.noiseLevel)->getValue();
        line.noise.setGain (level * level);
        line.noise.snapRamps();
    }

    applyParametersToDsp();
    reset();
    parametersChanged.exchange (false);
}

void QuendalProcessor::reset()
{
    // CLAP calls this on the audio thread, so it never waits for a model load under
    // way: an engine that the load holds is busy and left to it, and its new
    // convolvers start without history anyway. Preparation waits before it calls this.

    // Every tail stops here: the lines' memories, the combs, the filters' history and
    // the noise gates, each in constant time. The drive keeps nothing of the signal.
    // The engines keep their responses and lose only their history.
    for (auto& line : lines)
    {
        line.echoLine.clear();
        line.comb.clear();
        line.noiseEnvelope.clear();
        line.engine.reset();
    }

    highPass.clearHistory();
    modelFadeIn.gain = modelFadeIn.floor;
    outputMeter.reset();
}

void QuendalProcessor::applyParametersToDsp() noexcept
{
    auto normalised = [this] (Index i) { return floatParameter (i)->getValue(); };

    highPass.setCutoffTarget (floatParameter (Index::highPass)->getPhysicalValue());

    for (auto& line : lines)
    {
        const auto& p = line.parameters;
        auto& echoLine = line.echoLine;
        const float time = normalised (p.time);

        echoLine.setEnableTarget (boolParameter (p.enable)->isOn() ? 1.0f : 0.0f);
        echoLine.setSync (boolParameter (p.sync)->isOn());
        echoLine.setDivisionIndex (EchoTime::divisionIndexFor (time));
        echoLine.setTime (time);
        echoLine.setFeedbackTarget (normalised (p.feedback));

        // The swing's depth is in seconds: up to half a second at full amount.
        const float amount = normalised (p.modulationAmount);
        echoLine.setModulationDepthTarget ((float) ((double) (amount * amount) * 0.5));
        echoLine.setModulationRate (floatParameter (p.modulationSpeed)->getPhysicalValue());

        // The comb follows the echo time from 1 to 6 ms.
        line.comb.setTime (0.001f + 0.005f * time);
        const float colour = juce::jlimit (0.0f, 1.0f, normalised (p.combFilter));
        const float mix = juce::jmin (std::pow (colour, 0.35f), 0.96f);
        line.comb.setMix (mix);
        line.comb.setCoefficient (juce::jlimit (-0.999f, 0.999f, 0.7f + 0.25f * mix));

        const float noise = normalised (p.noiseLevel);
        line.noise.setGain (noise * noise);

        echoLine.setVolumeTarget (normalised (p.volume));
    }

    softDrive.drive.setTargetValue (2.0f * normalised (Index::drive) + 1.0f);

    setBypassed (boolParameter (Index::dspBypass)->getValue() < 0.5f);
}

//==============================================================================
double QuendalProcessor::hostTempo() const
{
    // Each link can be missing: no play head, no position, or a position without a tempo. A tempo
    // of 0 or below is refused as well, since synced times divide by it.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                if (*bpm > 0.0)
                    return *bpm;

    return fallbackTempo;
}

void QuendalProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int total = buffer.getNumSamples();

    for (int ch = juce::jmin (numIn, 2); ch < numOut; ++ch)
        buffer.clear (ch, 0, total);

    for (auto& line : lines)
        if (line.restartRequested.exchange (false))
            line.echoLine.restart();

    if (parametersChanged.exchange (false, std::memory_order_acquire))
        applyParametersToDsp();

    const double bpm = hostTempo();
    lastTempo.store (bpm, std::memory_order_relaxed);

    for (auto& line : lines)
        if (bpm != line.echoLine.getTempo())
            line.echoLine.setTempo (bpm);

    const bool stereo = numIn == 2 && numOut == 2;
    const bool mono = numIn == 1 && (numOut == 1 || numOut == 2);

    // Nothing is sized before the first preparation; such a block passes as it came.
    if (! (stereo || mono) || preparedOnce != 1 || buffer.getNumChannels() < numOut)
        return;

    for (int start = 0; start < total; start += blockSize)
        processPiece (buffer, start, juce::jmin (blockSize, total - start), stereo, numOut);
}

void QuendalProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n, bool stereo, int numOut) noexcept
{
    if (stereo)
    {
        // The buffer merely refers to the host's memory at this offset, so the stereo case works
        // in place without copying or allocating.
        float* channels[] = { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
        juce::AudioBuffer<float> piece (channels, 2, n);
        processEchoRouting (piece, n);
        return;
    }

    const float* in = buffer.getReadPointer (0, start);
    // Mono input feeds both channels of the work buffer. Afterwards a mono output receives the
    // left result alone, so in ping pong, for instance, it hears line B.
    monoWorkBuffer.copyFrom (0, 0, in, n);
    monoWorkBuffer.copyFrom (1, 0, in, n);

    processEchoRouting (monoWorkBuffer, n);

    buffer.copyFrom (0, start, monoWorkBuffer, 0, 0, n);

    if (numOut == 2)
        buffer.copyFrom (1, start, monoWorkBuffer, 1, 0, n);
}

//==============================================================================
void QuendalProcessor::processEchoRouting (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (bypassGateIsClosed())
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    lastBlockQuiet = isChainQuiet (left, right, n);

    if (lastBlockQuiet)
        return passQuietly (left, right, n);

    dryBuffer.copyFrom (0, 0, left, n);
    dryBuffer.copyFrom (1, 0, right, n);
    const float* dryLeft = dryBuffer.getReadPointer (0);
    const float* dryRight = dryBuffer.getReadPointer (1);

    applyLevelRamp (left, right, n);
    floatParameter (Index::input)->applyGainRamp (left, right, n);
    boolParameter (Index::send)->applyGainRamp (left, right, n);
    highPass.processBlock (left, right, n);
    softDrive.processBlock (left, right, n);

    updateModelSwitch();

    const int coilMode = choiceParameter (Index::coilMode)->getIndex();

    if (juce::isPositiveAndBelow (coilMode, (int) numCoilModes))
        routeEchoes (coilMode, left, right, n);

    switch (modelSwitchState)
    {
        case ModelSwitchState::fadingOut:
        case ModelSwitchState::clearing:
        case ModelSwitchState::loading:
            modelFadeOut.apply (buffer, n);
            break;

        case ModelSwitchState::fadingIn:
            modelFadeIn.apply (buffer, n);
            break;

        case ModelSwitchState::idle:
            break;
    }

    auto& mixRamp = floatParameter (Index::mix)->valueRamp;
    mixRamp.takePendingTarget();

    // A standing ramp gives one value for the whole block, four samples at a time.
    if (! mixRamp.isSmoothing())
    {
        const float m = mixRamp.getTargetValue();

        ostrel::eachSample (n, [=] (auto lane, int i)
        {
            using L = decltype (lane);
            const auto mix = L::splat (m);
            const auto dl = L::load (dryLeft + i), dr = L::load (dryRight + i);
            L::store (left + i, (L::load (left + i) - dl) * mix + dl);
            L::store (right + i, (L::load (right + i) - dr) * mix + dr);
        });
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float m = mixRamp.getNextValue();
            left[i] = (left[i] - dryLeft[i]) * m + dryLeft[i];
            right[i] = (right[i] - dryRight[i]) * m + dryRight[i];
        }
    }

    floatParameter (Index::output)->applyGainRamp (left, right, n);
    applySoftClip (left, right, n, *boolParameter (Index::softClip));
    outputMeter.follow (left, right, n);

    applyBypassCrossfade (buffer, n);
}

bool QuendalProcessor::isChainQuiet (const float* left, const float* right, int n) noexcept
{
    const int coilMode = choiceParameter (Index::coilMode)->getIndex();

    if (! skipsWhenQuiet || ! juce::isPositiveAndBelow (coilMode, (int) numCoilModes))
        return false;

    // A model switch under way, or one that this block would start, moves its fades.
    if (modelSwitchState != ModelSwitchState::idle || juce::jlimit (0, 4, choiceParameter (Index::model)->getIndex()) != currentModel)
        return false;

    if (bypassed || wetFadeIn.isMoving() || dryFadeOut.isMoving())
        return false;

    // Every ramp the chain reads must stand: a walk moves with every sample, silent or not.
    const auto stands = [] (ostrel::LinearRamp& ramp)
    {
        ramp.takePendingTarget();
        return ! ramp.isSmoothing();
    };

    if (! (shared.isInputLevelStanding() && stands (floatParameter (Index::input)->valueRamp)
           && stands (boolParameter (Index::send)->ramp) && stands (softDrive.drive) && stands (softDrive.threshold)
           && stands (boolParameter (Index::direct)->ramp) && stands (floatParameter (Index::mix)->valueRamp)
           && stands (floatParameter (Index::output)->valueRamp) && stands (boolParameter (Index::softClip)->ramp)))
        return false;

    if (! highPass.isAtRest())
        return false;

    for (auto& line : lines)
    {
        // The gate follows the dry input even while the noise is muted: shut, it stays shut.
        const bool gated = boolParameter (line.parameters.noiseEnv)->isOn();

        if (! line.comb.holdsOnlySilence() || ! line.noise.isMuted() || (gated && line.noiseEnvelope.level != 0.0f))
            return false;

        if (runsEcho (coilMode, line)
            && ! (line.engine.isQuiet (*boolParameter (line.parameters.enable)) && line.echoLine.canPassSilenceQuietly()))
            return false;
    }

    // Last, as the one test whose cost grows with the block.
    return ostrel::isSilent (left, right, n);
}

void QuendalProcessor::passQuietly (float* left, float* right, int n) noexcept
{
    // Silence through the input gains, the resting high-pass and the drive stays silence;
    // the lines, Direct, the mix, the output gain and tanh give silence for it, whatever the
    // levels they stand at. Of all that, only these move with time.
    const int coilMode = choiceParameter (Index::coilMode)->getIndex();

    for (auto& line : lines)
    {
        line.comb.passSilence (n);
        line.noise.updateLoaderState();

        if (runsEcho (coilMode, line))
            line.echoLine.passSilence (n);
    }

    // What the whole chain writes: its mix turns every zero, -0 among them, into +0.
    FVO::clear (left, n);
    FVO::clear (right, n);

    if (outputMeter.isAtRest())
        outputMeter.publish();
    else
        outputMeter.follow (left, right, n);
}

bool QuendalProcessor::runsEcho (int coilMode, const Line& line) const noexcept
{
    // In series a line that is off is skipped outright; side by side both always run.
    const bool series = coilMode == serial || coilMode == monoSum;
    return ! series || boolParameter (line.parameters.enable)->isOn();
}

void QuendalProcessor::routeEchoes (int coilMode, float* left, float* right, int n) noexcept
{
    auto& wetA = lines[0].wet;
    auto& wetB = lines[1].wet;
    auto* aL = wetA.getWritePointer (0);
    auto* aR = wetA.getWritePointer (1);
    auto* bL = wetB.getWritePointer (0);
    auto* bR = wetB.getWritePointer (1);

    const float* wetLeft = aL;
    const float* wetRight = aR;

    switch (coilMode)
    {
        case serial:
            ostrel::eachSample (n, [=] (auto lane, int i)
            {
                using L = decltype (lane);
                const auto level = L::splat (seriesSendLevel);
                L::store (aL + i, L::load (left + i) * level);
                L::store (aR + i, L::load (right + i) * level);
            });

            runLinesInSeries (n);
            break;

        case parallel:
        case pingPong:
            FVO::clear (aR, n);
            FVO::clear (bL, n);
            ostrel::eachSample (n, [=] (auto lane, int i)
            {
                using L = decltype (lane);
                const auto level = L::splat (sideBySideSendLevel);
                L::store (aL + i, L::load (left + i) * level);
                L::store (bR + i, L::load (right + i) * level);
            });

            runLinesSideBySide (n);

            // A.R and B.L carry only the lines' noise and are dropped; ping pong crosses the two.
            wetLeft = coilMode == parallel ? aL : bR;
            wetRight = coilMode == parallel ? bR : aL;
            break;

        case monoSum:
            ostrel::eachSample (n, [=] (auto lane, int i)
            {
                using L = decltype (lane);
                const auto level = L::splat (seriesSendLevel);
                const auto half = L::splat (0.5f);
                const auto sum = (L::load (left + i) * half + L::load (right + i) * half) * level;
                L::store (aL + i, sum);
                L::store (aR + i, sum);
            });

            runLinesInSeries (n);
            break;

        case midSide:
            FVO::clear (aR, n);
            FVO::clear (bR, n);
            ostrel::eachSample (n, [=] (auto lane, int i)
            {
                using L = decltype (lane);
                const auto level = L::splat (sideBySideSendLevel);
                const auto l = L::load (left + i), r = L::load (right + i), half = L::splat (0.5f);
                L::store (aL + i, half * (l + r) * level);
                L::store (bL + i, half * (l - r) * level);
            });

            runLinesSideBySide (n);

            // Decode: left = mid - side, right = mid + side, from the processed signals.
            ostrel::eachSample (n, [=] (auto lane, int i)
            {
                using L = decltype (lane);
                const auto mid = L::load (aL + i), side = L::load (bL + i);
                L::store (aL + i, mid - side);
                L::store (bL + i, mid + side);
            });

            wetLeft = aL;
            wetRight = bL;
            break;

        default:
            return;
    }

    const float* dryLeft = dryBuffer.getReadPointer (0);
    const float* dryRight = dryBuffer.getReadPointer (1);
    auto& directRamp = boolParameter (Index::direct)->ramp;
    directRamp.takePendingTarget();

    if (! directRamp.isSmoothing())
    {
        const float d = directRamp.getTargetValue();

        ostrel::eachSample (n, [=] (auto lane, int i)
        {
            using L = decltype (lane);
            const auto direct = L::splat (d);
            L::store (left + i, direct * L::load (dryLeft + i) + L::load (wetLeft + i));
            L::store (right + i, direct * L::load (dryRight + i) + L::load (wetRight + i));
        });
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float d = directRamp.getNextValue();
            left[i] = d * dryLeft[i] + wetLeft[i];
            right[i] = d * dryRight[i] + wetRight[i];
        }
    }
}

void QuendalProcessor::runLinesInSeries (int n) noexcept
{
    // Line B processes line A's echoes in the same buffer. A disabled line's
    // convolution and delay are skipped at once, without a ramp.
    auto& wet = lines[0].wet;
    auto* left = wet.getWritePointer (0);
    auto* right = wet.getWritePointer (1);

    for (auto& line : lines)
    {
        phaseStep (line, wet, n);
        noiseStep (line, left, right, n);
        line.comb.process (left, right, n);

        if (boolParameter (line.parameters.enable)->isOn())
            echoStep (line, wet, n);
    }
}

void QuendalProcessor::runLinesSideBySide (int n) noexcept
{
    // Both echo steps always run; the Enable switches act through the lines' ramps.
    // Each step runs on both lines before the next one, in the order of the lines.
    for (auto& line : lines)
        phaseStep (line, line.wet, n);

    for (auto& line : lines)
        noiseStep (line, line.wet.getWritePointer (0), line.wet.getWritePointer (1), n);

    for (auto& line : lines)
        line.comb.process (line.wet.getWritePointer (0), line.wet.getWritePointer (1), n);

    for (auto& line : lines)
        echoStep (line, line.wet, n);
}

void QuendalProcessor::phaseStep (const Line& line, juce::AudioBuffer<float>& target, int n) noexcept
{
    if (boolParameter (line.parameters.phase)->isOn())
        target.applyGain (0, n, -1.0f);
}

void QuendalProcessor::noiseStep (Line& line, float* left, float* right, int n) noexcept
{
    if (boolParameter (line.parameters.noiseEnv)->isOn())
        line.noiseEnvelope.addEnvelopedNoise (line.noise, dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1), left, right, n);
    else
        line.noise.renderAdd (left, right, n);
}

void QuendalProcessor::echoStep (Line& line, juce::AudioBuffer<float>& wet, int n) noexcept
{
    line.engine.processBlock (wet, n, *boolParameter (line.parameters.enable));
    line.echoLine.process (wet.getWritePointer (0), wet.getWritePointer (1), n);
}

void QuendalProcessor::addEnvelopedNoise (int line, const float* detectorLeft, const float* detectorRight,
                                          float* left, float* right, int numSamples) noexcept
{
    auto& l = lines[(size_t) line];
    l.noiseEnvelope.addEnvelopedNoise (l.noise, detectorLeft, detectorRight, left, right, numSamples);
}

void QuendalProcessor::updateModelSwitch() noexcept
{
    // Taken anew in every block: the switch loads the index it finds when it clears.
    const int model = juce::jlimit (0, 4, choiceParameter (Index::model)->getIndex());
    const auto anyLine = [this] (auto&& test) { return std::any_of (lines.begin(), lines.end(), test); };
    const bool enginesFree = ! anyLine ([] (const Line& l) { return l.engine.isBusy(); }) && ! modelThread.isLoading();

    switch (modelSwitchState)
    {
        case ModelSwitchState::idle:
            // While an engine is busy the switch starts in a later block.
            if (model != currentModel && enginesFree)
            {
                modelFadeOut.gain = 1.0f;
                modelSwitchState = ModelSwitchState::fadingOut;
            }
            break;

        case ModelSwitchState::fadingOut:
            if (! modelFadeOut.isMoving() && enginesFree && ! anyLine ([] (const Line& l) { return l.engine.isResetting(); }))
            {
                for (auto& line : lines)
                    line.engine.reset();

                modelSwitchState = ModelSwitchState::clearing;
            }
            break;

        case ModelSwitchState::clearing:
            currentModel = model;

            // From here on neither engine touches its convolvers, which the load replaces.
            for (auto& line : lines)
                line.engine.clearLoadedFlag();

            if (loadModelOnAudioThread || ! modelThread.requestLoad (model))
                loadModelInThisBlock (model);

            modelSwitchState = ModelSwitchState::loading;
            break;

        case ModelSwitchState::loading:
            if (enginesFree)
            {
                modelFadeIn.gain = modelFadeIn.floor;
                modelSwitchState = ModelSwitchState::fadingIn;
            }
            break;

        case ModelSwitchState::fadingIn:
            if (! modelFadeIn.isMoving())
                modelSwitchState = ModelSwitchState::idle;
            break;

    }
}

void QuendalProcessor::loadModelInThisBlock (int model) noexcept
{
    // Asked for by the "LoadIRinAudioThread" setting (or forced by a model thread
    // that could not be started): the whole load runs inside this block.
    try
    {
        // The exception has to be caught here: the function is noexcept, so one that escaped would
        // end the host's process.
        loadModelImpulseResponses (model);
    }
    catch (const std::bad_alloc&)
    {
        // The engines stay empty and pass their input; the switch fades back in.
    }
}

void QuendalProcessor::loadModelImpulseResponses (int model)
{
    struct Response { const char* data; int size; double level; };

    // Each line's level is set with every model, so that it never depends on which
    // model was loaded earlier in the session. It is handed over before the line
    // loads, which then starts at it.
    static const Response models[][2] = {
        { { QuendalBinary::irModel0A_wav, QuendalBinary::irModel0A_wavSize, 1.0 },
          { QuendalBinary::irModel0B_wav, QuendalBinary::irModel0B_wavSize, 0.85 } },
        { { QuendalBinary::irModel1_wav, QuendalBinary::irModel1_wavSize, 1.0 },
          { QuendalBinary::irModel1_wav, QuendalBinary::irModel1_wavSize, 1.0 } },
        { { QuendalBinary::irModel2_wav, QuendalBinary::irModel2_wavSize, 1.0 },
          { QuendalBinary::irModel2_wav, QuendalBinary::irModel2_wavSize, 1.0 } },
    };

    if (! juce::isPositiveAndBelow (model, (int) std::size (models)))
        return;

    const double block = (double) blockSize;
    constexpr float normalise = -1.0f;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& response = models[(size_t) model][i];
        auto& engine = lines[i].engine;
        engine.setWetLevel (response.level);
        engine.loadImpulseResponse (response.data, (juce::uint64) response.size, sampleRate, block, normalise);
    }
}

// Three cases: a moving ramp blends the plain and the clipped signal, a standing switch that is on
// clips everything, and one that is off leaves the samples alone. tanh holds the clipped signal
// within -1 to 1.
void QuendalProcessor::applySoftClip (float* left, float* right, int n, ostrel::OstrelParameterBool& softClip) noexcept
{
    auto& ramp = softClip.ramp;
    ramp.takePendingTarget();

    if (ramp.isSmoothing())
    {
        // The blend needs the dry sample beside its tanh: a stretch at a time on the stack.
        constexpr int stretch = 64;
        float clippedLeft[stretch], clippedRight[stretch];

        for (int start = 0; start < n; start += stretch)
        {
            // The last stretch may be shorter: 100 samples are handled as 64 and 36.
            const int count = juce::jmin (stretch, n - start);
            float* l = left + start;
            float* r = right + start;
            std::copy (l, l + count, clippedLeft);
            std::copy (r, r + count, clippedRight);
            ostrel::fastmath::tanhInPlace (clippedLeft, count);
            ostrel::fastmath::tanhInPlace (clippedRight, count);

            for (int i = 0; i < count; ++i)
            {
                // Runs from the plain sample at 0 to the clipped one at 1, so turning the switch
                // doesn't click. Both channels share the value.
                const float v = ramp.getNextValue();
                l[i] = l[i] * (1.0f - v) + clippedLeft[i] * v;
                r[i] = r[i] * (1.0f - v) + clippedRight[i] * v;
            }
        }
    }
    else if (softClip.getValue() > 0.0f)
    {
        ostrel::fastmath::tanhInPlace (left, n);
        ostrel::fastmath::tanhInPlace (right, n);
    }
}

void QuendalProcessor::seedModulators (juce::int64 seed) noexcept
{
    // Two apart: each line's echo line seeds its two modulators with seed and seed + 1.
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].echoLine.setRandomSeed (seed + 2 * (juce::int64) i);
}

//==============================================================================
double QuendalProcessor::getTailLengthSeconds() const
{
    const auto line = [this] (int index)
    {
        const auto& p = lineParameters[index];
        const float normalisedTime = parameters[(size_t) p.time]->getValue();
        const float depth = parameters[(size_t) p.modulationAmount]->getValue();

        // As applyParametersToDsp() sets them: the free or synced time, the swing's
        // depth in seconds on top, the comb from 1 to 6 ms.
        const double seconds = boolParameter (p.sync)->isOn()
            ? 60.0 / lastTempo.load (std::memory_order_relaxed)
                * EchoTime::divisions[(size_t) juce::jlimit (0, EchoTime::numDivisions - 1, EchoTime::divisionIndexFor (normalisedTime))].beats
            : (double) EchoTime::freeSecondsFor (normalisedTime);

        EchoTail::Line l;
        l.enabled = boolParameter (p.enable)->isOn();
        l.delaySeconds = seconds + (double) (depth * depth) * 0.5;
        l.feedback = parameters[(size_t) p.feedback]->getValue();
        l.combSeconds = 0.001 + 0.005 * (double) normalisedTime;
        return l;
    };

    const int mode = choiceParameter (Index::coilMode)->getIndex();
    const bool series = mode == serial || mode == monoSum;
    return EchoTail::seconds (line (0), line (1), series, EchoTail::modelSeconds (choiceParameter (Index::model)->getIndex()));
}

juce::AudioProcessorEditor* QuendalProcessor::createEditor()
{
    return QuendalEditorFactory::createEditor (*this);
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
    shared.setWindowScale (s.windowScale);
    shared.setArtwork ({ s.brightness, s.contrast });
    loadModelOnAudioThread = s.loadModelOnAudioThread;
    panel = s.panel;

    // The store keeps the values for the first editor's pictures (a store that has
    // pictures already adjusts them here, on the constructing thread).
    QuendalEditorFactory::takeArtworkSettings (*sharedData, s.brightness, s.contrast);
}

bool QuendalProcessor::saveGlobalSettings()
{
    ostrel::GlobalSettings s;
    const auto artwork = shared.getArtwork();
    s.windowScale = shared.getWindowScale();
    s.brightness = artwork.brightness;
    s.contrast = artwork.contrast;
    s.loadModelOnAudioThread = loadModelOnAudioThread;
    s.panel = panel;
    return s.saveProductKeys (settings);
}
