#pragma once

namespace ostrel
{

/** A processor some of whose parameters read differently once another parameter
    changes (a time shown as a division while its line's sync is on).

    A format layer whose host caches the texts asks it which changes call for the
    host to fetch them all again; a processor without it has none.
*/
class LinkedParameterTexts
{
public:
    virtual ~LinkedParameterTexts() = default;

    /** True when a change of this parameter (its index in the processor's list)
        changes the texts of others. Any thread, the audio thread included:
        allocates nothing, takes no lock. */
    virtual bool changesOtherParameterTexts (int parameterIndex) const noexcept = 0;
};

} // namespace ostrel
