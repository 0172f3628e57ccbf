/*
 * Pairs an enum of positions with a constexpr table of rows, so that a parameter's Index is also
 * its row number and its place in the processor's pointer array.
 * QuendalProcessor::createParameters() walks the rows once, picks a parameter class by each row's
 * type and registers the results in table order. Enum and table are matched by position alone, so
 * a change to one needs the same change at the same place in the other.
 */
#pragma once

#include <array>

/** The product's 33 host parameters, in host order: the one table that the
    processor builds its parameters from and that everything else indexes.
*/
namespace QuendalParameters
{
    // numParameters stands last and so counts the entries before it. An entry inserted in the
    // middle moves each later parameter to a new host position.
    enum Index
    {
        echoATime, echoAFeedback, echoAVolume, echoASync, echoAEnable,
        echoBTime, echoBFeedback, echoBVolume, echoBSync, echoBEnable,
        model, coilMode, highPass, drive, direct, send,
        echoAModulationAmount, echoAModulationSpeed, echoBModulationAmount, echoBModulationSpeed,
        echoACombFilter, echoBCombFilter,
        echoANoise, echoANoiseEnv, echoBNoise, echoBNoiseEnv,
        echoAPhase, echoBPhase,
        input, output, mix, softClip, dspBypass,
        numParameters
    };

    // Selects the class that is built: echoTime and continuous both give an OstrelParameterFloat,
    // which is why floatParameter() serves either. An echoTime row brings its own text conversion,
    // because its text depends on the line's sync switch.
    enum class Type { echoTime, continuous, choice, toggle };

    struct Row
    {
        // Doubles as the parameter's ID, so renaming a row changes its identity for hosts.
        // onParameterChanged() also compares against the two Enable names.
        const char* name;
        Type type;
        float defaultValue;   // normalised; 0 or 1 for a switch
        int displayKind;      // continuous parameters only
        // Handed on for echo times and continuous parameters; choices and switches ignore it.
        float rangeStart, rangeEnd;
        const char* texts;    // '|'-separated: choices, or a switch's off|on texts
    };

    constexpr int percent = 0, gainDecibelsInf = 2, frequency = 4;
    constexpr const char* offOn = "off|on";

    // A row left out still compiles, since std::array fills the end with zeroed rows whose name is
    // null. The echo times' defaults sit on the logarithmic scale: 0.40125 is 1000^0.40125, about
    // 16 ms, and 0.3820781 about 14 ms.
    constexpr std::array<Row, numParameters> table {{
        { "Echo A Time",              Type::echoTime,   0.40125f,   0, 0.0f, 1.0f, nullptr },
        { "Echo A Feedback",          Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo A Volume",            Type::continuous, 1.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo A Sync",              Type::toggle,     0.0f,       0, 0.0f, 1.0f, offOn },
        { "Echo A Enable",            Type::toggle,     1.0f,       0, 0.0f, 1.0f, offOn },
        { "Echo B Time",              Type::echoTime,   0.3820781f, 0, 0.0f, 1.0f, nullptr },
        { "Echo B Feedback",          Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo B Volume",            Type::continuous, 1.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo B Sync",              Type::toggle,     0.0f,       0, 0.0f, 1.0f, offOn },
        { "Echo B Enable",            Type::toggle,     1.0f,       0, 0.0f, 1.0f, offOn },
        { "Model",                    Type::choice,     0.0f,       0, 0.0f, 1.0f, "QUENDAL|GARDEN HOSE|CORRUGATED|NA|NA|NA|NA|NA|NA|NA" },
        { "Coil Mode",                Type::choice,     0.0f,       0, 0.0f, 1.0f, "SERIAL|PARALLEL|PING PONG|MONO SUM|MID/SIDE|NA|NA|NA|NA|NA" },
        { "HighPass",                 Type::continuous, 0.0f,       frequency, 12.0f, 12000.0f, nullptr },
        { "Drive",                    Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Direct",                   Type::toggle,     0.0f,       0, 0.0f, 1.0f, offOn },
        { "Send",                     Type::toggle,     1.0f,       0, 0.0f, 1.0f, offOn },
        { "Echo A Modulation Amount", Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo A Modulation Speed",  Type::continuous, 0.0f,       frequency, 0.1f, 10.0f, nullptr },
        { "Echo B Modulation Amount", Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo B Modulation Speed",  Type::continuous, 0.0f,       frequency, 0.1f, 10.0f, nullptr },
        { "Echo A Comb Filter",       Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo B Comb Filter",       Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo A Noise",             Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo A Noise Env",         Type::toggle,     0.0f,       0, 0.0f, 1.0f, offOn },
        { "Echo B Noise",             Type::continuous, 0.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Echo B Noise Env",         Type::toggle,     0.0f,       0, 0.0f, 1.0f, offOn },
        { "Echo A Phase",             Type::toggle,     1.0f,       0, 0.0f, 1.0f, "NORMAL|INVERTED" },
        { "Echo B Phase",             Type::toggle,     1.0f,       0, 0.0f, 1.0f, "NORMAL|INVERTED" },
        { "Input",                    Type::continuous, 0.5f,       gainDecibelsInf, 0.0f, 4.0f, nullptr },
        { "Output",                   Type::continuous, 0.5f,       gainDecibelsInf, 0.0f, 4.0f, nullptr },
        { "Mix",                      Type::continuous, 1.0f,       percent, 0.0f, 1.0f, nullptr },
        { "Soft Clip",                Type::toggle,     1.0f,       0, 0.0f, 1.0f, offOn },
        { "DSPBypass",                Type::toggle,     1.0f,       0, 0.0f, 1.0f, offOn },
    }};
}
