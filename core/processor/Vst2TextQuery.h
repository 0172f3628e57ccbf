#pragma once

#include <cstdint>

namespace ostrel
{

/** The VST2 entry's question to the processor, asked through the format's
    vendor-specific call before a host's text goes to a parameter: can parameter
    `value` read the text at `ptr`? JUCE's VST2 wrapper sets whatever a parameter
    makes of a text and reports success either way; the format lets a plug-in
    report a text it can't read, and this is how the entry learns which. The
    answers are distinct from 0, which is what JUCE gives for a processor that
    doesn't know the question. */
namespace vst2TextQuery
{
    constexpr std::int32_t opcode = 0x51547874;  // 'QTxt'
    constexpr std::intptr_t readable = 1;
    constexpr std::intptr_t unreadable = 2;
}

} // namespace ostrel
