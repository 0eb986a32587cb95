/*
 * Keeps a sampled function as a grid of packed integers and interpolates between them. Every
 * constructor goes through Init, which checks the limits, sets default Encode and Decode, and
 * sizes the sample bytes and work areas; the samples are then filled from stream data, raw bytes,
 * another function or a mix of colours. GetRawValue and SetRawValue are the bit-level access on
 * which the sample methods, the function sampler and Evaluate rest. Evaluate maps an input through
 * Domain and Encode to a grid cell, blends the raw corner values and applies Decode last. Changing
 * Encode or Decode leaves the stored integers alone and changes what they mean.
 */
#include "CPDF/CPDF_SampleTable.h"
#include "CPDF/iCPDF_DecodedPrefix.h"

#include <cmath>

#include "CPDF/CPDF_FunctionPairs.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

// These are the widths for which SampleDataSize has a formula. At most 32 bits also lets
// GetRawValue gather a value in its 64-bit accumulator.
bool IsValidWidth(unsigned bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 12 || bits == 16 || bits == 24 || bits == 32;
}

CPDF_IntervalSet DefaultSet(int count) { return CPDF_IntervalSet(count); }
}  // namespace

CPDF_SampleTable::CPDF_SampleTable() {
    // Init demands as many Domain intervals as Size entries, so this relies on a default interval
    // set holding one interval. One output of 8 bits at two points gives the two bytes set below.
    Init({2}, 8, CPDF_IntervalSet(), CPDF_IntervalSet());
    m_samples[0] = 0;
    m_samples[1] = 255;
}

CPDF_SampleTable::CPDF_SampleTable(const GLOB_StreamData& data, const std::vector<int32_t>& size,
                                   unsigned bitsPerSample, const CPDF_IntervalSet& domain,
                                   const CPDF_IntervalSet& range) {
    // Init has to come first: the length of m_samples tells the reader how many decoded bytes are
    // wanted, and Load copies into that buffer.
    Init(size, bitsPerSample, domain, range);
    Load(iCPDF_ReadDecodedPrefix(data, m_samples.size()));
}

CPDF_SampleTable::CPDF_SampleTable(const unsigned char* bytes, const std::vector<int32_t>& size,
                                   unsigned bitsPerSample, const CPDF_IntervalSet& domain,
                                   const CPDF_IntervalSet& range) {
    Init(size, bitsPerSample, domain, range);
    for (size_t i = 0; i < m_samples.size(); ++i) m_samples[i] = bytes[i];
}

// Walks all grid points in batches, turns each point into function inputs by running Encode
// backwards, and stores the results as raw integers. The grid has one dimension per Domain
// interval of the function, so size needs as many entries or Init throws.
CPDF_SampleTable::CPDF_SampleTable(const MATH_Function& function, const std::vector<int32_t>& size,
                                   unsigned bitsPerSample, int budget) {
    std::vector<MATH_Interval> d = function.GetDomain();
    std::vector<MATH_Interval> r = function.GetRange();
    CPDF_IntervalSet domain(static_cast<int>(d.size())), range(static_cast<int>(r.size()));
    for (size_t i = 0; i < d.size(); ++i) domain.SetInterval(static_cast<int>(i), d[i].first, d[i].second);
    for (size_t i = 0; i < r.size(); ++i) range.SetInterval(static_cast<int>(i), r[i].first, r[i].second);
    Init(size, bitsPerSample, domain, range);

    const int m = m_m, n = m_n;
    const size_t mm = static_cast<size_t>(m), nn = static_cast<size_t>(n);
    const uint64_t points = GetNumSamplePoints();
    int widest = m > n ? m : n;
    if (widest < 1) widest = 1;
    // The budget is divided by the larger of the input and output counts, so neither buffer
    // exceeds it unless one point alone does. With 3 inputs, 4 outputs and the default budget a
    // batch is 6144 / 4 = 1536 points.
    int perBatch = (budget > 0 ? budget : 6144) / widest;
    if (perBatch < 1) perBatch = 1;
    std::vector<double> in(static_cast<size_t>(perBatch) * mm), out(static_cast<size_t>(perBatch) * nn);
    std::vector<uint32_t> ints(static_cast<size_t>(n));
    std::vector<int32_t> coords(static_cast<size_t>(m));
    MATH_Function::CorePointer core = function.GetCore();
    for (uint64_t first = 0; first < points; first += static_cast<uint64_t>(perBatch)) {
        const uint64_t left = points - first;
        int batch = left < static_cast<uint64_t>(perBatch) ? static_cast<int>(left) : perBatch;
        for (int k = 0; k < batch; ++k) {
            IndexToCoordinates(first + static_cast<uint64_t>(k), coords);
            for (int i = 0; i < m; ++i) {
                double e0 = m_encode.GetMin(i), e1 = m_encode.GetMax(i);
                double d0 = m_domain.GetMin(i), d1 = m_domain.GetMax(i);
                // Inverse of the mapping in Evaluate. With Size 5, Encode 0 to 4 and Domain 0 to
                // 1, coordinate 2 gives 0.5. An input with a single sample has Encode 0 to 0 and
                // would divide by zero, so it is sampled at the lower Domain bound.
                double x = e1 == e0 ? d0 : (coords[static_cast<size_t>(i)] - e0) * (d1 - d0) / (e1 - e0) + d0;
                in[static_cast<size_t>(k) * mm + static_cast<size_t>(i)] = x;
            }
        }
        core->Evaluate(in.data(), out.data(), batch);
        for (int k = 0; k < batch; ++k) {
            // Init left Decode equal to the function's Range, so the integers are scaled to that
            // Range.
            CPDF_EncodeInts(m_decode, &out[static_cast<size_t>(k) * nn], ints.data(), static_cast<int>(m_bits), 1);
            for (size_t j = 0; j < nn; ++j) SetRawValue((first + static_cast<uint64_t>(k)) * nn + j, ints[j]);
        }
    }
}

// Each colour becomes an input with two samples, absent and fully present, and the grid holds
// every combination. The first colour sets the number of outputs; components that another colour
// lacks count as 0. Init refuses more than kMaxInterpolatedInputs colours, as each one has a Size
// of 2.
CPDF_SampleTable::CPDF_SampleTable(const std::vector<std::vector<double>>& colours, unsigned bitsPerSample) {
    const int k = static_cast<int>(colours.size());
    const int n = colours.empty() ? 0 : static_cast<int>(colours[0].size());
    Init(std::vector<int32_t>(static_cast<size_t>(k), 2), bitsPerSample, DefaultSet(k), DefaultSet(n));
    CPDF_IntervalSet decode(n);
    for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        bool negative = false;
        for (const auto& c : colours) {
            double a = static_cast<size_t>(j) < c.size() ? c[static_cast<size_t>(j)] : 0.0;
            sum += std::fabs(a);
            if (a < 0) negative = true;
        }
        // Decode spans the sum of the magnitudes, because components in 0 to 1 can't mix to more
        // than their sum. Values 0.5 and 0.4 give Decode 0 to 0.9, while their mix is 0.7. A
        // negative component makes the span symmetric about 0.
        decode.SetInterval(j, negative ? -sum : 0.0, sum);
    }
    // Decode must be in place before the first SetSample, which encodes through it; a later change
    // would alter the meaning of the samples already stored.
    SetDecode(decode);
    std::vector<double> v(static_cast<size_t>(n));
    const uint64_t points = GetNumSamplePoints();
    for (uint64_t p = 0; p < points; ++p) {
        for (auto& x : v) x = 0.0;
        for (int i = 0; i < k; ++i) {
            // Bit i of the point number is the coordinate of input i, since each Size is 2 and the
            // first input varies fastest. Point 5 (binary 101) mixes colours 0 and 2.
            if (((p >> i) & 1) == 0) continue;
            const auto& c = colours[static_cast<size_t>(i)];
            for (int j = 0; j < n; ++j) {
                double a = static_cast<size_t>(j) < c.size() ? c[static_cast<size_t>(j)] : 0.0;
                double& x = v[static_cast<size_t>(j)];
                // Combines as 1 - (1 - a)(1 - x), so the order of the colours doesn't matter: 0.5
                // and 0.4 give 0.9 - 0.2 = 0.7.
                x = a + x - a * x;
            }
        }
        SetSample(p, v.data());
    }
}

CPDF_SampleTable::~CPDF_SampleTable() = default;

// The constructor used here resets the order, Encode and Decode, so they are carried over
// afterwards. Encode and Decode are passed on just when set explicitly; otherwise the copy's
// Decode would stop following its Range. The caller owns the result.
CPDF_SampleTable* CPDF_SampleTable::Clone() const {
    CPDF_SampleTable* copy = GLIB_NEW CPDF_SampleTable(m_samples.data(), m_size, m_bits, m_domain, m_range);
    copy->m_order = m_order;
    if (m_hasEncode) copy->SetEncode(m_encode);
    if (m_hasDecode) copy->SetDecode(m_decode);
    return copy;
}

std::string CPDF_SampleTable::CheckLimits(const std::vector<int32_t>& size, int outputs) {
    GLIB_OStringStream os;
    if (size.size() > static_cast<size_t>(kMaxInputs)) {
        os << "Sampled function has too many inputs (at most " << kMaxInputs << "), found: " << size.size();
        return os.str();
    }
    // No outputs count as one, so that the grid itself is still held to the limit.
    uint64_t values = outputs > 0 ? static_cast<uint64_t>(outputs) : 1;
    int active = 0;
    for (int32_t s : size) {
        if (s < 1) {
            os << "Sampled function Size entries should be positive, found: " << s;
            return os.str();
        }
        if (s >= 2) ++active;
        values *= static_cast<uint64_t>(s);
        // Tested after each factor, not at the end: the running product is then small enough that
        // the next 31-bit size can't overflow 64 bits.
        if (values > kMaxValues) {
            os << "Sampled function sample table is too large (more than " << kMaxValues << " values)";
            return os.str();
        }
    }
    // Needed besides the value limit because Evaluate visits 2 to the power of this count corners
    // per output. Seventeen inputs of Size 2 with one output make just 131072 values, yet are
    // refused here.
    if (active > kMaxInterpolatedInputs) {
        os << "Sampled function has too many inputs with more than one sample (at most " << kMaxInterpolatedInputs
           << "), found: " << active;
        return os.str();
    }
    return std::string();
}

// Can be called again to reshape a table: it clears the samples, sets the order to 1 and drops any
// explicit Encode and Decode. All checks come before the first assignment, so a refused call
// leaves the table as it was.
void CPDF_SampleTable::Init(const std::vector<int32_t>& size, unsigned bitsPerSample, const CPDF_IntervalSet& domain,
                            const CPDF_IntervalSet& range) {
    if (!IsValidWidth(bitsPerSample))
        GLIB_FATAL("Illegal bits per sample: " << bitsPerSample
                                               << " (must be one of 1, 2, 4, 8, 12, 16, 24, or 32).");
    std::string refusal = CheckLimits(size, range.GetCount());
    if (!refusal.empty()) throw CPDF_Exception(1128008, refusal.c_str(), __FILE__, __LINE__);
    if (domain.GetCount() != static_cast<int>(size.size()))
        GLIB_THROW(CPDF_Exception, 1128008,
                   "Sample table Size has " << size.size() << " entries for a Domain of " << domain.GetCount()
                                            << " intervals");
    m_size = size;
    m_bits = bitsPerSample;
    m_domain = domain;
    m_range = range;
    m_n = range.GetCount();
    m_m = domain.GetCount();
    m_order = 1;
    m_hasEncode = m_hasDecode = false;
    // Both resets read the members set above: the Encode default needs m_size and m_m, the Decode
    // default needs m_range.
    ResetEncode();
    ResetDecode();
    m_strides.assign(static_cast<size_t>(m_m), 0);
    m_active.clear();
    uint64_t stride = 1;
    for (int i = 0; i < m_m; ++i) {
        // The stride is the product of the sizes before this input: Size [4 3] gives strides 1 and
        // 4. Inputs with one sample stay out of m_active, as they have no neighbour to blend with
        // and would double the corners for nothing.
        m_strides[static_cast<size_t>(i)] = stride;
        stride *= static_cast<uint64_t>(m_size[static_cast<size_t>(i)]);
        if (m_size[static_cast<size_t>(i)] >= 2) m_active.push_back(i);
    }
    m_samples.assign(static_cast<size_t>(SampleDataSize()), 0);
    // One slot per corner of a grid cell, which is a single slot when no input is active.
    m_corners.assign(size_t{1} << m_active.size(), 0.0);
    m_x.assign(static_cast<size_t>(m_m), 0.0);
}

void CPDF_SampleTable::SetDomain(const CPDF_IntervalSet& domain) {
    if (domain.GetCount() != m_m)
        GLIB_THROW(CPDF_Exception, 1128006, "Domain of " << domain.GetCount() << " intervals for " << m_m << " inputs");
    m_domain = domain;
    if (!m_hasEncode) ResetEncode();
}

// Without an explicit Decode the new Range also becomes the Decode, so stored samples change
// meaning: raw 255 at 8 bits moves from 1 to 2 when the Range goes from 0 to 1 to 0 to 2.
void CPDF_SampleTable::SetRange(const CPDF_IntervalSet& range) {
    if (range.GetCount() != m_n)
        GLIB_THROW(CPDF_Exception, 1128006, "Range of " << range.GetCount() << " intervals for " << m_n << " outputs");
    m_range = range;
    if (!m_hasDecode) ResetDecode();
}

void CPDF_SampleTable::SetEncode(const CPDF_IntervalSet& encode) {
    if (encode.GetCount() != m_m)
        GLIB_THROW(CPDF_Exception, 1128006, "Encode of " << encode.GetCount() << " pairs for " << m_m << " inputs");
    m_encode = encode;
    m_hasEncode = true;
}

// Doesn't re-encode the samples. The flag makes Decode independent of later SetRange calls and has
// ToObject write it out.
void CPDF_SampleTable::SetDecode(const CPDF_IntervalSet& decode) {
    if (decode.GetCount() != m_n)
        GLIB_THROW(CPDF_Exception, 1128006, "Decode of " << decode.GetCount() << " pairs for " << m_n << " outputs");
    m_decode = decode;
    m_hasDecode = true;
}

// The default maps the Domain onto the whole grid: Size 5 gives Encode 0 to 4.
void CPDF_SampleTable::ResetEncode() {
    m_encode = CPDF_IntervalSet(m_m);
    for (int i = 0; i < m_m; ++i) m_encode.SetInterval(i, 0.0, static_cast<double>(m_size[static_cast<size_t>(i)] - 1));
    m_hasEncode = false;
}

void CPDF_SampleTable::ResetDecode() {
    m_decode = m_range;
    m_hasDecode = false;
}

uint64_t CPDF_SampleTable::GetNumSamplePoints() const {
    uint64_t p = 1;
    for (int32_t s : m_size) p *= static_cast<uint64_t>(s);
    return p;
}

// Rounds up to whole bytes once for the entire table, since rows aren't padded. Three values of 12
// bits take 3 + 2 = 5 bytes for 36 bits.
uint64_t CPDF_SampleTable::SampleDataSize() const {
    uint64_t t = GetNumSamplePoints() * static_cast<uint64_t>(m_n);
    switch (m_bits) {
        case 1: return (t + 7) / 8;
        case 2: return (t + 3) / 4;
        case 4: return (t + 1) / 2;
        case 8: return t;
        case 12: return t + (t + 1) / 2;
        case 16: return 2 * t;
        case 24: return 3 * t;
        case 32: return 4 * t;
        default:
            GLIB_FATAL("Illegal bits per sample: " << m_bits << " (must be one of 1, 2, 4, 8, 12, 16, 24, or 32).");
    }
    return 0;
}

double CPDF_SampleTable::MaxSample() const {
    return m_bits >= 32 ? 4294967295.0 : static_cast<double>((uint64_t{1} << m_bits) - 1);
}

// Gathers the bytes that the value touches, then shifts off the bits after it and masks those
// before it. Index 1 at 12 bits starts at bit 12: from bytes AB CD EF it gathers CDEF and returns
// DEF. Bytes past the end read as 0.
uint32_t CPDF_SampleTable::GetRawValue(uint64_t index) const {
    uint64_t bit = index * m_bits;
    uint64_t byte = bit >> 3;
    unsigned skip = static_cast<unsigned>(bit & 7);
    unsigned needed = skip + m_bits;
    uint64_t acc = 0;
    unsigned got = 0;
    while (got < needed) {
        unsigned char b = byte < m_samples.size() ? m_samples[static_cast<size_t>(byte)] : 0;
        acc = (acc << 8) | b;
        ++byte;
        got += 8;
    }
    acc >>= (got - needed);
    uint64_t mask = (uint64_t{1} << m_bits) - 1;
    return static_cast<uint32_t>(acc & mask);
}

// Writes bit by bit, highest first, so values sharing a byte with this one are kept. Bits of value
// above the sample width are dropped, and writing stops at the end of the data.
void CPDF_SampleTable::SetRawValue(uint64_t index, uint32_t value) {
    uint64_t bit = index * m_bits;
    for (unsigned i = 0; i < m_bits; ++i) {
        uint64_t b = bit + i;
        uint64_t byte = b >> 3;
        if (byte >= m_samples.size()) return;
        unsigned shift = 7 - static_cast<unsigned>(b & 7);
        unsigned v = (value >> (m_bits - 1 - i)) & 1u;
        unsigned char& target = m_samples[static_cast<size_t>(byte)];
        target = static_cast<unsigned char>((target & ~(1u << shift)) | (v << shift));
    }
}

void CPDF_SampleTable::GetSample(uint64_t point, double* values) const {
    double top = MaxSample();
    for (int j = 0; j < m_n; ++j) {
        double raw = GetRawValue(point * static_cast<uint64_t>(m_n) + static_cast<uint64_t>(j));
        // Maps raw 0 to the lower Decode bound and the largest raw value to the upper one: raw 51
        // of 255 with Decode 0 to 1 gives 0.2.
        values[j] = m_decode.GetMin(j) + (m_decode.GetMax(j) - m_decode.GetMin(j)) * raw / top;
    }
}

void CPDF_SampleTable::SetSample(uint64_t point, const double* values) {
    std::vector<uint32_t> ints(static_cast<size_t>(m_n));
    CPDF_EncodeInts(m_decode, values, ints.data(), static_cast<int>(m_bits), 1);
    for (size_t j = 0; j < ints.size(); ++j) SetRawValue(point * static_cast<uint64_t>(m_n) + j, ints[j]);
}

// For grids of two inputs: with Size [4 3], coordinates 1 and 2 are point 1 + 2 * 4 = 9. The
// coordinates aren't checked, so they have to lie within the grid.
void CPDF_SampleTable::GetSample(int32_t c0, int32_t c1, double* values) const {
    GetSample(static_cast<uint64_t>(c0) + static_cast<uint64_t>(c1) * static_cast<uint64_t>(m_size.empty() ? 1 : m_size[0]), values);
}

void CPDF_SampleTable::SetSample(int32_t c0, int32_t c1, const double* values) {
    SetSample(static_cast<uint64_t>(c0) + static_cast<uint64_t>(c1) * static_cast<uint64_t>(m_size.empty() ? 1 : m_size[0]), values);
}

void CPDF_SampleTable::GetSample(const std::vector<int32_t>& coordinates, double* values) const {
    GetSample(CoordinatesToIndex(coordinates), values);
}

void CPDF_SampleTable::SetSample(const std::vector<int32_t>& coordinates, const double* values) {
    SetSample(CoordinatesToIndex(coordinates), values);
}

// Peels off the coordinates as mixed-radix digits, first input first: with Size [4 3], point 9
// gives 1 and 2. Init admits no size below 1, so the division is defined.
void CPDF_SampleTable::IndexToCoordinates(uint64_t point, std::vector<int32_t>& coordinates) const {
    coordinates.resize(static_cast<size_t>(m_m));
    for (int i = 0; i < m_m; ++i) {
        uint64_t s = static_cast<uint64_t>(m_size[static_cast<size_t>(i)]);
        coordinates[static_cast<size_t>(i)] = static_cast<int32_t>(point % s);
        point /= s;
    }
}

// Inverse of IndexToCoordinates for coordinates in the grid. Missing trailing coordinates count as
// 0 and extra ones are ignored.
uint64_t CPDF_SampleTable::CoordinatesToIndex(const std::vector<int32_t>& coordinates) const {
    uint64_t p = 0;
    for (int i = 0; i < m_m && static_cast<size_t>(i) < coordinates.size(); ++i)
        p += static_cast<uint64_t>(coordinates[static_cast<size_t>(i)]) * m_strides[static_cast<size_t>(i)];
    return p;
}

// Although const, this writes the mutable work areas, so calls on the same table must not overlap
// in time.
void CPDF_SampleTable::Evaluate(const double* in, double* out, int count) const {
    const int m = m_m, n = m_n;
    const size_t a = m_active.size();
    const double top = MaxSample();
    for (int k = 0; k < count; ++k) {
        const double* x = in + static_cast<ptrdiff_t>(k) * m;
        double* y = out + static_cast<ptrdiff_t>(k) * n;
        uint64_t base = 0;
        for (int i = 0; i < m; ++i) {
            const int32_t size = m_size[static_cast<size_t>(i)];
            double v = x[i];
            double d0 = m_domain.GetMin(i), d1 = m_domain.GetMax(i);
            double e0 = m_encode.GetMin(i), e1 = m_encode.GetMax(i);
            v = e0 + (e1 - e0) / (d1 - d0) * (v - d0);
            // Written as a negated test so that NaN also becomes 0, for instance from a Domain of
            // zero length; converting NaN to an integer below would be undefined.
            if (!(v >= 0.0)) v = 0.0;
            if (v > size - 1) v = size - 1;
            // The last cell of a row starts at Size - 2; a row of one sample
            // has the one cell 0 and nothing to interpolate.
            int32_t e = static_cast<int32_t>(v);
            // An input at the top of its row takes the last cell with weight 1, so the neighbour
            // at e + 1 exists: with Size 5, v = 4 gives cell 3, weight 1, and v = 2.4 gives cell
            // 2, weight 0.4.
            if (e > size - 2) e = size - 2;
            if (e < 0) e = 0;
            double w = size >= 2 ? v - e : 0.0;
            if (w < 0.0) w = 0.0;
            if (w > 1.0) w = 1.0;
            m_cells[i] = e;
            m_weights[i] = w;
            base += static_cast<uint64_t>(e) * m_strides[static_cast<size_t>(i)];
        }
        for (int j = 0; j < n; ++j) {
            const size_t corners = size_t{1} << a;
            for (size_t c = 0; c < corners; ++c) {
                uint64_t p = base;
                // Bit b of the corner number selects the upper neighbour along the b-th active
                // input; the reduction below depends on this numbering.
                for (size_t b = 0; b < a; ++b)
                    if ((c >> b) & 1) p += m_strides[static_cast<size_t>(m_active[b])];
                m_corners[c] = GetRawValue(p * static_cast<uint64_t>(n) + static_cast<uint64_t>(j));
            }
            // Reduce one input at a time, the first input innermost.
            size_t remaining = corners;
            // Corners 2c and 2c + 1 differ just in the input being reduced, and writing to slot c
            // never destroys a pair still to be read. Corners 10, 20, 30, 40 with weights 0.5 and
            // 0.25 become 15, 35 and then 20.
            for (size_t b = 0; b < a; ++b) {
                double w = m_weights[m_active[b]];
                remaining >>= 1;
                for (size_t c = 0; c < remaining; ++c)
                    m_corners[c] = (1.0 - w) * m_corners[2 * c] + w * m_corners[2 * c + 1];
            }
            double dmin = m_decode.GetMin(j), dmax = m_decode.GetMax(j);
            // Decode is linear, so applying it once to the blended raw value equals decoding every
            // corner first.
            y[j] = dmin + (dmax - dmin) / top * m_corners[0];
        }
    }
}

// Expects Init to have sized and zeroed m_samples: short data leaves the remaining samples 0, and
// surplus bytes are ignored.
void CPDF_SampleTable::Load(const std::string& bytes) {
    size_t n = bytes.size() < m_samples.size() ? bytes.size() : m_samples.size();
    for (size_t i = 0; i < n; ++i) m_samples[i] = static_cast<unsigned char>(bytes[i]);
}

GLOB_Object CPDF_SampleTable::ToObject(GLOB_Doc& doc) const {
    // With an invalid document the objects are made in the scratch document, and the caller's
    // handle isn't changed.
    GLOB_Doc d = doc.IsValid() ? doc : GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object dict = d.NewDict(8, false);
    dict.PutInteger("FunctionType", 0);
    dict.PutKey("Range", m_range.ToObject(&d));
    dict.PutKey("Domain", m_domain.ToObject(&d));
    GLOB_Object size = d.NewArray(m_m, false);
    for (int i = 0; i < m_m; ++i) size.PutAt(i, d.NewInteger(m_size[static_cast<size_t>(i)], false));
    dict.PutKey("Size", size);
    dict.PutInteger("BitsPerSample", static_cast<int32_t>(m_bits));
    dict.PutInteger("Order", m_order);
    // Left out when not set, because a reader of a type 0 function assumes the same defaults: 0 to
    // Size - 1 for Encode and the Range for Decode.
    if (m_hasEncode) dict.PutKey("Encode", m_encode.ToObject(&d));
    if (m_hasDecode) dict.PutKey("Decode", m_decode.ToObject(&d));
    std::string bytes(m_samples.begin(), m_samples.end());
    return d.NewStream(GLOB_StreamData(bytes), dict);
}
