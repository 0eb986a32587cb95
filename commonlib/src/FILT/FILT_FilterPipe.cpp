#include "FILT/FILT_FilterPipe.h"

#include <climits>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"

FILT_FilterPipe::FILT_FilterPipe(int bufferSize) : m_buffers(2, nullptr), m_bufferSize(bufferSize) {}

FILT_FilterPipe::~FILT_FilterPipe() {
    for (FILT_Filter* f : m_filters) delete f;
    for (std::size_t i = 1; i + 1 < m_buffers.size(); ++i) delete m_buffers[i];
}

bool FILT_FilterPipe::Insert(int index, FILT_Filter* filter) {
    const int n = GetFilterCount();
    const bool hadFilters = n > 0;
    m_filters.insert(m_filters.begin() + index, filter);
    int position = -1;
    if (hadFilters && index < n)
        position = index + 1;
    else if (index > 0)
        position = index;
    if (position < 0) return true;
    FILT_FilterBuffer* buffer = GLIB_NewOrNull<FILT_FilterBuffer>(__LINE__, __FILE__, m_bufferSize);
    if (!buffer) return false;
    m_buffers.insert(m_buffers.begin() + position, buffer);
    return true;
}

namespace {
// Clears the caller's entries when ProcessBytes leaves, also by an exception.
struct CallerEntries {
    std::vector<FILT_FilterBuffer*>& buffers;
    ~CallerEntries() {
        buffers.front() = nullptr;
        buffers.back() = nullptr;
    }
};
}  // namespace

void FILT_FilterPipe::ThrowStalled(int stage) {
    m_currentStage = stage;
    GLIB_THROW(GLIB_Exception, 1130003,
               "FILT_FilterPipe: stage " << stage << " (" << m_filters[static_cast<std::size_t>(stage)]->GetName()
                                         << ") makes no progress and does not finish");
}

void FILT_FilterPipe::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    const int n = GetFilterCount();
    if (n == 0) {
        in.CopyTo(out);
        if (in.IsEndOfData() && in.DataAvailable() == 0) out.SetEndOfData();
        return;
    }
    m_buffers.front() = &in;
    m_buffers.back() = &out;
    CallerEntries guard{m_buffers};
    if (m_currentStage < 0) m_currentStage = 0;
    if (m_currentStage > n - 1) m_currentStage = n - 1;

    // A stage that neither reads, writes nor changes its output's end of data
    // leaves every buffer as it was. When the stages keep calling each other
    // like that, no further call can change anything: the pipe would spin for
    // ever. That happens only when a filter breaks the contract (for instance
    // one that stops without finishing at end of data); the call then ends
    // with an error instead.
    const int stallLimit = 4 * (n + 1) + 8;
    int idleCalls = 0;
    int idleLowest = INT_MAX;

    while (m_currentStage >= 0 && m_currentStage <= n - 1) {
        const int i = m_currentStage;
        FILT_FilterBuffer& stageIn = *m_buffers[static_cast<std::size_t>(i)];
        FILT_FilterBuffer& stageOut = *m_buffers[static_cast<std::size_t>(i) + 1];
        const unsigned char* readBefore = stageIn.GetReadPosition();
        const unsigned char* writeBefore = stageOut.GetWritePosition();
        const bool eodBefore = stageOut.IsEndOfData();
        const bool atEnd = stageIn.IsEndOfData() && stageIn.DataAvailable() == 0 && stageOut.SpaceRemaining() > 0 &&
                           !eodBefore;

        m_filters[static_cast<std::size_t>(i)]->ProcessBytes(stageIn, stageOut);

        const bool progress = stageIn.GetReadPosition() != readBefore ||
                              stageOut.GetWritePosition() != writeBefore ||
                              stageOut.IsEndOfData() != eodBefore;
        if (progress) {
            idleCalls = 0;
            idleLowest = INT_MAX;
            m_idleAtEnd = 0;
        } else {
            ++idleCalls;
            if (i < idleLowest) idleLowest = i;
            // The last stage is called once per call of the pipe, so a stage
            // that ignores end of data is also counted across calls.
            if (atEnd && ++m_idleAtEnd > kIdleAtEndLimit) ThrowStalled(i);
            if (idleCalls > stallLimit) {
                // Stage 0 waiting on the caller's input, which may still grow:
                // hand control back so that the caller can add bytes.
                if (idleLowest == 0 && !in.IsEndOfData()) return;
                ThrowStalled(idleLowest);
            }
        }

        if (stageIn.GetReadPosition() >= stageIn.GetWritePosition() && !stageIn.IsEndOfData() &&
            stageOut.GetWritePosition() != stageOut.GetCapacityEnd()) {
            stageIn.Rewind();
            --m_currentStage;
        } else {
            ++m_currentStage;
        }
    }
}
