#pragma once
// Tools as a user works with them: the active tool receives the clicks,
// cursor movements and keys of the front document's page view.
#include <string>

#include "UI/UI_Types.h"

class UI_Tools {
public:
    // The tool's type, as its type procedure answers (built-in tools: "Hand").
    static std::string GetType(AVTool tool);
    static AVTool Find(const std::string& type);
    static AVTool GetActive();
    static AVTool GetDefault();
    static bool IsActivePersistent();
    // Makes the tool of that type active, as AVAppSetActiveTool does.
    static bool Activate(const std::string& type, bool persistent);

    // A click at a device point of the front page view, with the modifier
    // keys held down for it (AV_SHIFT ...; AVSysGetModifiers answers them
    // while the click lasts); true when the active tool handled it. False
    // (nothing happens) without a front document, or when a mouse hook
    // swallowed the click.
    static bool Click(AVDevCoord x, AVDevCoord y, AVFlagBits16 modifiers, ASInt16 clickCount);
    // A press at (x, y) dragged to (endX, endY): a click whose rectangle,
    // when the tool drags one out (AVPageViewDragOutNewRect), ends there. A
    // tool that drags out no rectangle leaves the drag untaken (an issue of
    // the script).
    static bool Drag(AVDevCoord x, AVDevCoord y, AVDevCoord endX, AVDevCoord endY, AVFlagBits16 modifiers);
    // The mouse moved over the front page view; true when the tool set the cursor.
    static bool MoveMouse(AVDevCoord x, AVDevCoord y);
    static bool KeyDown(ASUns16 key, AVFlagBits16 modifiers);
    // A key let go; false when a keyboard hook swallowed it.
    static bool KeyUp(ASUns16 key);
    static size_t Count();
};
