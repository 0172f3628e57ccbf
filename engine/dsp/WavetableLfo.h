#pragma once

#include <juce_core/juce_core.h>
#include "../../core/parameters/LinearRamp.h"

namespace ostrel
{

/** A wavetable oscillator for modulation inside the audio path.

    Reads one of its tables at a phase that advances by the rate, smooths the
    result with a 100 Hz one-pole, maps it to 0..1 and scales it by a smoothed
    depth: the output always lies in 0..depth. The random table steps twice per
    cycle and draws a new pair of levels at every wrap.
*/
class WavetableLfo
{
public:
    enum Table
    {
        sine = 0,
        triangle = 1,
        saw = 2,
        square = 3,
        random = 4,
        constant = 99
    };

    static constexpr int tableSize = 1024;

    /** Builds tables 0..4 (the random one from a generator seeded with the current time). */
    WavetableLfo();

    /** (Re)builds a table; the random table draws a new pair. Unknown types do nothing. */
    void buildTable (int type) noexcept;

    void setSampleRate (double newSampleRate) noexcept;

    /** Rates below 0.01 Hz are raised to it; the same rate again changes nothing. */
    void setRate (float hz) noexcept;
    void setRateUnclamped (float hz) noexcept;
    float getRate() const noexcept                  { return rate; }

    void setDepthTarget (float depth) noexcept      { depthRamp.setTargetValue (depth); }
    void setDepthNow (float depth) noexcept         { depthRamp.setCurrentAndTargetValue (depth); }
    float getDepthTarget() const noexcept           { return depthRamp.getTargetValue(); }

    /** Re-seeds the random table's generator and draws a new pair from it, so a
        run can be repeated exactly. */
    void setRandomSeed (juce::int64 seed) noexcept;

    /** Advances one sample and returns the output, 0..depth. The tick reads the
        sine and random tables; for any other type it holds its last output.
        The phase wraps once per tick, so the rate must stay below the sample rate. */
    forcedinline float tick (int type) noexcept
    {
        float out;
        tick (type, &out, 1);
        return out;
    }

    /** The same as count calls of tick (type), into out. The phase, the smoother and
        the countdown stay in registers over the stretch: a sample at a time, they go
        through the object, which costs the echo lines more than the arithmetic. */
    forcedinline void tick (int type, float* out, int count) noexcept
    {
        payUnread();

        // Once the restart has passed and the depth stands, nothing but the phase and the
        // smoother moves: the common case runs without the other two in the loop.
        if (runsFreely())
        {
            Running running (*this, type);

            for (int n = 0; n < count; ++n)
                out[n] = running.next();

            return;
        }

        const bool depthStands = ! depthRamp.isSmoothing();
        const float standingDepth = depthRamp.getTargetValue();
        const Smoother smoother { smoothPole, smoothGain };
        float p = phase, v = value;
        double state = smoothState;
        int countdown = restartCountdown;

        for (int n = 0; n < count; ++n)
        {
            if (countdown == 0)
            {
                p = (float) startPhase;
                countdown = -1;
            }
            else if (countdown > 0)
            {
                --countdown;
            }

            const float depth = depthStands ? standingDepth : depthRamp.getNextValue();
            out[n] = v = step (type, p, state, smoother, v, depth);
        }

        phase = p;
        value = v;
        smoothState = state;
        restartCountdown = countdown;
    }

    /** True when tick() runs its common case: the restart has passed and the depth
        stands (a posted depth is taken first, as tick() takes it). */
    bool runsFreely() noexcept
    {
        payUnread();
        depthRamp.takePendingTarget();
        return restartCountdown < 0 && ! depthRamp.isSmoothing();
    }

    /** tick()'s common case one tick at a time, with the phase, the smoother and the output
        in registers, for a caller that interleaves two oscillators in one loop: each waits
        on its own recursions, which then overlap. Only while runsFreely(); the oscillator
        takes the state back when this goes. next() gives what tick (type) would. */
    class Running
    {
    public:
        Running (WavetableLfo& lfo, int type) noexcept
            : owner (lfo), table (type), pole (lfo.smoothPole), gain (lfo.smoothGain),
              phase (lfo.phase), value (lfo.value), state (lfo.smoothState), depth (lfo.depthRamp.getTargetValue())
        {
            jassert (lfo.restartCountdown < 0 && ! lfo.depthRamp.isSmoothing() && lfo.unreadSteps == 0);
        }

        ~Running()
        {
            owner.phase = phase;
            owner.value = value;
            owner.smoothState = state;
        }

        forcedinline float next() noexcept
        {
            return value = owner.step (table, phase, state, Smoother { pole, gain }, value, depth);
        }

        Running (const Running&) = delete;
        Running& operator= (const Running&) = delete;

    private:
        WavetableLfo& owner;
        const int table;
        const double pole, gain;
        float phase, value;
        double state;
        const float depth;
    };

    /** Takes up to maximum ticks of the random table at once while their output provably
        stays one value, the one getOutput() then gives, and returns how many it took (0
        when the output may move): the restart has passed, the depth stands, the smoother
        stands at the level the table reads (a tick leaves its state as it is) and the
        phase stays short of the table's next level or its wrap. In time that does not
        grow with their number: the phase goes on exactly as tick() would take it there. */
    forcedinline int tickWhileStanding (int maximum) noexcept
    {
        payUnread();
        depthRamp.takePendingTarget();

        if (maximum <= 0 || restartCountdown >= 0 || depthRamp.isSmoothing()
            || ! (increment > 0.0f) || ! (phase >= 0.0f && phase < (float) tableSize))
            return 0;

        const float level = table (random)[(int) phase];
        double state = smoothState;

        if (Smoother { smoothPole, smoothGain }.next (state, level) != smoothState)
            return 0;

        const float nextLevelAt = phase < (float) (tableSize / 2) ? (float) (tableSize / 2) : (float) tableSize;
        const int taken = advancePhase (phase, increment, nextLevelAt, maximum);

        if (taken > 0)
            value = output (state, depthRamp.getTargetValue());

        return taken;
    }

    /** The last tick's output. */
    float getOutput() const noexcept                { return value; }

    /** True while the output is 0 whatever the phase: the depth stands at 0 (a posted
        depth is taken first, as tick() takes it). */
    bool isStill() noexcept
    {
        depthRamp.takePendingTarget();
        return ! depthRamp.isSmoothing() && depthRamp.getTargetValue() == 0.0f;
    }

    /** The same as count calls of tick (type) of the sine or random table for a caller
        that reads no output but the last, getOutput(): once the restart has passed and
        the depth stands, the loop leaves the output out. A sine whose depth stands at 0
        gives 0 whatever it does, so its ticks are only counted, and taken when anything
        next reads or changes its phase or smoother (see payUnread()): a quiet line's
        swing of no depth then costs nothing, however long the silence. */
    forcedinline void advance (int type, int count) noexcept
    {
        jassert (type == sine || type == random);
        depthRamp.takePendingTarget();

        if (type == sine && restartCountdown < 0 && ! depthRamp.isSmoothing()
            && depthRamp.getTargetValue() == 0.0f && count > 0)
        {
            unreadSteps += count;
            value = output (smoothState, 0.0f);

            // The smoother's state after a long silence comes from its last steps alone;
            // the phase is taken on as the silence goes, so that no later block pays for
            // all of it at once.
            if (unreadSteps > 2 * (juce::int64) smootherMemory)
                forgetUnread();

            return;
        }

        payUnread();

        if (restartCountdown >= 0 || depthRamp.isSmoothing())
        {
            float out[32];

            for (int done = 0; done < count; done += (int) std::size (out))
                tick (type, out, juce::jmin ((int) std::size (out), count - done));

            return;
        }

        if (count <= 0)
            return;

        const Smoother smoother { smoothPole, smoothGain };
        float p = phase;
        double state = smoothState;

        for (int n = 0; n < count; ++n)
            smooth (type, p, state, smoother, value);

        phase = p;
        smoothState = state;
        value = output (state, depthRamp.getTargetValue());
    }

    /** Adds step to phase as tick() does, one float addition at a time, for at most
        maximum steps and while phase lies below limit before the step; returns how many it
        took. Runs of steps that round alike (all those inside one binade) are taken at
        once, so the time grows with the binades crossed, not with the steps. */
    static int advancePhase (float& phase, float step, float limit, int maximum) noexcept;

private:
    /** Takes the sine ticks that advance() only counted, before anything reads or changes
        the phase, the smoother or the rate, as the ticks would take them: at most twice
        smootherMemory steps, whatever the silence (see forgetUnread()). */
    void payUnread() noexcept
    {
        if (unreadSteps > 0)
            takeUnread();
    }

    void takeUnread() noexcept;

    /** The smoother remembers only its last steps: beyond smootherMemory of them, what it
        held before weighs less than forgottenWeight. So all but that many of the counted
        ticks move only the phase, exactly where they would take it, a run of equal
        roundings at a time, and the smoother will start from the level the table reads
        there. */
    void forgetUnread() noexcept;
    static int stepsToForget (double pole) noexcept;

    /** What a smoother's state may still weigh after the steps it forgets: far below
        what a float phase, depth or delay can show. */
    static constexpr double forgottenWeight = 1.0e-12;

    float* table (int type) noexcept                { return tables + (type == constant ? 5 : type) * (tableSize + 1); }

    /** The 100 Hz one-pole, written once so that every path rounds alike. */
    struct Smoother
    {
        double pole, gain;

        forcedinline double next (double& state, float raw) const noexcept
        {
            state = pole * state + gain * (double) raw;
            return state;
        }
    };

    static forcedinline float output (double state, float depth) noexcept
    {
        return ((float) state + 1.0f) * 0.5f * depth;
    }

    /** One tick after the restart's countdown: wraps, reads the table, smooths. */
    forcedinline float step (int type, float& p, double& state, const Smoother& smoother, float last, float depth) noexcept
    {
        smooth (type, p, state, smoother, last);
        return output (state, depth);
    }

    /** step() without the output: what moves. */
    forcedinline void smooth (int type, float& p, double& state, const Smoother& smoother, float last) noexcept
    {
        if (p >= (float) tableSize)
        {
            p -= (float) tableSize;

            if (type == random)
                buildTable (random);
        }

        const int i = (int) p;
        const float f = p - (float) i;
        p += increment;

        float raw = last;

        if (type == sine)
        {
            const float* sineTable = table (sine);
            raw = (1.0f - f) * sineTable[i] + f * sineTable[i + 1];
        }
        else if (type == random)
        {
            raw = table (random)[i];
        }

        smoother.next (state, raw);
    }

    double smoothGain, smoothPole;
    double smoothState = 0.0;

    // Sine ticks advance() has counted but not yet taken, and the steps after which the
    // smoother has forgotten its state (to forgottenWeight), both for the present rate.
    juce::int64 unreadSteps = 0;
    int smootherMemory = 1;
    bool smootherForgotten = false;
    float phase = 0.0f;
    float value = 0.0f;
    int startPhase = 0;
    int restartCountdown = 0;
    float rate = 1.0f;
    double sampleRate = 44100.0;
    float increment = 0.0f;
    LinearRamp depthRamp;
    float tables[6 * (tableSize + 1)] {};
    juce::Random generator;
};

} // namespace ostrel
