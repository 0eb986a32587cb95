#pragma once
// Receives the progress of a running operation and answers whether it is to
// be cancelled. The change to cancelled is thrown once as the GNRC exception
// 1206003 "Cancel requested", which unwinds the operation.
class GNRC_CancelCallback {
public:
    static constexpr int kCancelRequestedCode = 1206003;

    GNRC_CancelCallback() = default;
    GNRC_CancelCallback(const GNRC_CancelCallback&) = default;
    GNRC_CancelCallback& operator=(const GNRC_CancelCallback&) = default;
    virtual ~GNRC_CancelCallback();

    virtual void Reset();
    virtual bool IsCancelled() const;
    virtual void SetCancelled(bool cancelled);
    // The owner's reaction to a progress value; true requests cancellation.
    virtual bool OnProgress(double progress) = 0;

    // Keeps the highest value, asks OnProgress, and throws the cancel exception
    // when this report turned the callback to cancelled. Returns the flag.
    bool ReportProgress(double progress);
    // Stores the progress without reporting it.
    void SetProgress(double progress) { m_progress = progress; }
    double GetProgress() const { return m_progress; }

private:
    bool m_cancelled = false;
    double m_progress = 0.0;
};
