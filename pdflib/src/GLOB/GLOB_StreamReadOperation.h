#pragma once
// Base of operations that read documents: progress comes from the bytes of
// the streams the operation announces, through a monitor that is the
// operation's own cancel callback.
#include <string>

#include "GLOB/GLOB_DocProgressMonitor.h"
#include "GNRC/GNRC_OperationCore.h"

class GLOB_StreamReadOperation : public GNRC_OperationCore {
public:
    GLOB_StreamReadOperation();
    GLOB_StreamReadOperation(const std::wstring& name, const std::wstring& text, GNRC_CancelCallback* outer,
                             double intervalSeconds);
    ~GLOB_StreamReadOperation() override;

    void Prepare(GNRC_CancelCallback* outer, double intervalSeconds) override;

    void RestartProgress(double start, double end) { m_monitor.Restart(start, end); }
    void AddStreams(const GLOB_Object& object) { m_monitor.AddStreams(object); }
    void WatchDocument(const GLOB_Doc& document) { m_monitor.WatchDocument(document); }
    void ReportProgress(double value) { m_monitor.ReportNow(value); }
    GLOB_DocProgressMonitor& GetMonitor() { return m_monitor; }

private:
    GLOB_DocProgressMonitor m_monitor;
};
