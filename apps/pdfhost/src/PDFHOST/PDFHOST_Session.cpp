// Running commands in the host, and the session that runs them.
#include "PDFHOST/PDFHOST_Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "UI/UI_App.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_Tools.h"

namespace pdfhost {

// The host's error and warning lines go to standard error as they come; a
// sub-command holds them (g_held not null) and says the reason first.
namespace {
// The list is borrowed, not owned: whoever passes one to HoldMessages must set null again before
// the list goes away, or the next Tell writes into a dead vector.
std::vector<std::string>* g_held = nullptr;
}  // namespace

void HoldMessages(std::vector<std::string>* held) { g_held = held; }

void Tell(const std::string& line) {
    // A held line is stored without its newline, which only the printing branch adds.
    if (g_held)
        g_held->push_back(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string HostErrorText(ASErrorCode code) {
    return HOST_Errors::GetText(code) + " (host error " + std::to_string(static_cast<long>(code)) + ")";
}

// The text of an error of the documents' system, without its code.
std::string HostErrorText(ASInt32 number, bool) {
    // The unnamed bool only selects this overload. The bare number is first built into a full code
    // with error severity and the PDDoc system, and the result has no "(host error N)" at its end,
    // so it can be compared with a plain error text.
    return HOST_Errors::GetText(HOST_Errors::Build(HOST_SevError, HOST_ErrSysPDDoc, number));
}

void PrintLines(const std::vector<std::string>& lines) {
    for (const auto& l : lines) std::printf("%s\n", l.c_str());
    // Standard output is buffered when it goes to a file or a pipe; flushing after each listing
    // keeps it in step with what later commands write to standard error.
    std::fflush(stdout);
}

// Carries out one command; false (with a message on stderr) when it fails.
bool RunCommand(const Command& c) {
    // Returns false so that a branch can tell its reason and leave in one statement. A command
    // "page" with the argument "9" gives "pdfhost: error: page 9: no such page".
    auto fail = [&](const std::string& why) {
        Tell("pdfhost: error: " + c.name + " " + c.argument + ": " + why);
        return false;
    };
    if (c.name == "open") {
        std::string error;
        std::vector<std::string> warnings;
        if (UI_Docs::Open(c.argument, c.password, error, warnings)) {
            // A file read with repairs opens, and the user hears what was
            // repaired.
            for (const std::string& warning : warnings) Tell(kOpenWarning + c.argument + ": " + warning);
            return true;
        }
        // Open hands back only a text, so a password problem is recognised by comparing that text
        // with the two password errors. Both sides must be worded alike to the letter; other
        // errors are passed on as they are.
        if (error != HostErrorText(HOST_ErrPDNeedPassword, false) && error != HostErrorText(HOST_ErrPDBadPassword, false))
            return fail(error);
        // What the user can do about it comes with it.
        return fail(std::string("the document is encrypted, and its password was ") +
                    (c.password.empty() ? "not given" : "not correct") +
                    ": give it with --password-file FILE or --password - (from standard input)");
    }
    if (c.name == "list-menus") {
        PrintLines(UI_Menus::Dump());
        return true;
    }
    if (c.name == "list-toolbars") {
        PrintLines(UI_ToolBars::Dump());
        return true;
    }
    // Only NotFound and Disabled count as failures here. An error box that the plug-in shows while
    // the item runs is found afterwards by Session::Run, in the transcript.
    if (c.name == "menu") {
        UI_Menus::Result r = UI_Menus::Execute(c.argument);
        if (r == UI_Menus::Result::NotFound) return fail("there is no such menu item");
        if (r == UI_Menus::Result::Disabled) return fail("the menu item is disabled");
        return true;
    }
    if (c.name == "button") {
        UI_ToolBars::Result r = UI_ToolBars::Press(c.argument);
        if (r == UI_ToolBars::Result::NotFound) return fail("there is no such toolbar button");
        if (r == UI_ToolBars::Result::Disabled) return fail("the toolbar button is disabled");
        return true;
    }
    if (c.name == "tool") return UI_Tools::Activate(c.argument, false) ? true : fail("there is no such tool");

    // The rest works on the front document.
    AVDoc doc = UI_Docs::GetActive();
    // The commands above work with nothing open. From here on a document is required, so even an
    // unknown name is answered with this message when there is none.
    if (!doc) return fail("no document is open");
    AVPageView view = UI_Docs::GetPageView(doc);
    std::vector<double> n;
    AVFlagBits16 keys = 0;
    std::string error;
    auto device = [&](double page_x, double page_y, AVDevCoord& x, AVDevCoord& y) {
        double dx = 0, dy = 0;
        UI_Docs::PageToDevice(view, page_x, page_y, dx, dy);
        // Clamping comes before rounding so that a far-off point stays within what 32 bits hold:
        // 1e12 becomes 1000000000. The argument order matters too: std::min keeps its first
        // argument when the comparison is false, so a NaN also ends as 1e9.
        x = static_cast<AVDevCoord>(std::lround(std::max(-1e9, std::min(1e9, dx))));
        y = static_cast<AVDevCoord>(std::lround(std::max(-1e9, std::min(1e9, dy))));
    };
    if (c.name == "close") return UI_Docs::Close(doc);
    if (c.name == "activate") {
        AVDoc named = UI_Docs::FindByTitle(c.argument);
        if (!named) {
            std::vector<std::string> titles;
            for (AVDoc d : UI_Docs::List()) titles.push_back(UI_Docs::GetTitle(d));
            return fail("no open document has that title (open: " + Joined(titles) + ")");
        }
        UI_Docs::Activate(named);
        return true;
    }
    if (c.name == "page") {
        // Scripts count pages from 1 and GoToPage from 0: "3" goes to index 2.
        long long page = std::strtoll(c.argument.c_str(), nullptr, 10);
        return UI_Docs::GoToPage(view, static_cast<ASInt32>(page - 1)) ? true : fail("no such page");
    }
    if (c.name == "click" || c.name == "click-page") {
        // The numbers are read below without a check of their count, so ParsePoints must leave at
        // least two in n, or not return.
        ParsePoints(c.argument, 2, c.name == "click-page", n, keys);
        AVDevCoord x = static_cast<AVDevCoord>(n[0]), y = static_cast<AVDevCoord>(n[1]);
        if (c.name == "click-page") device(n[0], n[1], x, y);
        UI_Tools::Click(x, y, keys, 1);
        return true;
    }
    if (c.name == "drag" || c.name == "drag-page") {
        ParsePoints(c.argument, 4, c.name == "drag-page", n, keys);
        AVDevCoord x0 = static_cast<AVDevCoord>(n[0]), y0 = static_cast<AVDevCoord>(n[1]);
        AVDevCoord x1 = static_cast<AVDevCoord>(n[2]), y1 = static_cast<AVDevCoord>(n[3]);
        // Each end is converted on its own and replaces the plain casts above.
        if (c.name == "drag-page") {
            device(n[0], n[1], x0, y0);
            device(n[2], n[3], x1, y1);
        }
        UI_Tools::Drag(x0, y0, x1, y1, keys);
        return true;
    }
    if (c.name == "move") {
        ParsePoints(c.argument, 2, false, n, keys);
        UI_Tools::MoveMouse(static_cast<AVDevCoord>(n[0]), static_cast<AVDevCoord>(n[1]));
        return true;
    }
    if (c.name == "context") {
        std::string item;
        SplitNameAndKeys(c.argument, item, keys);
        // The keys are held down while the item is chosen.
        UI_App::SetModifiers(keys);
        // The destructor lets the keys go on each return below and also when choosing the item
        // throws. Guarded catches such an exception and the run goes on, so without this the next
        // commands would run with the keys still held.
        struct Release {
            ~Release() { UI_App::SetModifiers(0); }
        } release;
        std::vector<std::string> available;
        UI_Menus::Result r = UI_Menus::ChooseContextMenuItem("Page", item, &available);
        if (r == UI_Menus::Result::NotFound)
            return fail(available.empty() ? "the context menu is empty"
                                          : "there is no such item in the context menu (it holds: " + Joined(available) + ")");
        if (r == UI_Menus::Result::Disabled) return fail("the menu item is disabled");
        return true;
    }
    if (c.name == "layer") {
        // The last '=' divides name and state, so a layer's name may hold one itself: "Plan=2=on"
        // switches on "Plan=2". A state other than exactly "on" switches the layer off.
        size_t eq = c.argument.rfind('=');
        return UI_Docs::SetLayer(doc, c.argument.substr(0, eq), c.argument.substr(eq + 1) == "on", error) ? true
                                                                                                         : fail(error);
    }
    // Session::Run does not let save-as get this far while it remembers a failed command.
    if (c.name == "save-as") return UI_Docs::SaveAs(doc, c.argument, error) ? true : fail(error);
    if (c.name == "snapshot") return UI_Docs::Snapshot(doc, c.argument, error) ? true : fail(error);
    if (c.name == "list-layers") {
        std::vector<std::string> lines;
        for (const auto& layer : UI_Docs::GetLayers(doc))
            lines.push_back("layer: " + layer.name + (layer.on ? " [on]" : " [off]"));
        PrintLines(lines);
        return true;
    }
    return fail("unknown command");
}

// Runs a step that may raise host errors; false and a message when it fails.
bool Guarded(const std::string& what, const std::function<bool()>& step) {
    try {
        // A false from the step passes through with no message added, so the step has to tell its
        // own reason.
        return step();
    } catch (const HOST_Exception& e) {
        Tell("pdfhost: error: " + what + " failed: " + HostErrorText(e.GetCode()));
    } catch (const std::exception& e) {
        Tell("pdfhost: error: " + what + " failed: " + e.what());
    } catch (...) {
        // Nothing may escape from here: Session::Run still has to wipe the command's password,
        // count the failure and report the issues after the step.
        Tell("pdfhost: error: " + what + " failed with an exception of unknown type");
    }
    return false;
}

}  // namespace pdfhost
