// The reference copy of the chain: see the header. Not part of the product.

#include "ReferenceProcessor.h"
#include "QuendalBinaryData.h"
#include "engine/EchoTime.h"

namespace
{
    using FVO = juce::FloatVectorOperations;
    using Index = QuendalParameters::Index;
}

// The processor base is virtual: the most derived class names the buses.
ReferenceProcessor::ReferenceProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    highPassFilter.setType (reference::ReferenceStateVariableFilter::highPass);

    // Each line stores the indices of its own parameters, so the code below can treat both lines
    // alike and look up values through the line it is given.
    lines[0].time = Index::echoATime;             lines[1].time = Index::echoBTime;
    lines[0].feedback = Index::echoAFeedback;     lines[1].feedback = Index::echoBFeedback;
    lines[0].volume = Index::echoAVolume;         lines[1].volume = Index::echoBVolume;
    lines[0].sync = Index::echoASync;             lines[1].sync = Index::echoBSync;
    lines[0].enable = Index::echoAEnable;         lines[1].enable = Index::echoBEnable;
    lines[0].modulationAmount = Index::echoAModulationAmount;  lines[1].modulationAmount = Index::echoBModulationAmount;
    lines[0].modulationSpeed = Index::echoAModulationSpeed;    lines[1].modulationSpeed = Index::echoBModulationSpeed;
    lines[0].combFilter = Index::echoACombFilter; lines[1].combFilter = Index::echoBCombFilter;
    lines[0].noiseLevel = Index::echoANoise;      lines[1].noiseLevel = Index::echoBNoise;
    lines[0].noiseEnv = Index::echoANoiseEnv;     lines[1].noiseEnv = Index::echoBNoiseEnv;
    lines[0].phase = Index::echoAPhase;           lines[1].phase = Index::echoBPhase;

    for (auto& line : lines)
    {
        line.noise.setSource (QuendalBinary::TapeHiss_wav, (size_t) QuendalBinary::TapeHiss_wavSize);
        line.noise.setFilePath ({});
        line.noise.requestLoad();
        line.noise.setLooping (true);
        line.noise.randomizeStart();
    }
}

// The lines get different seeds, so that they do not start from the same one. The offset has to
// stay in step with the product's seeding, or the two chains cannot be compared sample by sample.
void ReferenceProcessor::seedReferenceModulators (juce::int64 seed) noexcept
{
    lines[0].echoLine.setRandomSeed (seed);
    lines[1].echoLine.setRandomSeed (seed + 2);
}

void ReferenceProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // The base re-times the parameters' ramps, the input level and the bypass fades.
    QuendalProcessor::prepareToPlay (newSampleRate, maximumBlockSize);

    // Taken from the base's members after its preparation, because processBlock() cuts its pieces
    // by the same blockSize that sizes the buffers here.
    const double fs = sampleRate;
    const int block = blockSize;

    // The old contents are neither kept nor cleared. That is enough because each routing mode
    // fills both channels of a wet buffer before running a line on it.
    wetA.setSize (2, block, false, false, true);
    wetB.setSize (2, block, false, false, true);

    for (auto& line : lines)
    {
        line.echoLine.prepare (fs, block);
        line.comb.prepare (fs, block);
        line.noise.prepare (fs);
        line.envelope.prepare (fs);
    }

    drive.prepare (fs, 4096.0);
    drive.threshold.setTargetValue (0.9f);
    // The engines are loaded for the current sample rate and block size, so this has to follow the
    // base's preparation. No other call loads a model.
    loadReferenceModel (choiceParameter (Index::model)->getIndex());
    meter.prepare (fs);
    highPassFilter.setSampleRate (fs);

    for (auto& line : lines)
    {
        // The gain is set and its ramps snapped to it, so playback starts at the set noise level
        // instead of gliding there. The square is the same law applyReferenceParameters() uses, so
        // the call below sets the same target again.
        const float level = floatParameter (line.noiseLevel)->getValue();
        line.noise.setGain (level * level);
        line.noise.snapRamps();
    }

    // Targets first, then the reset, so that the chain is cleared with its settings already in
    // place.
    applyReferenceParameters();
    reset();
}

void ReferenceProcessor::reset()
{
    QuendalProcessor::reset();

    for (auto& line : lines)
        line.engine.reset();

    meter.reset();
}

// Gives each line's engine its response for the chosen model. Models 1 and 2 use one response for
// both lines; model 0 has a separate one for each and lowers the second line's wet level to 0.85.
void ReferenceProcessor::loadReferenceModel (int model)
{
    struct Responses { const char* a; int aSize; const char* b; int bSize; double levelB; };

    static const Responses models[] = {
        { QuendalBinary::irModel0A_wav, QuendalBinary::irModel0A_wavSize,
          QuendalBinary::irModel0B_wav, QuendalBinary::irModel0B_wavSize, 0.85 },
        { QuendalBinary::irModel1_wav, QuendalBinary::irModel1_wavSize,
          QuendalBinary::irModel1_wav, QuendalBinary::irModel1_wavSize, 1.0 },
        { QuendalBinary::irModel2_wav, QuendalBinary::irModel2_wavSize,
          QuendalBinary::irModel2_wav, QuendalBinary::irModel2_wavSize, 1.0 },
    };

    // An index outside 0 to 2 loads nothing and leaves both engines as they are.
    if (! juce::isPositiveAndBelow (model, (int) std::size (models)))
        return;

    const auto& m = models[(size_t) model];
    lines[0].engine.loadImpulseResponse (m.a, (juce::uint64) m.aSize, sampleRate, (double) blockSize, -1.0f);
    lines[1].engine.setWetLevel (m.levelB);
    lines[1].engine.loadImpulseResponse (m.b, (juce::uint64) m.bSize, sampleRate, (double) blockSize, -1.0f);
}

// Turns the current parameter values into targets and settings for the blocks. It runs at
// preparation and then at the start of a callback when parametersChanged was raised, so it must
// stay free of loading and allocation.
void ReferenceProcessor::applyReferenceParameters() noexcept
{
    auto normalised = [this] (Index i) { return floatParameter (i)->getValue(); };

    highPassFilter.setCutoffTarget (floatParameter (Index::highPass)->getPhysicalValue());

    for (auto& l : lines)
    {
        // One normalised time feeds three things: the line's delay time, its tempo division and,
        // further down, the comb's delay.
        const float time = normalised (l.time);

        l.echoLine.setEnableTarget (boolParameter (l.enable)->isOn() ? 1.0f : 0.0f);
        l.echoLine.setSync (boolParameter (l.sync)->isOn());
        l.echoLine.setDivisionIndex (EchoTime::divisionIndexFor (time));
        l.echoLine.setTime (time);
        l.echoLine.setFeedbackTarget (normalised (l.feedback));

        const float amount = normalised (l.modulationAmount);
        // Squaring gives finer control near zero: an amount of 0.5 gives a depth of 0.125, and
        // full amount gives 0.5.
        l.echoLine.setModulationDepthTarget ((float) ((double) (amount * amount) * 0.5));
        l.echoLine.setModulationRate (floatParameter (l.modulationSpeed)->getPhysicalValue());

        // The comb's time runs from 0.001 to 0.006 as the echo time goes from 0 to 1; at 0.5 it is
        // 0.0035.
        l.comb.setTime (0.001f + 0.005f * time);
        // Limited before the power below, since a negative base with a fractional exponent would
        // give NaN.
        const float colour = juce::jlimit (0.0f, 1.0f, normalised (l.combFilter));
        // The small exponent makes the comb come in early: a colour of 0.1 already gives a mix of
        // about 0.45. From a colour of about 0.89 upwards the mix stays at 0.96.
        const float mix = juce::jmin (std::pow (colour, 0.35f), 0.96f);
        l.comb.setMix (mix);
        // The coefficient follows the mix from 0.7 at zero to 0.94 at the 0.96 cap. A colour of
        // 0.1 gives about 0.81.
        l.comb.setCoefficient (juce::jlimit (-0.999f, 0.999f, 0.7f + 0.25f * mix));

        const float noise = normalised (l.noiseLevel);
        l.noise.setGain (noise * noise);

        l.echoLine.setVolumeTarget (normalised (l.volume));
    }

    // Maps the normalised drive from 0 to 1 onto a factor from 1 to 3.
    drive.drive.setTargetValue (2.0f * normalised (Index::drive) + 1.0f);
    // The sense is inverted: a parameter value below 0.5 is what bypasses the chain.
    setBypassed (boolParameter (Index::dspBypass)->getValue() < 0.5f);
}

void ReferenceProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int total = buffer.getNumSamples();

    // Outputs with no input of their own are silenced first; with one input and two outputs that
    // is the second channel.
    for (int ch = juce::jmin (numIn, 2); ch < numOut; ++ch)
        buffer.clear (ch, 0, total);

    for (int line = 0; line < 2; ++line)
        if (takeRestartRequest (line))
            lines[(size_t) line].echoLine.restart();

    // The exchange lowers the flag before the parameters are read, so a change that raises it
    // again during the pass is picked up by the next callback rather than lost.
    if (parametersChanged.exchange (false, std::memory_order_acquire))
        applyReferenceParameters();

    // This stands whenever the host has no play head, no position, no tempo, or one that is not
    // positive.
    double bpm = 120.0;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (*hostBpm > 0.0)
                    bpm = *hostBpm;

    for (auto& line : lines)
        if (bpm != line.echoLine.getTempo())
            line.echoLine.setTempo (bpm);

    const bool stereo = numIn == 2 && numOut == 2;
    const bool mono = numIn == 1 && (numOut == 1 || numOut == 2);

    // Other layouts get no processing, though restarts, parameters and tempo have already been
    // taken in by then.
    if (! (stereo || mono) || buffer.getNumChannels() < numOut)
        return;

    // The work buffers are sized for blockSize samples, so a longer host buffer is cut up: 1000
    // samples at a block size of 512 run as 512 and 488.
    for (int start = 0; start < total; start += blockSize)
        processPiece (buffer, start, juce::jmin (blockSize, total - start), stereo, numOut);
}

void ReferenceProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n, bool stereo, int numOut) noexcept
{
    if (stereo)
    {
        // This buffer only refers to the host's channels and owns no samples, so the routing works
        // in place and nothing needs copying back.
        float* channels[] = { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
        juce::AudioBuffer<float> piece (channels, 2, n);
        processReferenceRouting (piece, n);
        return;
    }

    // A mono input runs through the stereo chain as two equal channels. With one output only the
    // left result is used; the right is dropped.
    const float* in = buffer.getReadPointer (0, start);
    monoWorkBuffer.copyFrom (0, 0, in, n);
    monoWorkBuffer.copyFrom (1, 0, in, n);
    processReferenceRouting (monoWorkBuffer, n);
    buffer.copyFrom (0, start, monoWorkBuffer, 0, 0, n);

    if (numOut == 2)
        buffer.copyFrom (1, start, monoWorkBuffer, 1, 0, n);
}

void ReferenceProcessor::processReferenceRouting (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Returning here leaves the buffer as it came in, so a fully bypassed chain passes its input
    // through.
    if (bypassGateIsClosed())
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // The dry copy is taken before any gain, filter or drive. The mix, the direct path and the
    // noise envelopes all read it, so it must not be written again within this piece.
    dryBuffer.copyFrom (0, 0, left, n);
    dryBuffer.copyFrom (1, 0, right, n);
    const float* dryLeft = dryBuffer.getReadPointer (0);
    const float* dryRight = dryBuffer.getReadPointer (1);

    applyLevelRamp (left, right, n);
    floatParameter (Index::input)->applyGainRamp (left, right, n);
    boolParameter (Index::send)->applyGainRamp (left, right, n);
    highPassFilter.processBlock (left, right, n);
    drive.processBlock (left, right, n);

    const int coilMode = choiceParameter (Index::coilMode)->getIndex();

    // With an unknown mode the echoes are skipped and the filtered, driven signal goes straight to
    // the mix.
    if (juce::isPositiveAndBelow (coilMode, (int) numCoilModes))
        routeEchoes (coilMode, left, right, n);

    auto& mixRamp = floatParameter (Index::mix)->valueRamp;

    for (int i = 0; i < n; ++i)
    {
        // The ramp is advanced once per sample and shared by both channels. With a dry sample of
        // 0.2, a wet one of 0.6 and m = 0.25 the output is 0.3; at m = 0 it is exactly the dry
        // signal.
        const float m = mixRamp.getNextValue();
        left[i] = (left[i] - dryLeft[i]) * m + dryLeft[i];
        right[i] = (right[i] - dryRight[i]) * m + dryRight[i];
    }

    floatParameter (Index::output)->applyGainRamp (left, right, n);
    softClip (left, right, n, *boolParameter (Index::softClip));
    // The meter follows the signal after the clipper but before the bypass crossfade, so it reads
    // the processed level even while a fade is running.
    meter.follow (left, right, n);

    applyBypassCrossfade (buffer, n);
}

// Runs one line in place on wet. With echo false only the convolver engine and the echo line are
// left out; phase, noise and comb still act.
void ReferenceProcessor::runLine (Line& line, juce::AudioBuffer<float>& wet, bool echo, int n) noexcept
{
    auto* l = wet.getWritePointer (0);
    auto* r = wet.getWritePointer (1);

    // The inversion comes before the noise is added, so the noise keeps its own polarity.
    if (boolParameter (line.phase)->isOn())
        wet.applyGain (0, n, -1.0f);

    if (boolParameter (line.noiseEnv)->isOn())
        line.envelope.addEnvelopedNoise (line.noise, dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1), l, r, n);
    else
        line.noise.renderAdd (l, r, n);

    line.comb.process (l, r, n);

    if (echo)
    {
        line.engine.processBlock (wet, n, *boolParameter (line.enable));
        line.echoLine.process (wet.getWritePointer (0), wet.getWritePointer (1), n);
    }
}

void ReferenceProcessor::routeEchoes (int coilMode, float* left, float* right, int n) noexcept
{
    auto* aL = wetA.getWritePointer (0);
    auto* aR = wetA.getWritePointer (1);
    auto* bL = wetB.getWritePointer (0);
    auto* bR = wetB.getWritePointer (1);

    const float* wetLeft = aL;
    const float* wetRight = aR;

    // Both lines work on wetA one after the other, so the second processes the first one's output
    // and wetB is not used. A disabled line skips its echo, which lets the signal reach the next
    // one.
    auto inSeries = [&]
    {
        for (auto& line : lines)
            runLine (line, wetA, boolParameter (line.enable)->isOn(), n);
    };

    // Today's order side by side: phase A, B; noise A, B; comb A, B; echo A, B. The
    // steps of one line touch only its own buffer, so taking them line by line is the same.
    auto sideBySide = [&]
    {
        // Here the echo part runs even for a disabled line; its enable parameter is handed to the
        // engine and its enable target to the echo line, which deal with it themselves.
        runLine (lines[0], wetA, true, n);
        runLine (lines[1], wetB, true, n);
    };

    switch (coilMode)
    {
        case serial:
            FVO::copy (aL, left, n);
            FVO::copy (aR, right, n);
            wetA.applyGain (0, n, 0.77f);
            inSeries();
            break;

        case parallel:
        case pingPong:
            // The left input enters line A's left channel and the right input line B's right
            // channel, the other two being silent. Only those two channels are heard afterwards;
            // ping-pong differs from parallel solely in sending each to the opposite side.
            FVO::copy (aL, left, n);
            FVO::clear (aR, n);
            wetA.applyGain (0, n, 0.9f);
            FVO::clear (bL, n);
            FVO::copy (bR, right, n);
            wetB.applyGain (0, n, 0.9f);
            sideBySide();
            wetLeft = coilMode == parallel ? aL : bR;
            wetRight = coilMode == parallel ? bR : aL;
            break;

        case monoSum:
            // The sum is built by adding half of each input onto wetA, so it has to be cleared of
            // the previous piece first.
            FVO::clear (aL, n);
            FVO::addWithMultiply (aL, left, 0.5f, n);
            FVO::addWithMultiply (aL, right, 0.5f, n);
            FVO::copy (aR, aL, n);
            wetA.applyGain (0, n, 0.77f);
            inSeries();
            break;

        case midSide:
            for (int i = 0; i < n; ++i)
            {
                // The half-sum goes through line A and the half-difference through line B, each on
                // the left channel only: inputs of 0.8 and 0.2 give 0.5 and 0.3.
                aL[i] = 0.5f * (left[i] + right[i]);
                bL[i] = 0.5f * (left[i] - right[i]);
            }

            FVO::clear (aR, n);
            wetA.applyGain (0, n, 0.9f);
            FVO::clear (bR, n);
            wetB.applyGain (0, n, 0.9f);
            sideBySide();

            for (int i = 0; i < n; ++i)
            {
                // Both values are read out first, because aL is overwritten before bL's new value
                // is worked out.
                const float mid = aL[i];
                const float side = bL[i];
                aL[i] = mid - side;
                bL[i] = mid + side;
            }

            wetLeft = aL;
            wetRight = bL;
            break;

        default:
            // Leaves left and right as they came and does not advance the direct ramp.
            return;
    }

    const float* dryLeft = dryBuffer.getReadPointer (0);
    const float* dryRight = dryBuffer.getReadPointer (1);
    auto& directRamp = boolParameter (Index::direct)->ramp;

    for (int i = 0; i < n; ++i)
    {
        const float d = directRamp.getNextValue();
        // The driven signal in left and right is replaced, not added to: what goes on to the mix
        // is the wet signal plus the untouched input scaled by the direct ramp.
        left[i] = d * dryLeft[i] + wetLeft[i];
        right[i] = d * dryRight[i] + wetRight[i];
    }
}

void ReferenceProcessor::softClip (float* left, float* right, int n, ostrel::OstrelParameterBool& parameter) noexcept
{
    auto& ramp = parameter.ramp;
    // A new target must be taken over before the test below, or a switch just made would not be
    // seen as smoothing.
    ramp.takePendingTarget();

    if (ramp.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float v = ramp.getNextValue();
            // While switching, the clean and clipped signals are blended: an input of 1 at v = 0.5
            // gives 0.5 + 0.38 = 0.88. Once settled, the curve is applied in full or the samples
            // are left untouched.
            left[i] = left[i] * (1.0f - v) + std::tanh (left[i]) * v;
            right[i] = right[i] * (1.0f - v) + std::tanh (right[i]) * v;
        }
    }
    else if (parameter.getValue() > 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = std::tanh (left[i]);
            right[i] = std::tanh (right[i]);
        }
    }
}
