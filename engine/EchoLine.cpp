#include "EchoLine.h"
#include "EchoTime.h"
#include "dsp/FastMath.h"

namespace
{
    constexpr double memorySeconds = 8.0;

    double onePolePole (double normalisedFrequency)
    {
        return std::exp (-juce::MathConstants<double>::twoPi * normalisedFrequency);
    }
}

EchoLine::EchoLine()
    : delaySmoothGain (1.0 - onePolePole (0.45)),
      delaySmoothPole (onePolePole (0.45)),
      driftSmoothGain (1.0 - onePolePole (0.45)),
      driftSmoothPole (onePolePole (0.45))
{
    toneFilter.setType (ostrel::StateVariableFilter::lowPass);
    toneFilter.setCutoffTarget (10500.0f);
    dcFilter.setType (ostrel::StateVariableFilter::highPass);
    dcFilter.setCutoffTarget (22.0f);
    feedbackFilter.setType (ostrel::StateVariableFilter::lowPass);
    feedbackFilter.setCutoffTarget (3200.0f);

    feedbackRamp.setCurrentAndTargetValue (0.0f);
    timeModulator.setDepthNow (0.0f);
}

void EchoLine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    const int extra = (int) std::ceil (newSampleRate * memorySeconds);
    buffer.setSize (2, maximumBlockSize + extra + 2, false, true, true);
    buffer.clear();
    maxDelay = (double) (maximumBlockSize + extra);

    delaySmoothFrequency = 0.16 / newSampleRate;
    delaySmoothPole = onePolePole (delaySmoothFrequency);
    delaySmoothGain = 1.0 - delaySmoothPole;

    for (auto* filter : { &toneFilter, &dcFilter, &feedbackFilter })
        filter->setSampleRate (newSampleRate);

    feedbackRamp.reset (newSampleRate, 0.01);
    feedbackLeft = feedbackRight = 0.0f;

    driftModulator.setSampleRate (newSampleRate);
    driftModulator.setRate (3.0f);
    driftModulator.setDepthTarget (0.1f);

    timeModulator.setSampleRate (newSampleRate);
    timeModulator.setRate (1.0f);

    driftSmoothFrequency = 0.58 / newSampleRate;
    driftSmoothPole = onePolePole (driftSmoothFrequency);
    driftSmoothGain = 1.0 - driftSmoothPole;

    enableRamp.reset (newSampleRate, 0.01);
    volumeRamp.reset (newSampleRate, 0.01);

    setTime (timeValue);
    restartSmoothing = true;

    // writeIndex is kept: the first sample wraps it when the memory became shorter.
}

void EchoLine::setDivisionIndex (int index) noexcept
{
    divisionIndex = juce::jlimit (0, EchoTime::numDivisions - 1, index);
}

float EchoLine::toneCutoffFor (float seconds) noexcept
{
    const float c = juce::jlimit (0.001f, 1.0f, seconds);
    const double cd = (double) c;

    if (cd >= 0.014 && cd <= 0.016)
        return 10500.0f;

    if (cd < 0.014)
        return 10500.0f + 14400.0f * c;

    return 10500.0f - 7000.0f * c;
}

void EchoLine::setTime (float normalised) noexcept
{
    timeValue = normalised <= 0.0f ? 0.001f : normalised;

    // A synced time has no limit of its own; the read is limited to the memory.
    const float t = sync ? (float) (60.0 / tempo * EchoTime::divisions[(size_t) divisionIndex].beats)
                         : EchoTime::freeSecondsFor (normalised);

    timeSeconds = t;
    toneFilter.setCutoffTarget (toneCutoffFor (t));
}

void EchoLine::setTempo (double bpm) noexcept
{
    tempo = bpm;
    setTime (timeValue);
}

void EchoLine::restart() noexcept
{
    buffer.clear();
    feedbackLeft = feedbackRight = 0.0f;
    restartSmoothing = true;
}

void EchoLine::setRandomSeed (juce::int64 seed) noexcept
{
    driftModulator.setRandomSeed (seed);
    timeModulator.setRandomSeed (seed + 1);
}

void EchoLine::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        processSample (left[i], right[i]);
}

void EchoLine::processSample (float& left, float& right) noexcept
{
    const int length = buffer.getNumSamples();
    auto* m0 = buffer.getWritePointer (0);
    auto* m1 = buffer.getWritePointer (1);

    // ">=" rather than "==": after a preparation at a lower rate the kept index
    // may lie beyond the shorter memory.
    if (++writeIndex >= length)
        writeIndex = 0;

    const int w = writeIndex;

    const float g = feedbackRamp.getNextValue();
    m0[w] = g * feedbackLeft + left;
    m1[w] = g * feedbackRight + right;

    const float r = driftModulator.tick (ostrel::WavetableLfo::random);
    driftState = (double) (r * 0.5f) * driftSmoothGain + driftSmoothPole * driftState;
    const float s = 1.0f - (float) driftState;

   #if OSTREL_FAST_MATH_SSE2
    // Both channels in one register.
    const __m128 saturated = ostrel::fastmath::erf (_mm_mul_ps (_mm_set1_ps (s), _mm_setr_ps (m0[w], m1[w], 0.0f, 0.0f)));
    m0[w] = _mm_cvtss_f32 (saturated);
    m1[w] = _mm_cvtss_f32 (_mm_shuffle_ps (saturated, saturated, _MM_SHUFFLE (1, 1, 1, 1)));
   #else
    m0[w] = ostrel::fastmath::erf (s * m0[w]);
    m1[w] = ostrel::fastmath::erf (s * m1[w]);
   #endif

    m0[w] = dcFilter.processSampleRamped (m0[w], 0);
    m1[w] = dcFilter.processSampleRamped (m1[w], 1);

    m0[w] = toneFilter.processSampleRamped (m0[w], 0);
    m1[w] = toneFilter.processSampleRamped (m1[w], 1);

    const float m = timeModulator.tick (ostrel::WavetableLfo::sine);
    float d = (float) (((double) m + (double) timeSeconds) * sampleRate);

    if (restartSmoothing)
    {
        restartSmoothing = false;
        smoothedDelay = d;
    }
    else
    {
        smoothedDelay = delaySmoothPole * smoothedDelay + (double) d * delaySmoothGain;
        d = (float) smoothedDelay;
    }

    d = (float) juce::jlimit (1.0, maxDelay, (double) d);

    readPosition = (double) w - (double) d;

    while (readPosition < 0.0)
        readPosition += (double) length;

    const int i = (int) readPosition;
    const int j = i + 1 == length ? 0 : i + 1;
    const double f = readPosition - (double) i;

    const double e = (double) enableRamp.getNextValue();
    const float yL = (float) (((double) m0[i] + ((double) m0[j] - (double) m0[i]) * f) * e);
    const float yR = (float) (((double) m1[i] + ((double) m1[j] - (double) m1[i]) * f) * e);

    feedbackLeft = feedbackFilter.processSampleRamped (yL, 0);
    feedbackRight = feedbackFilter.processSampleRamped (yR, 1);

    const float v = volumeRamp.getNextValue();
    left = yL * v;
    right = yR * v;
}
