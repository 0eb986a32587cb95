/*
 * Keeps a sampled function in two forms at once: the stream object with its dictionary entries,
 * and a CPDF_SampleTable that does the evaluating. Reading goes from object to table, with the
 * entries checked before a table is built; building from samples goes the other way, from table to
 * object. Domain and range are held a third time in the core. Because evaluation looks at the
 * table alone, the setters here change the table together with the dictionary or the base class,
 * and a new setter must do the same or the forms drift apart.
 */
#include "CPDF/CPDF_SampledFunction.h"

#include "CPDF/CPDF_FunctionPairs.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

CPDF_SampledFunction::CPDF_SampledFunction() {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    // The table has to exist before the lines below, which write it out as the object and copy its
    // domain and range into the core.
    Sub().m_table.reset(GLIB_NEW CPDF_SampleTable());
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    m_object = Sub().m_table->ToObject(scratch);
    Sub().m_domain = Sub().m_table->GetDomain();
    Sub().m_range = Sub().m_table->GetRange();
}

CPDF_SampledFunction::CPDF_SampledFunction(GLOB_Doc& doc, const GLOB_StreamData& samples,
                                           const std::vector<int32_t>& size, unsigned bitsPerSample,
                                           const CPDF_IntervalSet& domain, const CPDF_IntervalSet& range) {
    // Here the table comes first and the stream is written from it, the reverse of Read. Read and
    // its checks on the entries are not involved, so size, bitsPerSample and the two interval sets
    // reach the table as the caller gave them.
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Sub().m_table.reset(GLIB_NEW CPDF_SampleTable(samples, size, bitsPerSample, domain, range));
    Sub().m_domain = domain;
    Sub().m_range = range;
    m_object = Sub().m_table->ToObject(doc);
}

CPDF_SampledFunction::CPDF_SampledFunction(const GLOB_Object& obj) {
    // Read takes a reference to the core in its first line, so the core must be in place before
    // the call.
    m_subCore = SubCorePointer(GLIB_NEW Core);
    Read(obj);
}

CPDF_SampledFunction::CPDF_SampledFunction(const CPDF_SampleTable& table) {
    m_subCore = SubCorePointer(GLIB_NEW Core);
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // The caller's table is not adopted. Read builds a table of its own from the written stream
    // and applies the same checks as for any other object, so this constructor can throw 1128008
    // too.
    Read(table.ToObject(scratch));
}

// The entries of a stream live in its dictionary, so that is what the setters must edit; an object
// of another type is returned as it is.
GLOB_Object CPDF_SampledFunction::Dict() const {
    return m_object.GetType() == GLOB_TypeStream ? m_object.GetStreamDict() : m_object;
}

// Parses into local variables and stores the result in the last four statements. An exception from
// the checks or from building the table therefore leaves the previous table, domain, range and
// object in place.
void CPDF_SampledFunction::Read(const GLOB_Object& obj) {
    Core& core = Sub();
    CPDF_IntervalSet domain, range;
    std::string message;
    if (!ValidateCommonEntries(obj, 0, GLOB_TypeStream, false, domain, range, message))
        throw CPDF_Exception(1128008, message.c_str(), __FILE__, __LINE__);
    // m is the number of inputs and n the number of outputs. Size and Encode are measured against
    // m, Decode against n.
    const int m = domain.GetCount();
    const int n = range.GetCount();
    std::vector<int32_t> size;
    unsigned bits = 0;
    int order = 1;
    CPDF_IntervalSet decode, encode;
    bool hasDecode = false, hasEncode = false;
    {
        // The stream writes into message and lives only in this block, so it is gone by the time
        // message is tested below. Faults in the entries are collected here instead of thrown one
        // by one, and a single exception can name several.
        CPDF_ValidationStream vs(&message);
        GLOB_Object value;
        bool sizeValid = true;
        if (!obj.Lookup("Size", value)) {
            vs << "Sampled function is missing Size entry.";
            sizeValid = false;
        } else if (value.GetType() == GLOB_TypeArray) {
            int length = value.Length();
            if (length != m) {
                vs << "Sampled function Size entry does not match Domain.  Size"
                   << "Size should be length " << m << ", found: " << length;
                sizeValid = false;
            }
            // The entries are examined even when the length is wrong, so both kinds of fault can
            // be reported. The loop stops at the first bad entry, which leaves size incomplete;
            // sizeValid records that.
            for (int i = 0; i < length; ++i) {
                GLOB_Object e = value.GetAt(i);
                if (e.GetType() != GLOB_TypeInteger) {
                    vs << "Sampled function Size array entries should be integers, found: "
                       << GLOB_Object::TypeName(e.GetType());
                    sizeValid = false;
                    break;
                }
                if (e.GetInteger() < 1) {
                    vs << "Sampled function Size entries should be positive, found: " << e.GetInteger();
                    sizeValid = false;
                    break;
                }
                size.push_back(e.GetInteger());
            }
        } else if (m != 1) {
            // A Size that is not an array is accepted for one input only. With m = 1 the integer
            // 256 means the same as [256]; with m = 2 it is refused here.
            vs << "Sampled function Size entry should be type Array, found " << GLOB_Object::TypeName(value.GetType());
            sizeValid = false;
        } else if (value.GetType() == GLOB_TypeInteger) {
            if (value.GetInteger() >= 1) {
                size.push_back(value.GetInteger());
            } else {
                vs << "Sampled function Size entries should be positive, found: " << value.GetInteger();
                sizeValid = false;
            }
        } else {
            vs << "Sampled function Size can be integer, found: " << GLOB_Object::TypeName(value.GetType());
            sizeValid = false;
        }
        // The limits are worked out from size and n, which makes sense only when size holds one
        // positive number for each input. After a fault in Size the step is skipped, as that fault
        // already stops the read.
        if (sizeValid) {
            // The table's work areas and the sample buffer have limits; a
            // file must not make the table overflow them.
            std::string refusal = CPDF_SampleTable::CheckLimits(size, n);
            if (!refusal.empty()) vs << refusal;
        }

        if (!obj.Lookup("BitsPerSample", value)) {
            vs << "Sampled function missing BitsPerSample entry.";
        } else if (value.GetType() != GLOB_TypeInteger) {
            vs << "Sampled function BitsPerSample must be an Integer, found: " << GLOB_Object::TypeName(value.GetType());
        } else {
            // A value outside the list leaves bits at 0, but it also puts text in message, so the
            // table is never built with 0 bits.
            int b = value.GetInteger();
            if (b == 1 || b == 2 || b == 4 || b == 8 || b == 12 || b == 16 || b == 24 || b == 32)
                bits = static_cast<unsigned>(b);
            else
                vs << "Sampled function BitsPerComponent must be one of 1, 2, 4, 8, 12, 16, 24, 23.  Found: " << b;
        }

        // Order is optional. Without the entry the value stays 1, set at the declaration.
        if (obj.Lookup("Order", value)) {
            if (value.GetType() != GLOB_TypeInteger)
                vs << "Sampled function Order entry must be an Integer, found: " << GLOB_Object::TypeName(value.GetType());
            else if (value.GetInteger() != 1 && value.GetInteger() != 3)
                vs << "Sampled function Order must be 1 or 3.  Found: " << value.GetInteger();
            else
                order = value.GetInteger();
        }

        if (obj.Lookup("Decode", value)) {
            // A malformed pair array is reported by CPDF_ReadPairArray as 1128006, which becomes
            // one more line of text here. Other codes are not about the form of the entry and pass
            // through unchanged.
            try {
                decode = CPDF_ReadPairArray(value);
                // Set before the count is compared, which does no harm: a Decode of 2 pairs for 3
                // outputs writes to message, and the read ends before the flag is used.
                hasDecode = true;
                if (decode.GetCount() != n)
                    vs << "Sampled function Decode dimension " << decode.GetCount() << " does not match Range dimension "
                       << n;
            } catch (const CPDF_Exception& e) {
                if (e.GetCode() != 1128006) throw;
                vs << "Sampled function has invalid Decode entry: " << e.GetDeveloperMessageNarrow();
            }
        }
        if (obj.Lookup("Encode", value)) {
            try {
                encode = CPDF_ReadPairArray(value);
                hasEncode = true;
                if (encode.GetCount() != m)
                    vs << "Sampled function Encode dimension " << encode.GetCount()
                       << " does not match Domain dimension " << m;
            } catch (const CPDF_Exception& e) {
                if (e.GetCode() != 1128006) throw;
                vs << "Sampled function has invalid Encode entry: " << e.GetDeveloperMessageNarrow();
            }
        }
    }
    // From here on the entries have passed: size has m entries, bits is one of the listed values,
    // and Decode and Encode, where present, have n and m pairs.
    if (!message.empty()) throw CPDF_Exception(1128008, message.c_str(), __FILE__, __LINE__);
    std::unique_ptr<CPDF_SampleTable> table(GLIB_NEW CPDF_SampleTable(obj.GetStreamData(), size, bits, domain, range));
    table->SetOrder(order);
    // The table is told of Decode and Encode only when the entries exist; otherwise it keeps what
    // its constructor set up.
    if (hasDecode) table->SetDecode(decode);
    if (hasEncode) table->SetEncode(encode);
    core.m_table = std::move(table);
    core.m_domain = domain;
    core.m_range = range;
    m_object = obj;
}

// Compares the settings first and the sample bytes last, since the bytes are the costly part. The
// objects themselves are not compared, so equal functions may come from different documents.
bool CPDF_SampledFunction::IsEqual(const CPDF_SampledFunction& other) const {
    const CPDF_SampleTable& a = Table();
    const CPDF_SampleTable& b = other.Table();
    if (!(Sub().m_domain == other.Sub().m_domain) || !(GetRangeSet() == other.GetRangeSet())) return false;
    if (a.GetBitsPerSample() != b.GetBitsPerSample()) return false;
    if (!(a.GetEncode() == b.GetEncode()) || !(a.GetDecode() == b.GetDecode())) return false;
    if (a.GetSizes() != b.GetSizes()) return false;
    if (a.GetOrder() != b.GetOrder()) return false;
    const uint64_t bytes = a.SampleDataSize();
    if (bytes != b.SampleDataSize()) return false;
    if (bytes == 0) return true;
    const unsigned char* p = a.GetSampleData();
    const unsigned char* q = b.GetSampleData();
    // Stops one byte short, because the last byte may end in padding bits that carry no sample. It
    // is compared separately under a mask.
    for (uint64_t i = 0; i + 1 < bytes; ++i)
        if (p[i] != q[i]) return false;
    // Three sample points with one output of 4 bits use 12 bits, so r is 4 and the mask 0xF0: the
    // upper half of the last byte counts and the lower half is ignored.
    uint64_t bitsUsed = a.GetNumSamplePoints() * static_cast<uint64_t>(a.GetNumOutputs()) * a.GetBitsPerSample();
    unsigned r = static_cast<unsigned>(bitsUsed % 8);
    // A remainder of 0 means the last byte is full. Without this line the shift would be by 8 and
    // the mask 0, and a difference in that byte would go unnoticed.
    if (r == 0) r = 8;
    unsigned mask = (0xFFu << (8 - r)) & 0xFFu;
    return (p[bytes - 1] & mask) == (q[bytes - 1] & mask);
}

// The table goes first, so if it refuses the order by throwing, the dictionary still holds the old
// entry.
void CPDF_SampledFunction::SetOrder(int order) {
    Sub().m_table->SetOrder(order);
    Dict().PutInteger("Order", order);
}

void CPDF_SampledFunction::SetEncode(const CPDF_IntervalSet& encode) {
    Sub().m_table->SetEncode(encode);
    // The new array is made for the document that holds the function's own object, so that it can
    // be put into that dictionary.
    GLOB_Doc doc = m_object.GetDoc();
    Dict().PutKey("Encode", encode.ToObject(&doc));
}

void CPDF_SampledFunction::SetDecode(const CPDF_IntervalSet& decode) {
    Sub().m_table->SetDecode(decode);
    GLOB_Doc doc = m_object.GetDoc();
    Dict().PutKey("Decode", decode.ToObject(&doc));
}

void CPDF_SampledFunction::RemoveEncode() {
    // Both forms have to lose the setting: removing the entry alone would leave the table
    // evaluating with the old Encode.
    Dict().Remove("Encode");
    Sub().m_table->ResetEncode();
}

void CPDF_SampledFunction::RemoveDecode() {
    Dict().Remove("Decode");
    Sub().m_table->ResetDecode();
}

void CPDF_SampledFunction::SetDomain(const CPDF_IntervalSet& set) {
    // The number of inputs is fixed by the sample grid, so a domain may change its bounds but not
    // its count. One interval for a table of two inputs throws before anything is changed.
    if (set.GetCount() != Table().GetNumInputs())
        GLIB_THROW(CPDF_Exception, 1128006,
                   "Domain of " << set.GetCount() << " intervals for a sampled function of " << Table().GetNumInputs()
                                << " inputs");
    // The base class is called first and the table second; without the second call, evaluation
    // would go on with the old domain.
    CPDF_FunctionCore::SetDomain(set);
    Sub().m_table->SetDomain(set);
}

void CPDF_SampledFunction::SetRange(const CPDF_IntervalSet& set) {
    // The samples are stored per output, so the count must stay as it is here too. The check comes
    // before either copy is touched.
    if (set.GetCount() != Table().GetNumOutputs())
        GLIB_THROW(CPDF_Exception, 1128006,
                   "Range of " << set.GetCount() << " intervals for a sampled function of " << Table().GetNumOutputs()
                               << " outputs");
    CPDF_FunctionCore::SetRange(set);
    Sub().m_table->SetRange(set);
}

void CPDF_SampledFunction::EvaluatePoints(const double* in, double* out, int count) const {
    // Neither the dictionary nor the core's domain and range is consulted, so an entry edited
    // directly in the object has no effect here until Read is called again.
    Table().Evaluate(in, out, count);
}

std::ostream& CPDF_SampledFunction::Dump(std::ostream& os) const {
    const CPDF_SampleTable& t = Table();
    os << GetName() << " Function\n";
    os << "Domain:        " << Sub().m_domain << "\n";
    os << "Range:         " << Sub().m_range << "\n";
    os << "Size:           [ ";
    for (int32_t s : t.GetSizes()) os << s << " ";
    os << "]\n";
    os << "BitsPerSample: " << t.GetBitsPerSample() << "\n";
    os << "Order:         " << t.GetOrder() << "\n";
    // Encode and Decode are printed as the table holds them, whether or not the dictionary has
    // such entries.
    os << "Encode:        ";
    CPDF_DumpPairs(os, t.GetEncode()) << "\n";
    os << "Decode:        ";
    CPDF_DumpPairs(os, t.GetDecode()) << "\n";
    return os;
}
