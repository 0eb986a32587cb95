#pragma once
// Turns the reading of announced streams into progress: the monitor listens
// to the stream messages of the watched documents, adds up the raw bytes of
// the announced streams that have been consumed, maps the fraction into its
// range and passes the value to the caller's cancel callback, at most once
// per interval.
#include <cstdint>
#include <vector>

#include "GLIB/GLIB_MessageTarget.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"
#include "GNRC/GNRC_CancelCallback.h"

class GLOB_DocStreamOpenMessage;
class GLOB_StreamReadMessage;
class GLOB_StreamCloseMessage;

class GLOB_DocProgressMonitor : public GLIB_MessageTarget, public GNRC_CancelCallback {
public:
    GLOB_DocProgressMonitor(GNRC_CancelCallback* outer, double intervalSeconds, double start, double end);
    ~GLOB_DocProgressMonitor() override;

    void Reset() override;
    bool IsCancelled() const override;
    bool OnProgress(double value) override;

    void Restart(double start, double end);
    void Prepare(GNRC_CancelCallback* outer, double intervalSeconds);
    // Announces the stream (or each stream of an array) and watches its document.
    void AddStreams(const GLOB_Object& object);
    void WatchDocument(const GLOB_Doc& document);
    // Reports at once, bypassing the throttle.
    void ReportNow(double value);

    GNRC_CancelCallback* GetOuterCallback() const { return m_outer; }
    double GetInterval() const { return static_cast<double>(m_intervalMs) * 0.001; }

    // Message handlers.
    void OnDocStreamOpen(GLOB_DocStreamOpenMessage* message);
    void OnStreamRead(GLOB_StreamReadMessage* message);
    void OnStreamClose(GLOB_StreamCloseMessage* message);
    void OnOtherStreamRead(GLOB_StreamReadMessage* message);
    void OnOtherStreamClose(GLOB_StreamCloseMessage* message);

private:
    struct ActiveRead {
        GLOB_StreamData stream;
        std::int64_t position;
        std::int64_t length;
    };
    void Update();
    double CurrentValue() const;
    void ReportFromClose(double value);
    void Announce(const GLOB_StreamData& stream);

    GNRC_CancelCallback* m_outer;
    std::int64_t m_lastReport;
    std::int64_t m_intervalMs;
    double m_start;
    double m_range;
    std::vector<GLOB_Doc> m_documents;
    std::vector<GLOB_StreamData> m_waiting;
    std::vector<ActiveRead> m_active;
    std::int64_t m_completed = 0;
    std::int64_t m_total = 0;
    bool m_cancelPending = false;
};
