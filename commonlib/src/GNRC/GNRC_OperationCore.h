#pragma once
// A long-running operation: a name, a progress text and one Run call. While
// it runs it reports progress to the cancel callback given by Prepare.
#include <string>

#include "GNRC/GNRC_CancelCallback.h"

class GNRC_OperationCore {
public:
    GNRC_OperationCore();
    GNRC_OperationCore(const std::wstring& name, const std::wstring& text, GNRC_CancelCallback* cancel,
                       double reportInterval);
    GNRC_OperationCore(const GNRC_OperationCore&) = delete;
    GNRC_OperationCore& operator=(const GNRC_OperationCore&) = delete;
    virtual ~GNRC_OperationCore();

    // Stores the cancel callback (not owned, may be null) and the shortest
    // time in seconds between two progress reports that the runner wants.
    virtual void Prepare(GNRC_CancelCallback* cancel, double reportInterval);
    // True when the work was finished, false when it stopped early. The
    // argument is passed through from the runner.
    virtual bool Run(void* argument) = 0;

    std::wstring GetName() const { return m_name; }
    std::wstring GetText() const { return m_text; }
    GNRC_CancelCallback* GetCancelCallback() const { return m_cancel; }
    double GetInterval() const { return m_interval; }
    double GetWeight() const { return m_interval; }

    // Reports to the cancel callback when there is one; may throw the cancel exception.
    bool ReportProgress(double progress);
    // Re-reports the callback's current progress: throws when cancel was requested now.
    void CheckCancel();
    void ResetCancel();

protected:
    void SetName(const std::wstring& name) { m_name = name; }
    void SetText(const std::wstring& text) { m_text = text; }

private:
    std::wstring m_name;
    std::wstring m_text;
    GNRC_CancelCallback* m_cancel = nullptr;
    double m_interval = 0.0;
};
