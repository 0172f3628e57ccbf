// The dialogs JUCE draws itself with our look-and-feel (the save dialog where no
// native one exists, the message and question boxes): every text on them must be
// readable, at least 4.5:1 against what it is drawn on.

#include "support/UiTestFixture.h"
#include "support/DialogsAsShown.h"
#include "ui/look/OstrelLookAndFeel.h"
#include "ui/window/QuendalPresetActions.h"

#include <map>

using testing_support::UiTest;

namespace
{
    constexpr double leastContrast = 4.5;
    constexpr float shotScale = 2.0f;   // glyph stems wide enough to reach their full colour

    double luminance (juce::Colour c)
    {
        const auto linear = [] (float v) { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    struct Reading
    {
        juce::Colour background, ink;
        double ratio = 1.0;
    };

    /** In an area of a snapshot: the background is its commonest colour, the ink the
        pixel that stands out most from it. */
    Reading read (const juce::Image& shot, juce::Rectangle<int> area)
    {
        area = (area.toFloat() * shotScale).toNearestInt().getIntersection (shot.getBounds());
        std::map<juce::uint32, int> counts;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[shot.getPixelAt (x, y).getARGB()];

        Reading r;
        int most = 0;

        for (const auto& [argb, n] : counts)
            if (n > most)
                std::tie (most, r.background) = std::make_tuple (n, juce::Colour (argb));

        for (const auto& [argb, n] : counts)
        {
            const auto ratio = contrast (juce::Colour (argb), r.background);

            if (ratio > r.ratio)
                std::tie (r.ratio, r.ink) = std::make_tuple (ratio, juce::Colour (argb));
        }

        return r;
    }

    struct TextArea
    {
        juce::String what;
        juce::Rectangle<int> area;   // in the snapshot's component
    };

    /** Every label, text editor, text button and combo box showing a text, inside root. */
    void collectTexts (juce::Component& root, juce::Component& c, std::vector<TextArea>& found)
    {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;

            const auto area = root.getLocalArea (child->getParentComponent(), child->getBounds());

            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText().isNotEmpty())
                found.push_back ({ "label \"" + l->getText() + "\"", area });
            else if (auto* t = dynamic_cast<juce::TextEditor*> (child); t != nullptr && t->getText().isNotEmpty())
                found.push_back ({ "text box \"" + t->getText() + "\"", area });
            else if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText().isNotEmpty())
                found.push_back ({ "button \"" + b->getButtonText() + "\"", area });

            collectTexts (root, *child, found);
        }
    }

    class DialogTexts : public UiTest
    {
    protected:
        DialogTexts()  { lnf.makeDefaultForFonts(); }

        void expectReadable (const juce::Image& shot, const std::vector<TextArea>& texts, const juce::String& where)
        {
            ASSERT_FALSE (texts.empty()) << where;

            for (const auto& t : texts)
            {
                const auto r = read (shot, t.area);
                EXPECT_GE (r.ratio, leastContrast)
                    << where << ": " << t.what << " at " << t.area.toString() << ", ink " << r.ink.toDisplayString (true)
                    << " on " << r.background.toDisplayString (true);
            }
        }

        ostrel::OstrelLookAndFeel lnf;   // the default look-and-feel, as while an editor is open
    };
}

TEST_F (DialogTexts, TheSaveDialogsTextsAreReadable)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("QuendalDialogTexts-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    const juce::StringArray names { "Long Tails.kvp", "Tape Slap.kvp" };

    for (const auto& name : names)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("<preset/>"));

    {
        testing_support::SaveDialogAsShown dialog (folder.getChildFile ("New Preset.kvp"),
                                                   QuendalPresetActions::saveDialogTitle,
                                                   QuendalPresetActions::presetPattern);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog.isListed (names.size()); }, 10000));
        ASSERT_TRUE (deliverPostedMessages());   // the list takes the listing in
        const auto shot = render (dialog, shotScale);

        std::vector<TextArea> texts;
        collectTexts (dialog, dialog, texts);

        // The title above the browser.
        const auto browserArea = dialog.getLocalArea (&dialog.browser, dialog.browser.getLocalBounds());
        texts.push_back ({ "title", { 0, 0, dialog.getWidth(), browserArea.getY() } });

        // Each file's row: its name, and its size and date to the right.
        auto& list = *dynamic_cast<juce::ListBox*> (dialog.browser.getDisplayComponent());

        for (int row = 0; row < names.size(); ++row)
        {
            const auto rowArea = dialog.getLocalArea (&list, list.getRowPosition (row, true));
            const int detailsX = juce::roundToInt ((float) rowArea.getWidth() * 0.7f);
            ASSERT_GT (rowArea.getWidth(), 450) << "wide enough to show sizes and dates";
            texts.push_back ({ "row " + juce::String (row) + " name", rowArea.withTrimmedLeft (32).withWidth (detailsX - 32) });
            texts.push_back ({ "row " + juce::String (row) + " size and date", rowArea.withTrimmedLeft (detailsX) });
        }

        expectReadable (shot, texts, "save dialog");
    }

    folder.deleteRecursively();
}

TEST_F (DialogTexts, TheMessageAndQuestionBoxesTextsAreReadable)
{
   #if JUCE_WINDOWS
    // There the look-and-feel hands every message box to the system's own dialog;
    // JUCE's drawn box measured here is what Linux shows.
    GTEST_SKIP() << "message boxes are the system's native dialogs on Windows";
   #endif

    using Icon = juce::MessageBoxIconType;

    struct Row { Icon icon; const char* title; const char* message; juce::StringArray buttons; };
    const Row rows[] = {
        { Icon::NoIcon, QuendalPresetActions::saveErrorTitle, "The folder can't be written to.", { "OK" } },
        { Icon::QuestionIcon, QuendalPresetActions::deleteTitle, "Are you sure you want to delete Tape Slap?", { "OK", "Cancel" } },
        { Icon::WarningIcon, "File already exists",
          "There's already a file called: Tape Slap.kvp\n\nAre you sure you want to overwrite it?", { "Overwrite", "Cancel" } },
    };

    for (const auto& row : rows)
    {
        auto box = testing_support::makeAlertAsShown (lnf, row.icon, row.title, row.message, row.buttons);
        const auto shot = render (*box, shotScale);

        std::vector<TextArea> texts;
        collectTexts (*box, *box, texts);

        // Title and message, right of the icon and above the buttons.
        int buttonsTop = box->getHeight();
        for (auto* child : box->getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                buttonsTop = juce::jmin (buttonsTop, child->getY());

        const int textLeft = row.icon == Icon::NoIcon ? 0 : 80;
        texts.push_back ({ "title and message", { textLeft, 20, box->getWidth() - textLeft, buttonsTop - 20 } });

        expectReadable (shot, texts, row.title);
    }
}
