/*
 * Creates the editor and the look-and-feel, gives access to the shared image store and passes
 * artwork settings on to it.
 */
#include "../../engine/QuendalEditorFactory.h"
#include "../../engine/QuendalProcessor.h"
#include "../look/OstrelLookAndFeel.h"
#include "../look/SharedData.h"
#include "QuendalEditor.h"

namespace QuendalEditorFactory
{

void LookAndFeelDeleter::operator() (ostrel::OstrelLookAndFeel* lookAndFeel) const noexcept
{
    delete lookAndFeel;
}

LookAndFeelPointer makeLookAndFeel()
{
    return LookAndFeelPointer (new ostrel::OstrelLookAndFeel());
}

std::shared_ptr<SharedData> imageStore()
{
    return getSharedData();
}

void takeArtworkSettings (SharedData& store, float brightness, float contrast)
{
    // Two zeros leave the store untouched; one non-zero value is enough to pass the pair on, with
    // an empty callback.
    if (brightness != 0.0f || contrast != 0.0f)
        store.setImageAdjustments (brightness, contrast, {});
}

juce::AudioProcessorEditor* createEditor (QuendalProcessor& processor)
{
    processor.lookAndFeel->makeDefaultForFonts();
    return new QuendalEditor (processor);
}

} // namespace QuendalEditorFactory
