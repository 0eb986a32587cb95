#pragma once
// Answers to what the host would ask a user: alerts, message boxes, the
// colour choosers, the file choosers, rectangles dragged out in a page view
// and dialogs. Each question takes the first queued answer of its kind;
// without one it takes its default (the first button, "OK" or "Yes", no
// colour, no file, an empty rectangle) and the transcript says so.
//
// Kinds and values:
//   alert   the button pressed: 1, 2 or 3, or the button's title
//   box     ok, cancel, yes, no, abort, retry, ignore or close
//   color   red,green,blue (0-255 each) or cancel
//   drag    x,y: the device point where the drag ends
//   file    the path a file chooser answers, or cancel
//   dialog  a dialog and a step: "DIALOG STEP", DIALOG the dialog's resource
//           id or name; STEP one of "press ITEM", "check ITEM", "uncheck
//           ITEM", "set ITEM=TEXT", "value ITEM=NUMBER", "select
//           ITEM=INDEX|TEXT", "click [X,Y]", "close", "end N"
//
// Values are checked when they are read (PushText): a value that no question
// of its kind could take is refused there. What the script still leaves to
// the host while it runs (a question that took its default answer, a step
// that names no item of the dialog or a disabled one, a dialog that the host
// had to end itself) is noted as an issue.
#include <string>
#include <vector>

class UI_Script {
public:
    // Queues an answer as it is (tests).
    static void Push(const std::string& kind, const std::string& value);
    // Parses and checks "kind=value"; false (nothing queued) with the reason
    // for an unknown kind or a value its kind cannot take.
    static bool PushText(const std::string& text, std::string& error);
    // Checks a value of a kind; false with the reason when it cannot be an answer.
    static bool Check(const std::string& kind, const std::string& value, std::string& error);
    static bool Take(const std::string& kind, std::string& value);
    static size_t Pending(const std::string& kind);
    static std::vector<std::string> PendingKinds();
    // The answers still queued, as "kind=value".
    static std::vector<std::string> PendingAnswers();
    static void Clear();

    // The issues noted since the last call, in order.
    static std::vector<std::string> TakeIssues();
};
