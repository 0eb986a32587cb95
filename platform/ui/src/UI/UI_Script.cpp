/*
 * Keeps a queue of prepared answers and hands them to the questions the host would put to a user.
 * PushText splits "kind=value", lets Check judge it and has Push append it; a question later takes
 * the first answer of its kind and leaves the other kinds where they are. The parsers for numbers,
 * points, colours and dialog steps serve Check, and the colour question uses them again when it
 * reads its answer. Answers and issues live in the shared interface state, so the class itself
 * holds nothing.
 */
#include "UI/UI_Script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "GLIB/GLIB_OsText.h"
#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"

// Leaves the answer queued, so a caller can look at it before deciding to take it. Without a
// match, value keeps what it had.
bool iUI_PeekAnswer(const std::string& kind, std::string& value) {
    for (const auto& answer : iUI_GetState().answers) {
        if (answer.kind == kind) {
            value = answer.value;
            return true;
        }
    }
    return false;
}

// With box=ok, alert=1, alert=2 queued, taking an alert gives 1 and leaves box=ok, alert=2. The
// order within a kind is therefore the order of the questions.
bool iUI_TakeAnswer(const std::string& kind, std::string& value) {
    auto& answers = iUI_GetState().answers;
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (it->kind == kind) {
            value = it->value;
            answers.erase(it);
            return true;
        }
    }
    return false;
}

void iUI_NoteIssue(const std::string& text) { iUI_GetState().issues.push_back(text); }

// The whole text has to be one decimal number within low and high; value is written only on
// success. Blanks are refused first because strtoll would skip a leading one.
bool iUI_ParseNumber(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end || end == text.c_str() || v < low || v > high) return false;
    value = v;
    return true;
}

// The leading bytes choose the reading: FE FF for big-endian UTF-16, EF BB BF for UTF-8 that is
// passed on without its mark, anything else for one byte per character. A text that cannot be
// converted comes back empty.
std::string iUI_PdfTextToUtf8(const std::string& bytes) {
    std::wstring wide;
    auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        // Stops when fewer than two bytes remain, so an odd last byte is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            unsigned unit = (byte(i) << 8) | byte(i + 1);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                unsigned low = (byte(i + 2) << 8) | byte(i + 3);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600. This needs a wchar_t of more than 16 bits. The extra step of two
                    // then skips the low half.
                    wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            // A surrogate without its partner is no character and becomes the replacement
            // character U+FFFD.
            wide += static_cast<wchar_t>(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        return bytes.substr(3);
    } else {
        // PDFDocEncoding: Latin-1 but for the accents at 0x18 to 0x1F and the
        // punctuation and letters at 0x80 to 0xA0.
        static const unsigned short kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
        static const unsigned short kHigh[33] = {
            0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
            0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
            0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};
        for (char b : bytes) {
            // Plain char may be signed, and then bytes from 0x80 up would be negative and miss the
            // range tests below.
            auto c = static_cast<unsigned char>(b);
            if (c >= 0x18 && c <= 0x1F)
                wide += static_cast<wchar_t>(kLow[c - 0x18]);
            else if (c >= 0x80 && c <= 0xA0)
                wide += static_cast<wchar_t>(kHigh[c - 0x80]);
            else
                wide += static_cast<wchar_t>(c);
        }
    }
    std::string out;
    if (!GLIB_WideToOsText(wide, out)) out.clear();
    return out;
}

// An exact name wins, so a name that itself holds a '#' can still be picked. Otherwise "Open#2" in
// Open, Save, Open gives index 2, the second Open. With too few of that name the answer is -1.
int iUI_PickByName(const std::vector<std::string>& names, const std::string& wanted) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return static_cast<int>(i);
    size_t hash = wanted.rfind('#');
    long long n = 0;
    if (hash == std::string::npos || !iUI_ParseNumber(wanted.substr(hash + 1), 1, INT_MAX, n)) return -1;
    std::string base = wanted.substr(0, hash);
    // The count goes down only on a matching name, because && skips the decrement for the others.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == base && --n == 0) return static_cast<int>(i);
    return -1;
}

// Splits at the first comma, so "1,2,3" fails on its second part "2,3". Neither coordinate is
// written unless both parse.
bool iUI_ParsePoint(const std::string& text, AVDevCoord& x, AVDevCoord& y) {
    size_t comma = text.find(',');
    long long a = 0, b = 0;
    if (comma == std::string::npos || !iUI_ParseNumber(text.substr(0, comma), INT_MIN, INT_MAX, a) ||
        !iUI_ParseNumber(text.substr(comma + 1), INT_MIN, INT_MAX, b))
        return false;
    x = static_cast<AVDevCoord>(a);
    y = static_cast<AVDevCoord>(b);
    return true;
}

// False means no colour was chosen, and rgb is then untouched. A missing or malformed answer is
// also noted as an issue; an explicit "cancel" is not.
bool iUI_AnswerColor(const std::string& what, int rgb[3], std::string& detail) {
    std::string answer;
    if (!iUI_TakeAnswer("color", answer)) {
        detail = "cancelled (default)";
        iUI_NoteIssue(what + " took its default: cancelled");
        return false;
    }
    if (answer == "cancel") {
        detail = "cancelled";
        return false;
    }
    std::string error;
    size_t a = answer.find(','), b = a == std::string::npos ? a : answer.find(',', a + 1);
    long long v[3] = {0, 0, 0};
    // Push queues without checking, so the check is repeated here. It stands first in the
    // condition because it makes sure both commas exist before the pieces are cut: "255,128,0" has
    // them at 3 and 7.
    if (!UI_Script::Check("color", answer, error) || !iUI_ParseNumber(answer.substr(0, a), 0, 255, v[0]) ||
        !iUI_ParseNumber(answer.substr(a + 1, b - a - 1), 0, 255, v[1]) ||
        !iUI_ParseNumber(answer.substr(b + 1), 0, 255, v[2])) {
        detail = "cancelled (not a colour)";
        iUI_NoteIssue("the answer color=" + answer + " is no colour: " + what + " was cancelled");
        return false;
    }
    for (int k = 0; k < 3; ++k) rgb[k] = static_cast<int>(v[k]);
    detail = "answer " + answer;
    return true;
}

// Splits at the first blank and then at the first '=', so "set Name=a=b" sets Name to "a=b". Only
// the form is judged here, not whether a dialog has such an item.
bool iUI_CheckDialogStep(const std::string& step, std::string& error) {
    size_t blank = step.find(' ');
    std::string verb = step.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : step.substr(blank + 1);
    size_t eq = rest.find('=');
    std::string item = rest.substr(0, eq);
    long long number = 0;
    AVDevCoord x = 0, y = 0;
    if (verb == "close") {
        if (rest.empty()) return true;
        error = "\"close\" takes nothing after it";
    } else if (verb == "end") {
        if (iUI_ParseNumber(rest, INT_MIN, INT_MAX, number)) return true;
        error = "\"end\" takes the number the dialog ends with";
    } else if (verb == "click") {
        if (rest.empty() || iUI_ParsePoint(rest, x, y)) return true;
        error = "\"click\" takes a point X,Y in the dialog";
    } else if (verb == "size") {
        if (iUI_ParsePoint(rest, x, y) && x > 0 && y > 0) return true;
        error = "\"size\" takes the dialog's new width and height W,H in pixels";
    } else if (verb == "press" || verb == "press-if-enabled" || verb == "check" || verb == "uncheck") {
        if (!rest.empty()) return true;
        error = "\"" + verb + "\" takes an item (its id or text)";
    } else if (verb == "set" || verb == "select" || verb == "value") {
        // Without a '=' the whole rest would count as the item, so its absence is tested as well.
        if (item.empty() || eq == std::string::npos) {
            error = "\"" + verb + "\" takes ITEM=" + (verb == "set" ? "TEXT" : verb == "value" ? "NUMBER" : "INDEX or TEXT");
        } else if (verb == "value") {
            std::string value = rest.substr(eq + 1);
            char* end = nullptr;
            std::strtod(value.c_str(), &end);
            // strtod leaves end at the terminator for an empty text too, so emptiness has its own
            // test.
            if (!value.empty() && end && !*end) return true;
            error = "\"value\" takes a number after the item";
        } else if (verb == "select" && eq + 1 >= rest.size()) {
            error = "\"select\" takes an entry's index or text after the item";
        } else {
            return true;
        }
    } else {
        error = "unknown dialog step \"" + verb +
                "\" (press, press-if-enabled, check, uncheck, set, value, select, size, click, close or end)";
    }
    return false;
}

void UI_Script::Push(const std::string& kind, const std::string& value) { iUI_GetState().answers.push_back({kind, value}); }

bool UI_Script::Check(const std::string& kind, const std::string& value, std::string& error) {
    long long n = 0;
    AVDevCoord x = 0, y = 0;
    if (kind == "alert") {
        if (value.empty()) {
            error = "alert= takes a button: 1, 2, 3 or its title";
        } else if (value.find_first_not_of("0123456789") == std::string::npos &&
                   !iUI_ParseNumber(value, 1, 3, n)) {
            error = "an alert has the buttons 1, 2 and 3 (or give a button's title), not " + value;
        } else {
            return true;
        }
    } else if (kind == "box") {
        for (const char* known : {"ok", "cancel", "yes", "no", "abort", "retry", "ignore", "close"})
            if (value == known) return true;
        error = "box= takes ok, cancel, yes, no, abort, retry, ignore or close, not \"" + value + "\"";
    } else if (kind == "color") {
        if (value == "cancel") return true;
        size_t a = value.find(','), b = a == std::string::npos ? a : value.find(',', a + 1);
        if (b != std::string::npos && iUI_ParseNumber(value.substr(0, a), 0, 255, n) &&
            iUI_ParseNumber(value.substr(a + 1, b - a - 1), 0, 255, n) && iUI_ParseNumber(value.substr(b + 1), 0, 255, n))
            return true;
        error = "color= takes R,G,B (each 0 to 255) or cancel, not \"" + value + "\"";
    } else if (kind == "drag") {
        if (iUI_ParsePoint(value, x, y)) return true;
        error = "drag= takes the device point X,Y where the drag ends, not \"" + value + "\"";
    } else if (kind == "file") {
        if (!value.empty()) return true;
        error = "file= takes a path or cancel";
    } else if (kind == "dialog") {
        std::string target, step;
        if (!iUI_SplitDialogAnswer(value, target, step)) {
            // The step's own reason is put behind the whole answer further down, so the message
            // shows which line of a script is meant.
            error = "dialog= takes a dialog (its id or name) and a step, as \"3000 press OK\"";
        } else if (iUI_CheckDialogStep(step, error)) {
            return true;
        } else {
            error = "dialog=" + value + ": " + error;
        }
    } else {
        error = "unknown answer kind \"" + kind + "\" (alert, box, color, drag, file, dialog)";
    }
    return false;
}

bool UI_Script::PushText(const std::string& text, std::string& error) {
    // Only the first '=' separates, so "dialog=3000 set 5=x" keeps "3000 set 5=x" as its value.
    size_t eq = text.find('=');
    if (eq == std::string::npos) {
        error = "an answer is written kind=value";
        return false;
    }
    std::string kind = text.substr(0, eq), value = text.substr(eq + 1);
    if (!Check(kind, value, error)) return false;
    Push(kind, value);
    return true;
}

bool UI_Script::Take(const std::string& kind, std::string& value) { return iUI_TakeAnswer(kind, value); }

size_t UI_Script::Pending(const std::string& kind) {
    size_t n = 0;
    for (const auto& a : iUI_GetState().answers)
        if (a.kind == kind) ++n;
    return n;
}

// One entry for each queued answer, in queue order, so a kind that waits twice appears twice.
std::vector<std::string> UI_Script::PendingKinds() {
    std::vector<std::string> kinds;
    for (const auto& a : iUI_GetState().answers) kinds.push_back(a.kind);
    return kinds;
}

std::vector<std::string> UI_Script::PendingAnswers() {
    std::vector<std::string> answers;
    for (const auto& a : iUI_GetState().answers) answers.push_back(a.kind + "=" + a.value);
    return answers;
}

void UI_Script::Clear() { iUI_GetState().answers.clear(); }

std::vector<std::string> UI_Script::TakeIssues() {
    std::vector<std::string> issues;
    // The swap empties the shared list in the same step, so an issue is handed out once.
    issues.swap(iUI_GetState().issues);
    return issues;
}
