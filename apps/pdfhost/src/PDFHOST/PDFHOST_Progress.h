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
// when a phase (a bar's label) begins and at every tenth of its way. The
// host's own work that goes page by page shows on the same line.
class ProgressLine {
public:
    explicit ProgressLine(bool terminal, std::FILE* out = stderr) : m_terminal(terminal), m_out(out) {}

    // A bar of a plug-in's dialog.
    void Show(const std::string& label, int percent) {
        m_pages = false;
        Draw(label, percent);
    }

    // Work of the host's own that goes page by page: on a terminal the
    // line names the page; else a line at the first page and at every
    // tenth of the way.
    void ShowPage(const std::string& label, int page, int pages) {
        const int percent = pages > 0 ? (page - 1) * 100 / pages : 0;
        if (m_terminal) {
            Draw(label + ": page " + std::to_string(page) + " of " + std::to_string(pages), percent);
        } else {
            if (!m_pages || label != m_label || percent / 10 > m_tenth) {
                std::fprintf(m_out, "pdfhost: progress: %s: page %d of %d\n", label.c_str(), page, pages);
                m_tenth = percent / 10;
            }
            m_label = label;
            std::fflush(m_out);
        }
        m_pages = true;
    }

    // A dialog went: the terminal's line is finished, unless it shows the
    // host's page by page work (a plug-in's dialog that comes and goes
    // within a page, without a bar shown, leaves that line in place).
    void End() {
        if (!m_pages) Finish();
    }

    // The host's page by page work is over.
    void EndPages() {
        m_pages = false;
        Finish();
    }

private:
    void Draw(const std::string& label, int percent) {
        percent = std::max(0, std::min(100, percent));
        if (m_terminal) {
            if (m_open && label == m_label && percent == m_percent) return;
            m_percent = percent;
            constexpr int kWidth = 30;
            const int filled = percent * kWidth / 100;
            std::string line = "\r\033[K" + label + " [" + std::string(static_cast<size_t>(filled), '#') +
                               std::string(static_cast<size_t>(kWidth - filled), '.') + "] " +
                               std::to_string(percent) + "%";
            std::fputs(line.c_str(), m_out);
            m_open = true;
        } else {
            if (label != m_label) {
                std::fprintf(m_out, "pdfhost: progress: %s\n", label.c_str());
                m_tenth = 0;
            }
            if (percent / 10 > m_tenth) {
                m_tenth = percent / 10;
                std::fprintf(m_out, "pdfhost: progress: %s %d%%\n", label.c_str(), m_tenth * 10);
            }
        }
        m_label = label;
        std::fflush(m_out);
    }

    void Finish() {
        if (m_open) std::fputs("\n", m_out);
        m_open = false;
        m_label.clear();
        m_tenth = 0;
        std::fflush(m_out);
    }

    bool m_terminal;
    std::FILE* m_out;
    bool m_open = false;
    bool m_pages = false;  // the line shows the host's page by page work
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
