#pragma once
// What the host shows of the plug-ins' dialogs on the terminal while they
// run: the progress bars, and the messages the output run lists.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace pdfhost {

// Shows the bars of the plug-ins' progress dialogs while one is on screen:
// on a terminal one line that is drawn again in place, else a plain line
// when a phase (a bar's label) begins and at every tenth of its way.
class ProgressLine {
public:
    explicit ProgressLine(bool terminal) : m_terminal(terminal) {}

    void Show(const std::string& label, int percent) {
        percent = std::max(0, std::min(100, percent));
        if (m_terminal) {
            if (m_open && label == m_label && percent == m_percent) return;
            m_percent = percent;
            constexpr int kWidth = 30;
            const int filled = percent * kWidth / 100;
            std::string line = "\r\033[K" + label + " [" + std::string(static_cast<size_t>(filled), '#') +
                               std::string(static_cast<size_t>(kWidth - filled), '.') + "] " +
                               std::to_string(percent) + "%";
            std::fputs(line.c_str(), stderr);
            m_open = true;
        } else {
            if (label != m_label) {
                std::fprintf(stderr, "pdfhost: progress: %s\n", label.c_str());
                m_tenth = 0;
            }
            if (percent / 10 > m_tenth) {
                m_tenth = percent / 10;
                std::fprintf(stderr, "pdfhost: progress: %s %d%%\n", label.c_str(), m_tenth * 10);
            }
        }
        m_label = label;
        std::fflush(stderr);
    }

    // Work of the host's own that goes page by page: on a terminal the
    // line names the page; else a line at the first page and at every
    // tenth of the way.
    void ShowPage(const std::string& label, int page, int pages) {
        const int percent = pages > 0 ? (page - 1) * 100 / pages : 0;
        if (m_terminal) {
            Show(label + ": page " + std::to_string(page) + " of " + std::to_string(pages), percent);
            return;
        }
        if (label != m_label || percent / 10 > m_tenth) {
            std::fprintf(stderr, "pdfhost: progress: %s: page %d of %d\n", label.c_str(), page, pages);
            m_tenth = percent / 10;
        }
        m_label = label;
        std::fflush(stderr);
    }

    // The dialog went: the terminal's line is finished.
    void End() {
        if (m_open) std::fputs("\n", stderr);
        m_open = false;
        m_label.clear();
        m_tenth = 0;
        std::fflush(stderr);
    }

private:
    bool m_terminal;
    bool m_open = false;
    std::string m_label;
    int m_percent = -1;  // drawn last on the terminal
    int m_tenth = 0;
};

struct Watching {
    std::unique_ptr<ProgressLine> progress;  // null: --quiet
    bool outputMessages = false;             // print the output run's messages
    int trapsAdjustable = -1;                // the output dialog offered adjusting traps (1) or not (0)
};

// Watches the dialogs for the whole run (the watcher keeps the reference).
void WatchDialogs(Watching& watching);

}  // namespace pdfhost
