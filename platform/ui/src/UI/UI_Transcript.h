#pragma once
// What the host has shown: every alert, note, message box, chosen colour,
// executed menu item, pressed button, activated tool, opened or closed
// document and dialog, in order, as lines of a kind and a text. Tests read
// it; the host program prints it.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class UI_Transcript {
public:
    struct Line {
        std::string kind;  // "alert", "note", "box", "menu", "button", "tool", "document", "dialog", "color", "debug", ...
        std::string text;
        std::string detail;  // how it was answered, its icon or buttons; may be empty
    };

    static std::vector<Line> GetLines();
    // How many lines there are, and those from the first-th on (a host that
    // looks at what each of its commands showed reads only those).
    static size_t GetLineCount();
    static std::vector<Line> GetLinesSince(size_t first);
    // The texts of the lines of one kind, in order.
    static std::vector<std::string> GetTexts(const std::string& kind);
    static size_t Count(const std::string& kind);
    static void Clear();
    // Each new line is also written to the stream as Format gives it (null stops).
    static void SetEcho(std::FILE* stream);
    // "kind: text", then " [detail]" when there is a detail.
    static std::string Format(const Line& line);
    static void Add(const std::string& kind, const std::string& text, const std::string& detail = std::string());
};
