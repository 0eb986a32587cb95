#pragma once
// Answers to what the host would ask a user: alerts, message boxes, the
// colour chooser, rectangles dragged out in a page view and dialogs. Each
// question takes the first queued answer of its kind; without one it takes
// its default (the first button, "OK" or "Yes", no colour, an empty
// rectangle) and the transcript says so.
//
// Kinds and values:
//   alert   the button pressed: 1, 2 or 3, or the button's title
//   box     ok, cancel, yes, no, abort, retry or ignore
//   color   red,green,blue (0-255 each) or cancel
//   drag    x,y: the device point where the drag ends
//   dialog  a dialog step (see the dialog manager)
#include <string>
#include <vector>

class UI_Script {
public:
    static void Push(const std::string& kind, const std::string& value);
    // Parses "kind=value"; false (nothing queued) for an unknown kind.
    static bool PushText(const std::string& text, std::string& error);
    static bool Take(const std::string& kind, std::string& value);
    static size_t Pending(const std::string& kind);
    static std::vector<std::string> PendingKinds();
    static void Clear();
};
