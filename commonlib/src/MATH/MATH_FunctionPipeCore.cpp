/*
 * Checks the joints of a function chain at construction, then evaluates it stage by stage.
 * Intermediate values alternate between two buffers sized for the widest stage, and the last stage
 * writes straight to the caller's output. The double path clips at each stage; the byte path hands
 * bytes from stage to stage, so intermediate results are rounded to 8 bits. Stages must have a
 * core, since it is used without a null test.
 */
#include "MATH/MATH_FunctionPipeCore.h"

#include <algorithm>
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"

namespace {
std::string IntervalText(const MATH_Interval& i) {
    GLIB_OStringStream os;
    os << "[ " << i.first << ", " << i.second << " ]";
    return os.str();
}
}  // namespace

MATH_FunctionPipeCore::MATH_FunctionPipeCore(const std::vector<MATH_Function>& stages, double tolerance)
    : m_stages(stages) {
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < m_stages.size(); ++i) {
        // The temporary counted pointer ends with this statement; the raw pointer stays valid
        // because m_stages still holds the core.
        const MATH_FunctionCore* a = m_stages[i].GetCore().Get();
        const MATH_FunctionCore* b = m_stages[i + 1].GetCore().Get();
        int outputs = a->GetOutputCount();
        int inputs = b->GetInputCount();
        if (outputs != inputs) {
            std::vector<std::string> params{std::to_string(outputs), std::to_string(i), std::to_string(inputs)};
            throw MATH_Exception(1203001, params, "In Constructor", __FILE__, __LINE__);
        }
        std::vector<MATH_Interval> range = a->GetRange();
        std::vector<MATH_Interval> domain = b->GetDomain();
        for (size_t j = 0; j < range.size() && j < domain.size(); ++j) {
            // With tolerance 1/65535 (about 0.000015), an upper bound of 1.00001 passes against 1,
            // while 1.0001 is refused.
            if (range[j].first < domain[j].first - tolerance || range[j].second > domain[j].second + tolerance) {
                std::vector<std::string> params{std::to_string(j), std::to_string(i), IntervalText(range[j]),
                                                IntervalText(domain[j])};
                throw MATH_Exception(1203002, params, "In Constructor", __FILE__, __LINE__);
            }
        }
    }
}

std::vector<MATH_Interval> MATH_FunctionPipeCore::GetDomain() const {
    if (m_stages.empty()) return {};
    return m_stages.front().GetDomain();
}

std::vector<MATH_Interval> MATH_FunctionPipeCore::GetRange() const {
    if (m_stages.empty()) return {};
    return m_stages.back().GetRange();
}

// True is certain but false is not: two stages that undo each other still give false. An empty
// pipe gives true.
bool MATH_FunctionPipeCore::IsIdentity() const {
    for (const MATH_Function& f : m_stages)
        if (!f.GetCore()->IsIdentity()) return false;
    return true;
}

// Inputs count too, because a buffer also holds the first stage's inputs: stages 5 to 3 and 3 to 4
// give 5.
int MATH_FunctionPipeCore::LargestWidth() const {
    int d = 0;
    for (const MATH_Function& f : m_stages) {
        int w = f.GetCore()->GetOutputCount();
        int v = f.GetCore()->GetInputCount();
        if (w > d) d = w;
        if (v > d) d = v;
    }
    return d;
}

void MATH_FunctionPipeCore::Evaluate(const double* in, double* out, int count) const {
    if (m_stages.empty() || count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    const size_t d = static_cast<size_t>(LargestWidth());
    // Stage inputs are clipped in place, so even the first stage works on a
    // copy of the caller's inputs.
    std::vector<double> buffers[2] = {std::vector<double>(n * d), std::vector<double>(n * d)};
    const size_t m = static_cast<size_t>(m_stages.front().GetCore()->GetInputCount());
    std::copy(in, in + n * m, buffers[0].begin());
    for (size_t k = 0; k < m_stages.size(); ++k) {
        // Source and target are never the same buffer: with three stages the values go from buffer
        // 0 to 1, back to 0, then to out.
        double* source = buffers[k % 2].data();
        double* target = k + 1 == m_stages.size() ? out : buffers[(k + 1) % 2].data();
        m_stages[k].GetCore()->EvaluateClipped(source, target, count);
    }
}

void MATH_FunctionPipeCore::EvaluateBytes(const unsigned char* in, unsigned char* out, int count) const {
    if (m_stages.empty() || count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    const size_t d = static_cast<size_t>(LargestWidth());
    std::vector<unsigned char> buffers[2] = {std::vector<unsigned char>(n * d), std::vector<unsigned char>(n * d)};
    const unsigned char* source = in;
    for (size_t k = 0; k < m_stages.size(); ++k) {
        // Byte inputs are not modified, so the first stage reads the caller's buffer without a
        // copy. Later stages read the buffer the previous one filled and write the other.
        unsigned char* target = k + 1 == m_stages.size() ? out : buffers[k % 2].data();
        m_stages[k].GetCore()->EvaluateBytes(source, target, count);
        source = target;
    }
}
