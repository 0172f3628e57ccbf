/*
 * Drives JUCE components without a real mouse and reads popup menus that JUCE keeps private. Mouse
 * helpers take a point in a root component, find the component under it and call its handler
 * directly, so listeners added with addMouseListener hear nothing. A press is remembered in
 * `pressed`, `pressPosition` and `pressTime`, which the later drag steps and release use. Menus
 * are found through the modal stack, read by painting their items into a scratch image, and
 * steered with key presses. Closing a menu and running its callback need the message loop, so
 * those helpers pump it before they return.
 */
#include "UiTestFixture.h"
#include "HeadlessScreen.h"

namespace testing_support
{

const juce::ModifierKeys UiTest::leftButton   { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys UiTest::rightButton  { juce::ModifierKeys::rightButtonModifier };
const juce::ModifierKeys UiTest::middleButton { juce::ModifierKeys::middleButtonModifier };

namespace
{
    /** Paints one menu item to learn what it shows: JUCE keeps its menu items to
        itself, but each one hands its item to the look-and-feel when it paints. */
    struct ItemReader final : juce::LookAndFeel_V4
    {
        // Draws nothing: the call itself hands over the item, and its fields are copied while the
        // reference is valid.
        void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>&, bool isHighlighted,
                                           const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override
        {
            info.text = item.text;
            info.itemId = item.itemID;
            info.isSeparator = item.isSeparator;
            info.isEnabled = item.isEnabled;
            info.isTicked = item.isTicked;
            info.hasSubMenu = item.subMenu != nullptr;
            info.isHighlighted = isHighlighted;
            seen = true;
        }

        // A header counts as disabled, so chooseMenuItem refuses to choose it by its name.
        void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>&,
                                                    const juce::String& name, const juce::PopupMenu::Options&) override
        {
            info.text = name;
            info.isSectionHeader = true;
            info.isEnabled = false;
            seen = true;
        }

        MenuItemInfo info;
        bool seen = false;
    };

    // Swaps the item's look-and-feel for one synchronous paint, so the details are those of this
    // moment. The highlight has to be read again after each key press.
    MenuItemInfo readItem (juce::Component& item)
    {
        ItemReader reader;
        item.setLookAndFeel (&reader);
        // An image needs at least one pixel each way: an item of 0 by 20 gets a scratch image of 1
        // by 20.
        juce::Image scratch (juce::Image::ARGB, juce::jmax (1, item.getWidth()), juce::jmax (1, item.getHeight()), true);
        {
            juce::Graphics g (scratch);
            item.paintEntireComponent (g, true);
        }
        // The reader lives on this stack frame, so the item must let go of it before the return.
        // With null the item goes back to inheriting its parent's look-and-feel.
        item.setLookAndFeel (nullptr);
        // Bounds are relative to the item's parent. They tell items with equal texts apart when
        // the highlight is compared with the wanted one.
        reader.info.bounds = item.getBounds();
        return reader.info;
    }

    // Both positions must already be in the target's own coordinates. The target is given as event
    // component and as originator, and the event's time is the moment of the call.
    juce::MouseEvent makeEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                juce::Point<float> downPosition, juce::Time downTime, int clicks, bool dragged)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, juce::Time::getCurrentTime(),
                                 downPosition, downTime, clicks, dragged);
    }

    /** The component a real mouse would reach at this point inside root. The root of
        a test is seldom on screen, so unlike getComponentAt its own visibility does not
        count; its children are hit-tested as JUCE does it. */
    juce::Component& hitComponent (juce::Component& root, juce::Point<float> position)
    {
        const auto p = position.roundToInt();

        // Children are tried from the last to the first because JUCE draws the last one on top.
        // Where two overlap, the front one gets the event.
        if (root.getLocalBounds().contains (p) && root.hitTest (p.x, p.y))
            for (int i = root.getNumChildComponents(); --i >= 0;)
                if (auto* child = root.getChildComponent (i))
                    if (auto* hit = child->getComponentAt (child->getLocalPoint (&root, position)))
                        return *hit;

        // Also reached for a point outside root, so callers get a component in any case.
        return root;
    }
}

//==============================================================================
UiTest::UiTest()
{
    // Done in the constructor so that it comes before SetUp, the test body and the members of
    // derived fixtures.
    ensureScreen();
}

void UiTest::runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The condition is tested before the first dispatch, so one that already holds returns true with
// no message handled. At the timeout it is tested once more, which catches a change made by the
// last 5 ms slice.
bool UiTest::runMessageLoopUntil (std::function<bool()> condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        runMessageLoop (5);
    }
    return true;
}

bool UiTest::deliverPostedMessages (int timeoutMilliseconds)
{
    // The flag is shared because the posted lambda may run after a timeout, when this frame has
    // gone.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    // Messages run in the order they were posted, so once this marker has run, the earlier ones
    // have too. Messages those callbacks post in turn may still be waiting.
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    return runMessageLoopUntil ([delivered] { return delivered->load(); }, timeoutMilliseconds);
}

// The image is in scaled pixels: a 200 by 100 component at scale 2 gives 400 by 200, and its point
// (10, 5) is then read at pixel (20, 10).
juce::Image UiTest::render (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Colour UiTest::pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

bool UiTest::writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an old picture would stay in front of the
    // new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

//==============================================================================
void UiTest::mouseEnter (juce::Component& root, juce::Point<float> p)
{
    auto& target = hitComponent (root, p);
    auto local = target.getLocalPoint (&root, p);
    target.mouseEnter (makeEvent (target, local, {}, local, juce::Time::getCurrentTime(), 0, false));
}

void UiTest::mouseMove (juce::Component& root, juce::Point<float> p)
{
    auto& target = hitComponent (root, p);
    auto local = target.getLocalPoint (&root, p);
    target.mouseMove (makeEvent (target, local, {}, local, juce::Time::getCurrentTime(), 0, false));
}

void UiTest::mouseExit (juce::Component& root, juce::Point<float> p)
{
    // The exit goes to the component under this point, so pass a point inside the one being left,
    // not where the pointer goes next.
    auto& target = hitComponent (root, p);
    auto local = target.getLocalPoint (&root, p);
    target.mouseExit (makeEvent (target, local, {}, local, juce::Time::getCurrentTime(), 0, false));
}

void UiTest::mouseDown (juce::Component& root, juce::Point<float> p, juce::ModifierKeys mods)
{
    auto& target = hitComponent (root, p);
    // The press is stored before the handler runs, since the handler may delete the target. The
    // safe pointer then turns null, which click and drag rely on.
    pressed = &target;
    pressPosition = target.getLocalPoint (&root, p);
    pressTime = juce::Time::getCurrentTime();
    target.mouseDown (makeEvent (target, pressPosition, mods, pressPosition, pressTime, 1, false));
}

void UiTest::mouseUp (juce::Component& root, juce::Point<float> p, juce::ModifierKeys mods)
{
    // The release belongs to the component that was pressed, even when the pointer has left it.
    // With no press, or once that component is deleted, it goes to whatever lies under the point.
    auto* target = pressed != nullptr ? pressed.getComponent() : &hitComponent (root, p);
    auto local = target->getLocalPoint (&root, p);
    // Any movement counts: pressed at (10, 10) and released at (13, 14) is a distance of 5, so
    // dragged; released at (10, 10) it is not.
    const bool dragged = pressed != nullptr && local.getDistanceFrom (pressPosition) > 0.0f;
    const auto downPosition = pressed != nullptr ? pressPosition : local;
    const auto downTime = pressed != nullptr ? pressTime : juce::Time::getCurrentTime();
    // Cleared before the handler runs, so a handler that starts another press keeps its own state.
    // The values needed here are already copied.
    pressed = nullptr;
    // JUCE reports the buttons that were down on the way up.
    target->mouseUp (makeEvent (*target, local, mods, downPosition, downTime, 1, dragged));
}

void UiTest::click (juce::Component& root, juce::Point<float> p, juce::ModifierKeys mods)
{
    // The mouse-down handler may delete root, and mouseUp would then use a dead reference.
    juce::Component::SafePointer<juce::Component> safeRoot (&root);
    mouseDown (root, p, mods);
    if (safeRoot != nullptr)
        mouseUp (root, p, mods);
}

void UiTest::doubleClick (juce::Component& root, juce::Point<float> p, juce::ModifierKeys mods)
{
    juce::Component::SafePointer<juce::Component> safeRoot (&root);
    click (root, p, mods);
    if (safeRoot == nullptr)
        return;

    // Looked up again because the first click may have moved or replaced components. This second
    // press has a click count of 2 and leaves `pressed` alone.
    auto& target = hitComponent (root, p);
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    const auto local = target.getLocalPoint (&root, p);
    const auto now = juce::Time::getCurrentTime();
    target.mouseDown (makeEvent (target, local, mods, local, now, 2, false));
    if (safeTarget != nullptr)
        target.mouseDoubleClick (makeEvent (target, local, mods, local, now, 2, false));
    if (safeTarget != nullptr)
        target.mouseUp (makeEvent (target, local, mods, local, now, 2, false));
}

void UiTest::drag (juce::Component& root, juce::Point<float> from, juce::Point<float> to, int steps,
                   juce::ModifierKeys mods)
{
    mouseDown (root, from, mods);
    // With zero steps or fewer, the loop would send no mouseDrag at all.
    steps = juce::jmax (1, steps);

    for (int i = 1; i <= steps && pressed != nullptr; ++i)
    {
        // From (0, 0) to (30, 0) in 3 steps the drags come at x = 10, 20 and 30: the start is left
        // to mouseDown, and the last step lands on the end point.
        const auto p = from + (to - from) * ((float) i / (float) steps);
        auto& target = *pressed;
        target.mouseDrag (makeEvent (target, target.getLocalPoint (&root, p), mods, pressPosition, pressTime, 1, true));
    }

    // If a handler deleted the pressed component, mouseUp would send the release to some other
    // one.
    if (pressed != nullptr)
        mouseUp (root, to, mods);
}

void UiTest::wheel (juce::Component& root, juce::Point<float> p, float deltaY, juce::ModifierKeys mods)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    wheel (root, p, details, mods);
}

void UiTest::wheel (juce::Component& root, juce::Point<float> p, const juce::MouseWheelDetails& details,
                    juce::ModifierKeys mods)
{
    auto& target = hitComponent (root, p);
    const auto local = target.getLocalPoint (&root, p);
    // Only the component that was hit is called. JUCE's default mouseWheelMove passes the event on
    // to the parent, so a parent sees it unless the child handles it.
    target.mouseWheelMove (makeEvent (target, local, mods, local, juce::Time::getCurrentTime(), 0, false), details);
}

//==============================================================================
juce::Component* UiTest::openMenu()
{
    // Every open menu is modal; the newest (a submenu over its parent) is on top.
    auto* modal = juce::Component::getCurrentlyModalComponent (0);
    // JUCE names its popup windows "menu", so another modal component on top, such as a dialog,
    // gives null here.
    return modal != nullptr && modal->getName() == "menu" ? modal : nullptr;
}

std::vector<MenuItemInfo> UiTest::menuItems()
{
    std::vector<MenuItemInfo> items;

    if (auto* menu = openMenu())
        for (auto* child : menu->getChildren())
            items.push_back (readItem (*child));

    return items;
}

juce::StringArray UiTest::menuTexts()
{
    juce::StringArray texts;
    for (const auto& item : menuItems())
        texts.add (item.isSeparator ? juce::String ("---") : item.text);
    return texts;
}

bool UiTest::chooseMenuItem (const juce::String& textOrPath)
{
    // "Size/Large" chooses "Large" in the submenu "Size". An item whose own text holds a slash
    // can't be reached this way.
    const auto path = juce::StringArray::fromTokens (textOrPath, "/", "");

    for (int level = 0; level < path.size(); ++level)
    {
        auto* menu = openMenu();
        if (menu == nullptr)
        {
            ADD_FAILURE() << "no popup menu is open to choose \"" << textOrPath << "\" from";
            return false;
        }

        const auto items = menuItems();
        const auto wanted = std::find_if (items.begin(), items.end(), [&] (const MenuItemInfo& i)
                                          { return ! i.isSeparator && i.text == path[level]; });

        if (wanted == items.end() || ! wanted->isEnabled)
        {
            ADD_FAILURE() << "the menu has no enabled item \"" << path[level] << "\"; it shows: "
                          << menuTexts().joinIntoString (" | ");
            return false;
        }

        // The menu's own keys walk the highlight over the items that can be chosen.
        for (size_t tries = 0; tries <= items.size(); ++tries)
        {
            // Read afresh on each pass, since the key press below moves the highlight. The limit
            // allows one pass more than there are items: at most 6 key presses for 5 items.
            const auto now = menuItems();
            const auto current = std::find_if (now.begin(), now.end(), [] (const MenuItemInfo& i) { return i.isHighlighted; });
            if (current != now.end() && current->bounds == wanted->bounds)
                break;
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        }

        const bool last = level == path.size() - 1;
        // Return triggers the last item of the path; Right opens the submenu of the ones before
        // it.
        menu->keyPressed (juce::KeyPress (last ? juce::KeyPress::returnKey : juce::KeyPress::rightKey));

        // An opened submenu becomes the topmost modal component, so finding the same menu on top
        // means that none came.
        if (! last && openMenu() == menu)
        {
            ADD_FAILURE() << "\"" << path[level] << "\" opened no submenu";
            return false;
        }
    }

    // The menu's callback comes as a message once the menu has gone.
    runMessageLoopUntil ([] { return openMenu() == nullptr; }, 10000);
    deliverPostedMessages();
    return openMenu() == nullptr;
}

// Walks down like chooseMenuItem but triggers nothing: the menus stay open for the test to
// inspect, until something is chosen or they are dismissed.
std::vector<MenuItemInfo> UiTest::openSubmenu (const juce::String& path)
{
    for (const auto& name : juce::StringArray::fromTokens (path, "/", ""))
    {
        auto* menu = openMenu();
        const auto items = menuItems();
        const auto wanted = std::find_if (items.begin(), items.end(), [&name] (auto& i) { return i.text == name; });

        if (menu == nullptr || wanted == items.end())
        {
            ADD_FAILURE() << "no submenu " << name;
            return {};
        }

        for (size_t tries = 0; tries <= items.size(); ++tries)
        {
            const auto now = menuItems();
            const auto current = std::find_if (now.begin(), now.end(), [] (auto& i) { return i.isHighlighted; });

            if (current != now.end() && current->bounds == wanted->bounds)
                break;

            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        }

        menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        // The old menu's pointer is just compared here, not followed, so it does no harm if that
        // menu goes while messages run.
        runMessageLoopUntil ([menu] { return openMenu() != menu; }, 500);
    }

    return menuItems();
}

void UiTest::dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    // Menus finish closing through messages, so their callbacks get to run before the test goes
    // on.
    deliverPostedMessages();
}

void OnScreenUiTest::SetUp()
{
    UiTest::SetUp();

    if (usingStandInScreen())
    {
        // Any non-empty value counts, even "0". It turns a missing display into a failure, so that
        // a run meant to have one can't pass by skipping.
        if (juce::SystemStats::getEnvironmentVariable ("QUENDAL_REQUIRE_DISPLAY", {}).isNotEmpty())
            FAIL() << "no display although QUENDAL_REQUIRE_DISPLAY is set";
        // This returns from this SetUp alone. A derived SetUp that calls it carries on afterwards,
        // so it must check IsSkipped() and HasFatalFailure() before using the screen.
        GTEST_SKIP() << "needs a display: scripts/test.sh runs it under Xvfb";
    }
}

// A menu left open would still be the topmost modal component in the next test, and openMenu would
// find it there.
void UiTest::TearDown()
{
    if (openMenu() != nullptr)
        dismissMenus();
}

} // namespace testing_support
