/*
 * Turns the reading of document streams into progress for an outer callback and brings its cancel
 * request back. AddStreams announces the expected streams and watches their document. An open
 * message moves a stream from the waiting to the active list, reads advance its position, and its
 * close adds its length to the completed bytes. Progress is the share of announced bytes done,
 * mapped onto the range from start to end. Streams that were not announced add nothing, but their
 * messages still give the outer callback a chance to cancel.
 */
#include "GLOB/GLOB_DocProgressMonitor.h"

#include <algorithm>

#include "GLIB/GLIB_Callback.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_DocStreamOpenMessage.h"
#include "GLOB/GLOB_StreamCloseMessage.h"
#include "GLOB/GLOB_StreamReadMessage.h"
#include "GNRC/GNRC_Clock.h"

GLOB_DocProgressMonitor::GLOB_DocProgressMonitor(GNRC_CancelCallback* outer, double intervalSeconds, double start,
                                                 double end)
    : m_outer(outer),
      m_lastReport(GNRC_Clock::NowMilliseconds()),
      m_intervalMs(static_cast<std::int64_t>(intervalSeconds * 1000)),
      m_start(start),
      m_range(end - start) {
    SetProgress(start);
}

GLOB_DocProgressMonitor::~GLOB_DocProgressMonitor() {
    // No message may reach the monitor once its lists are going.
    UnregisterFromAll();
}

void GLOB_DocProgressMonitor::Restart(double start, double end) {
    GNRC_CancelCallback::Reset();
    if (m_outer) m_outer->Reset();
    // Unregistering comes before the lists are cleared, so no message arrives for streams already
    // forgotten. Callers must add their streams again after a restart.
    UnregisterFromAll();
    m_lastReport = GNRC_Clock::NowMilliseconds();
    m_start = start;
    m_range = end - start;
    m_documents.clear();
    m_waiting.clear();
    m_active.clear();
    m_completed = m_total = 0;
    m_cancelPending = false;
    SetProgress(start);
}

// The end is not stored, so it is rebuilt from start and range. Like Restart, this forgets the
// announced streams.
void GLOB_DocProgressMonitor::Reset() { Restart(m_start, m_start + m_range); }

bool GLOB_DocProgressMonitor::IsCancelled() const { return m_outer ? m_outer->IsCancelled() : false; }

// Unlike Restart, this keeps the announced streams, counters and registrations, so streams can be
// added before the outer callback is known.
void GLOB_DocProgressMonitor::Prepare(GNRC_CancelCallback* outer, double intervalSeconds) {
    m_outer = outer;
    if (m_outer) m_outer->Reset();
    m_cancelPending = false;
    SetProgress(m_start);
    m_lastReport = GNRC_Clock::NowMilliseconds();
    m_intervalMs = static_cast<std::int64_t>(intervalSeconds * 1000);
}

void GLOB_DocProgressMonitor::Announce(const GLOB_StreamData& stream) {
    m_waiting.push_back(stream);
    // Totals use raw lengths because read messages report raw positions; decoded sizes would not
    // match them.
    m_total += stream.GetRawLength();
}

void GLOB_DocProgressMonitor::AddStreams(const GLOB_Object& object) {
    if (object.IsNullHandle()) return;
    if (object.GetType() == GLOB_TypeArray) {
        int n = object.Length();
        for (int i = 0; i < n; ++i) {
            // Elements that are not streams are passed over.
            GLOB_Object e = object.GetAt(i);
            if (e.GetType() == GLOB_TypeStream) Announce(e.GetStreamData());
        }
    } else if (object.GetType() == GLOB_TypeStream) {
        Announce(object.GetStreamData());
    }
    WatchDocument(object.GetDoc());
}

void GLOB_DocProgressMonitor::WatchDocument(const GLOB_Doc& document) {
    // Handles are compared by back end, since a second registration on the same one would deliver
    // its open messages twice. The stored handle also holds a reference on the back end while it
    // is watched.
    for (const GLOB_Doc& d : m_documents)
        if (d.GetImpl() == document.GetImpl()) return;
    m_documents.push_back(document);
    m_documents.back().AddObserver(GLIB_NewCallback(this, &GLOB_DocProgressMonitor::OnDocStreamOpen));
}

void GLOB_DocProgressMonitor::ReportNow(double value) {
    // Moving the last report back two intervals makes the time check in OnProgress pass. With an
    // interval of 500 ms the gap is at least 1000 ms.
    m_lastReport = GNRC_Clock::NowMilliseconds() - 2 * m_intervalMs;
    GNRC_CancelCallback::ReportProgress(value);
}

void GLOB_DocProgressMonitor::OnDocStreamOpen(GLOB_DocStreamOpenMessage* message) {
    GLOB_StreamData& stream = message->GetStream();
    auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                [&](const GLOB_StreamData& s) { return s.IsSameStream(stream); });
    if (waiting == m_waiting.end()) {
        stream.Register(GLIB_NewCallback(this, &GLOB_DocProgressMonitor::OnOtherStreamRead));
        stream.Register(GLIB_NewCallback(this, &GLOB_DocProgressMonitor::OnOtherStreamClose));
        // The value is unchanged; the report serves to let a cancel through.
        GNRC_CancelCallback::ReportProgress(GetProgress());
        return;
    }
    // A core that is already active is not registered again, which would double its messages. The
    // waiting entry then stays in the list.
    bool active = std::any_of(m_active.begin(), m_active.end(),
                              [&](const ActiveRead& a) { return a.stream.IsSameCore(stream); });
    if (!active) {
        // The active read keeps the opened stream: its read and close
        // messages carry the opened stream's core, which differs from the
        // announced one when the back end made a new handle on the same data.
        std::int64_t length = waiting->GetRawLength();
        // The length had to be read before this, because erasing invalidates the iterator.
        m_waiting.erase(waiting);
        m_active.push_back(ActiveRead{stream, 0, length});
        stream.Register(GLIB_NewCallback(this, &GLOB_DocProgressMonitor::OnStreamRead));
        stream.Register(GLIB_NewCallback(this, &GLOB_DocProgressMonitor::OnStreamClose));
    }
    Update();
}

void GLOB_DocProgressMonitor::OnStreamRead(GLOB_StreamReadMessage* message) {
    // The position only moves forward, so reading a stream again from its start does not lower the
    // progress.
    auto it = std::find_if(m_active.begin(), m_active.end(),
                           [&](const ActiveRead& a) { return a.stream.IsSameCore(message->GetStream()); });
    if (it == m_active.end())
        GLIB_TRACE(GLIB_TRACE_WARNING, "Received stream read message from unmonitored stream.");
    else
        it->position = std::max(it->position, message->GetRawPosition());
    Update();
}

void GLOB_DocProgressMonitor::OnStreamClose(GLOB_StreamCloseMessage* message) {
    auto it = std::find_if(m_active.begin(), m_active.end(),
                           [&](const ActiveRead& a) { return a.stream.IsSameCore(message->GetStream()); });
    if (it != m_active.end()) {
        // The full length counts even if reading stopped early: a 1000-byte stream closed at 300
        // adds 1000, so skipped bytes do not hold progress below the end.
        m_completed += it->length;
        m_active.erase(it);
        message->GetStream().Unregister(this);
    }
    // Once nothing is waiting or active, the interval is bypassed so that the final value is not
    // held back.
    if (m_waiting.empty() && m_active.empty()) m_lastReport = GNRC_Clock::NowMilliseconds() - 2 * m_intervalMs;
    ReportFromClose(std::max(GetProgress(), CurrentValue()));
}

void GLOB_DocProgressMonitor::OnOtherStreamRead(GLOB_StreamReadMessage*) {
    GNRC_CancelCallback::ReportProgress(GetProgress());
}

void GLOB_DocProgressMonitor::OnOtherStreamClose(GLOB_StreamCloseMessage* message) {
    message->GetStream().Unregister(this);
    ReportFromClose(GetProgress());
}

// Streams are closed from destructors, which cannot let the cancel exception
// through and drop it: a cancel seen here is kept and thrown by the next
// report that can throw (a read, an open or the operation's own report).
void GLOB_DocProgressMonitor::ReportFromClose(double value) {
    // OnProgress is called directly here, so the value has to be stored by hand.
    if (value > GetProgress()) SetProgress(value);
    if (OnProgress(GetProgress())) m_cancelPending = true;
}

double GLOB_DocProgressMonitor::CurrentValue() const {
    std::int64_t done = m_completed;
    // An active read counts for no more than its announced length. With start 0.2, range 0.6,
    // total 1000, 300 bytes completed and a read at 200 of 400, the result is 0.2 + 0.5 * 0.6 =
    // 0.5. Without announced bytes it is the start.
    for (const ActiveRead& a : m_active) done += std::min(a.position, a.length);
    double fraction = m_total > 0 ? static_cast<double>(done) / static_cast<double>(m_total) : 0.0;
    return m_start + fraction * m_range;
}

// Announcing more streams enlarges the total and lowers the computed share; taking the larger
// value keeps the reported progress from going back.
void GLOB_DocProgressMonitor::Update() { GNRC_CancelCallback::ReportProgress(std::max(GetProgress(), CurrentValue())); }

bool GLOB_DocProgressMonitor::OnProgress(double value) {
    if (!m_outer) return false;
    // A kept cancel is answered before the time check, so the interval cannot delay it. It stays
    // set until Restart or Prepare.
    if (m_cancelPending) return true;
    std::int64_t now = GNRC_Clock::NowMilliseconds();
    // Within the interval the outer callback is not asked, so its cancel is noticed at the next
    // report that gets through.
    if (now - m_lastReport < m_intervalMs) return false;
    m_lastReport = now;
    try {
        return m_outer->ReportProgress(value);
    } catch (const GLIB_Exception& e) {
        // The outer cancel exception becomes a return value, which lets ReportFromClose keep it
        // instead of throwing; other exceptions pass through.
        if (e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode) return true;
        throw;
    }
}
