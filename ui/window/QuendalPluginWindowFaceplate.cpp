/*
 * Builds the faceplate out of the QuendalFaceplate tables. The meter comes first, then buildOrder
 * is walked row by row, and each row's kind and index pick the table entry to build. Knobs,
 * buttons and boxes also go into the window's lists, and later passes over those lists add
 * listeners, lock badges and mouse settings. The lists are appended to here and cleared in
 * buildTopBar, which therefore has to run before buildFaceplate. Widgets live in window members
 * and are reused by a rebuild, while the caption labels are deleted and made anew.
 */
#include "QuendalPluginWindow.h"
#include "FaceplateLayout.h"

#include "../../engine/QuendalProcessor.h"
#include "../components/ImageComponentClick.h"
#include "../components/OstrelLabel.h"
#include "../look/OstrelLookAndFeel.h"
#include "../look/SharedData.h"
#include "../widgets/OstrelBox.h"
#include "../widgets/OstrelButton.h"
#include "../widgets/OstrelKnob.h"

namespace
{
    using namespace QuendalFaceplate;
    using Picture = ostrel::artwork::Picture;

    /** Switch pictures are drawn at half their pixel size. */
    constexpr int switchDivisor = 2;
    constexpr int knobPopupPlacement = 2;
    constexpr float knobBubbleAlpha = 0.95f;
    constexpr float knobBubbleOffsetY = -7.0f;
    // Parameter values are normalised to 0..1, so a switch counts as on from the middle upwards:
    // 0.5 is on, 0.49 is off.
    constexpr float switchOnThreshold = 0.5f;

    Picture stripPicture (Strip s)
    {
        // With no default label, a compiler can warn when a new Strip value has no case. The
        // return below the switch is reached only by a value outside the four.
        switch (s)
        {
            case Strip::large:  return Picture::largeKnobStrip;
            case Strip::medium: return Picture::mediumKnobStrip;
            case Strip::small:  return Picture::smallKnobStrip;
            case Strip::meter:  return Picture::meterStrip;
        }

        return Picture::largeKnobStrip;
    }

    /** The normal picture and the on picture of a switch. */
    std::pair<Picture, Picture> switchPictures (SwitchKind k)
    {
        // The B picture is the normal state and the A picture the on state. The pair keeps the
        // order in which attachParameter takes them, so swapping the two would show a switch the
        // wrong way round.
        switch (k)
        {
            case SwitchKind::large:         return { Picture::switchImageB, Picture::switchImageA };
            case SwitchKind::sync:          return { Picture::smallSwitchImageB, Picture::smallSwitchImageA };
            case SwitchKind::noiseEnvelope: return { Picture::small2SwitchImageB, Picture::small2SwitchImageA };
        }

        return { Picture::switchImageB, Picture::switchImageA };
    }

    juce::Rectangle<int> rectangleOf (const Bounds& b)  { return { b.x, b.y, b.w, b.h }; }

    // Creates the widget on the first build and hands back the same object on later ones, so
    // pointers to it stay valid across a rebuild. T needs a default constructor.
    template <typename T>
    T& ensure (std::unique_ptr<T>& member)
    {
        if (member == nullptr)
            member = std::make_unique<T>();

        return *member;
    }

    /** Adds a control to the window: shown at once, or hidden and listed with what only
        the lower panel's controls view shows. */
    void addControl (QuendalPluginWindow& w, juce::Component& control, Shown shown)
    {
        if (shown == Shown::lowerPanel)
        {
            // addChildComponent leaves the visible flag alone, and a JUCE component starts out
            // invisible, so the control stays hidden until the lower panel's view is chosen.
            w.addChildComponent (control);
            w.panelList.add (&control);
        }
        else
        {
            w.addAndMakeVisible (control);
        }
    }

    // Returns the window's own array, not a copy: a label added through the result belongs to the
    // window and is deleted when that array is cleared.
    juce::OwnedArray<OstrelLabel>& listFor (QuendalPluginWindow& w, CaptionList list)
    {
        switch (list)
        {
            case CaptionList::on:       return w.onLabels;
            case CaptionList::main:     return w.mainCaptions;
            case CaptionList::lower:    return w.panelCaptions;
            case CaptionList::assembly: return w.assemblyCaptions;
        }

        return w.mainCaptions;
    }

    /** The window's "ON" label slot of each "ON" caption, in caption order. */
    constexpr std::array<QuendalPluginWindow::OnLabelSlot, 5> onLabelSlots {{
        QuendalPluginWindow::OnLabelSlot::echoAEnable, QuendalPluginWindow::OnLabelSlot::echoBEnable,
        QuendalPluginWindow::OnLabelSlot::direct, QuendalPluginWindow::OnLabelSlot::send,
        QuendalPluginWindow::OnLabelSlot::softClip }};
}

//==============================================================================
void QuendalPluginWindow::buildFaceplate()
{
    // One published set: the pictures of a rebuild all come from the same pass.
    const auto pictures = processor->sharedData->getPictures();
    // Captures the picture set by reference, so this helper must not be stored in a callback that
    // outlives the build.
    const auto picture = [&pictures] (Picture p) { return pictures[(size_t) p]; };
    const auto isOn = [this] (QuendalParameters::Index i) { return processor->parameter (i)->getValue() >= switchOnThreshold; };

    // 1. The output meter: driven by the window, out of the knob list.
    {
        // The table has to be named with its namespace, because inside this class plain "knobs"
        // finds the window's member array. The table row and the window slot are separate indexes:
        // m.member leads from one to the other.
        const auto& m = QuendalFaceplate::knobs[(size_t) meterKnob];
        auto& meter = ensure (this->knobs[(size_t) m.member]);
        addAndMakeVisible (meter);
        meter.setTextBoxMode (ostrel::OstrelKnob::TextBoxMode::displayOnly, this);
        // The meter has no parameter, hence the null pointer. It still gets its strip, its frame
        // count and its position this way.
        meter.attachParameter (nullptr, picture (stripPicture (m.strip)), stripSize (m.strip).frames, m.bounds.x, m.bounds.y);
        // No notification, because setting the starting value is not a change that listeners
        // should act on.
        meter.setValue (0.0, juce::dontSendNotification);
        meter.updateValueText();
        // Clicks pass through to whatever lies beneath. As the meter is also missing from
        // knobList, neither the listener pass below nor randomize() touches it.
        meter.setInterceptsMouseClicks (false, false);
        meter.placeLockBadge();
    }

    // 2. The controls, panels and pictures, row by row.
    for (const auto& row : buildOrder)
    {
        // row.index counts within the table of the row's own kind, so knob 0 and box 0 are
        // different rows. The sequence of rows also sets the stacking, as a component added later
        // lies above those added before it.
        switch (row.kind)
        {
            case Kind::knob:
            {
                const auto& k = QuendalFaceplate::knobs[(size_t) row.index];
                // As with the meter, row.index finds the table entry and k.member the window's
                // slot.
                auto& knob = ensure (this->knobs[(size_t) k.member]);
                auto* parameter = processor->parameter (k.parameter);
                knobList.add (&knob);
                addControl (*this, knob, k.shown);

                knob.attachParameter (parameter, picture (stripPicture (k.strip)), stripSize (k.strip).frames,
                                      k.bounds.x, k.bounds.y);

                // attachParameter has just given the knob the parameter's own interval.
                if (k.parameter == QuendalParameters::echoATime || k.parameter == QuendalParameters::echoBTime)
                {
                    const int line = k.parameter == QuendalParameters::echoATime ? 0 : 1;
                    const bool synced = isOn (line == 0 ? QuendalParameters::echoASync : QuendalParameters::echoBSync);
                    rememberedSync[(size_t) line] = synced ? 1 : 0;
                    // The range stays 0 to 1 in both modes and only the interval depends on sync.
                    // The parameter is dereferenced here, so it must exist for both echo times.
                    knob.setKnobRange (0.0, 1.0, echoTimeInterval (synced, *parameter));
                }
                break;
            }

            case Kind::switchButton:
            {
                const auto& s = QuendalFaceplate::switches[(size_t) row.index];
                // Unlike knobs, switches and boxes use row.index for the table and the window's
                // array alike, so the two must keep the same order.
                auto& button = ensure (this->switches[(size_t) row.index]);
                // Lands behind the bypass switch, which buildTopBar has already put into this
                // list.
                buttonList.add (&button);
                addControl (*this, button, s.shown);

                const auto [normal, on] = switchPictures (s.kind);
                button.attachParameter (processor->parameter (s.parameter), picture (normal), picture (on),
                                        s.bounds.x, s.bounds.y);
                break;
            }

            case Kind::box:
            {
                const auto& b = QuendalFaceplate::boxes[(size_t) row.index];
                auto& box = ensure (this->boxes[(size_t) row.index]);
                boxList.add (&box);
                addAndMakeVisible (box);
                // The box outlives a rebuild, so its old items are removed before the loop adds
                // items with the same ids again.
                box.clearItems();

                const auto* choice = processor->choiceParameter (b.parameter);

                // The layout table's itemCount sets how many items there are, not the length of
                // the parameter's choice list, so the two have to be kept in step.
                for (int item = 0; item < b.itemCount; ++item)
                {
                    const auto text = choice != nullptr ? choice->getChoices()[item] : juce::String();

                    // Item ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
                    // The model pictures must be consecutive in the Picture enum: item 2 gets id 3
                    // and the picture two after model0.
                    if (b.itemPictures)
                        box.addItemWithImage (text, item + 1, picture ((Picture) ((int) Picture::model0 + item)));
                    else
                        box.addItem (text, item + 1);
                }

                box.attachParameter (processor->parameter (b.parameter), b.bounds.x, b.bounds.y, b.bounds.w, b.bounds.h);
                box.addListeners (this, this);

                if (b.arrows)
                    box.setArrows();

                // The box does not take ownership: the look and feel belongs to the processor and
                // has to outlive its use here.
                box.setLookAndFeel (processor->lookAndFeel.get());
                break;
            }

            case Kind::panel:
            {
                auto& panel = panels[(size_t) row.index];
                addAndMakeVisible (panel);
                panel.setBounds (rectangleOf (QuendalFaceplate::panels[(size_t) row.index].bounds));
                panel.setColours (juce::Colour (panelFillColour), juce::Colour (panelOutlineColour),
                                  juce::Colour (panelEdgeColour).withAlpha (panelEdgeAlpha));
                panel.setStripHeight (panelStripHeight);
                panel.setCornerSize (panelCornerSize);
                break;
            }

            case Kind::diagram:
            {
                addAndMakeVisible (routingDiagram);
                routingDiagram.setBounds (rectangleOf (QuendalFaceplate::routingDiagram));
                updateRoutingDiagram();
                routingDiagram.setMouseCursor (juce::MouseCursor::PointingHandCursor);
                // Harmless on a rebuild, as a JUCE change broadcaster holds a listener once
                // however often it is added.
                routingDiagram.addChangeListener (this);
                routingDiagram.boxA.parameter = processor->parameter (QuendalParameters::echoAEnable);
                routingDiagram.boxB.parameter = processor->parameter (QuendalParameters::echoBEnable);
                routingDiagram.boxA.setMouseCursor (juce::MouseCursor::PointingHandCursor);
                routingDiagram.boxB.setMouseCursor (juce::MouseCursor::PointingHandCursor);
                break;
            }

            case Kind::picture:
            {
                // Both pictures fill the same rectangle, so they take turns: the first starts
                // visible, the second hidden. The setPanel call at the end of the build then
                // settles which view is shown.
                auto& view = ensure (panelPictures[(size_t) row.index]);

                if (row.index == 0)
                    addAndMakeVisible (view);
                else
                    addChildComponent (view);

                view.setImage (picture (row.index == 0 ? Picture::panelImageA : Picture::panelImageB));
                view.setBounds (rectangleOf (lowerPanelPicture));
                const int shows = row.index == 0 ? firstPictureClickPanel : secondPictureClickPanel;
                // The target panel is captured by value because it is local to this row. Capturing
                // the window is sound since the window owns the picture and its handler.
                view.onClick = [this, shows] { setPanel (shows); };
                break;
            }
        }
    }

    // 3. Knobs: value bubbles in the window, the window listening.
    for (auto* knob : knobList)
    {
        // Runs once all knobs are attached. The meter keeps its display-only mode because it is
        // not in this list.
        knob->setTextBoxMode (ostrel::OstrelKnob::TextBoxMode::valueBubble, this);
        knob->addListener (this);
        knob->addActionListener (this);
        knob->popupPlacement = knobPopupPlacement;
        knob->bubbleAlpha = knobBubbleAlpha;
        knob->placeLockBadge();
        knob->bubbleOffsetX = 0.0f;
        knob->bubbleOffsetY = knobBubbleOffsetY;
    }

    // 4. Buttons, the bypass switch first: listeners are added once only.
    for (auto* button : buttonList)
    {
        button->addListeners (this, this);
        // The bypass switch passes through here too. The top bar placed its badge with a divisor
        // of 2 as well, so the badge stays where it was.
        button->placeLockBadge (switchDivisor);

        // Matches a button that is locked for good, such as the bypass switch: its padlock would
        // offer a choice the user does not have. The badge is hidden after it is placed, in the
        // same order as in buildTopBar.
        if (! button->lockable && button->locked)
            button->lockBadge.setVisible (false);
    }

    // 5.
    for (auto* knob : knobList)
        knob->swapMouseButtons = processor->leftHandedMouse;

    // Widgets keep their own copy of this flag, so onToggleSwapMouseButtons has to write it to
    // both lists again when the setting changes.
    for (auto* button : buttonList)
        button->swapMouseButtons = processor->leftHandedMouse;

    // 6. The padlocks follow a second later.
    startTimer (lockMarkTimer, lockMarkDelayMs);

    // 7. Captions, with the graphics that sit between them.
    onLabels.clear();
    // Clearing deletes the labels, which also takes them out of the window. onLabelTargets holds
    // plain pointers to the "ON" labels, so nothing may use it until the loop below has filled it
    // again.
    mainCaptions.clear();
    panelCaptions.clear();
    assemblyCaptions.clear();

    // Makes the label and gives it to its list, but does not add it to the window yet: step 8 does
    // that together with the styling.
    const auto addCaption = [this] (const Caption& c)
    {
        auto* label = listFor (*this, c.list).add (new OstrelLabel());
        label->setText (c.text, juce::dontSendNotification);
        label->setBounds (rectangleOf (c.bounds));
        return label;
    };

    // Counts the "ON" captions alone, not all captions: the third "ON" caption finds 2 here and so
    // takes the direct slot, wherever it stands in the table.
    int onIndex = 0;

    for (int i = 0; i < (int) captions.size(); ++i)
    {
        // The labels join the window only in step 8, so the drawing ends up beneath them whatever
        // its turn in this loop.
        if (i == assemblyDrawingBeforeCaption)
        {
            addAndMakeVisible (assemblyDrawing);
            assemblyDrawing.setBounds (rectangleOf (QuendalFaceplate::assemblyDrawing));
            assemblyDrawing.setInterceptsMouseClicks (false, false);
        }

        auto* label = addCaption (captions[(size_t) i]);

        // The bound keeps a sixth "ON" caption from reading past the five slots; it would be shown
        // without a target.
        if (captions[(size_t) i].list == CaptionList::on && onIndex < (int) onLabelSlots.size())
        {
            auto& target = onLabelTargets[(size_t) onLabelSlots[(size_t) onIndex++]];
            target.label = label;
            // Neither 0 nor 1, so a new label starts without a remembered state.
            target.lastState = -1;
        }

        // There is no break after a match, so several symbols may follow the same caption.
        for (size_t s = 0; s < phaseSymbolAfterCaption.size(); ++s)
        {
            if (phaseSymbolAfterCaption[s] == i)
            {
                addChildComponent (phaseSymbols[s]);
                panelList.add (&phaseSymbols[s]);
                phaseSymbols[s].setBounds (rectangleOf (QuendalFaceplate::phaseSymbols[s]));
                phaseSymbolStates[s] = -1;
            }
        }
    }

    addCaption (assemblyCaption);

    // 8. Caption styles, list by list; the list order is also their stacking order.
    for (auto list : { CaptionList::on, CaptionList::main, CaptionList::lower, CaptionList::assembly })
    {
        const auto style = captionStyle (list);

        for (auto* label : listFor (*this, list))
        {
            if (style.visibleAtFirst)
                addAndMakeVisible (label);
            else
                addChildComponent (label);

            // The alignment hangs on the caption's wording: an assembly caption that no longer
            // starts with "MODEL", in capitals, is centred like the rest.
            const bool leftAligned = list == CaptionList::assembly && label->getText().startsWith ("MODEL");
            label->setJustificationType (leftAligned ? juce::Justification::centredLeft : juce::Justification::centred);

            juce::Font font (style.fontHeight, style.bold ? juce::Font::bold : juce::Font::plain);
            font.setHorizontalScale (style.horizontalScale);
            label->setFont (font);
            label->setColour (juce::Label::textColourId, juce::Colour (captionColour));
            label->setInterceptsMouseClicks (style.receivesClicks, style.receivesClicks);
        }
    }

    // 9. The veils over a switched-off line's half of the lower panel.
    for (size_t i = 0; i < disabledOverlays.size(); ++i)
    {
        auto& overlay = disabledOverlays[i];
        addChildComponent (overlay);
        panelList.add (&overlay);
        overlay.setBounds (rectangleOf (QuendalFaceplate::disabledOverlays[i]));
        // Overlay 0 covers echo A and overlay 1 echo B. With echoAEnable at 0.0, below the
        // threshold, overlay 0 is told that its section is off.
        overlay.setSectionOn (isOn (i == 0 ? QuendalParameters::echoAEnable : QuendalParameters::echoBEnable));
    }

    // 10., 11.
    updateEnableColours (true);
    // Comes last because by now panelList holds the lower panel's controls, phase symbols and
    // overlays. Any non-zero stored panel becomes 1.
    setPanel (processor->panel ? 1 : 0);
}
