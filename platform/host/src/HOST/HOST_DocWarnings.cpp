/*
 * Both calls look up the document's record inside HOST_Guarded and run CollectWarnings on it
 * before they count or read, so a caller sees warnings raised since its last call. GetTable
 * publishes the two functions by selector.
 */
#include "HOST/HOST_DocWarnings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Guard.h"

namespace {

ASInt32 CountOf(const HOST_CosDocRec& rec) {
    // One extra entry stands for everything counted in moreWarnings: 3 stored texts with
    // moreWarnings at 7 count as 4, and index 3 then reads "and 7 further warnings".
    size_t n = rec.warnings.size() + (rec.moreWarnings ? 1 : 0);
    return static_cast<ASInt32>(std::min<size_t>(n, std::numeric_limits<ASInt32>::max()));
}

}  // namespace

ASInt32 HOST_DocWarnings::CosDocGetWarningCount(CosDoc doc) {
    return HOST_Guarded([&] {
        HOST_CosDocRec& rec = HOST_DocStore::GetCosDoc(doc);
        HOST_DocStore::CollectWarnings(rec);
        return CountOf(rec);
    });
}

ASInt32 HOST_DocWarnings::CosDocGetWarning(CosDoc doc, ASInt32 index, char* buffer, ASInt32 size) {
    return HOST_Guarded([&] {
        HOST_CosDocRec& rec = HOST_DocStore::GetCosDoc(doc);
        HOST_DocStore::CollectWarnings(rec);
        if (index < 0 || index >= CountOf(rec))
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no warning " + std::to_string(index));
        const size_t i = static_cast<size_t>(index);
        std::string text = i < rec.warnings.size()
                               ? rec.warnings[i]
                               : "and " + std::to_string(rec.moreWarnings) + " further warnings";
        if (buffer && size > 0) {
            // One byte is kept for the NUL: size 5 copies at most 4 bytes.
            size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
        }
        // The uncut length is returned, so a result of size or more tells the caller its text was
        // truncated.
        return static_cast<ASInt32>(std::min<size_t>(text.size(), std::numeric_limits<ASInt32>::max()));
    });
}

const HOST_Table& HOST_DocWarnings::GetTable() {
    // Selectors start at 1, so slot 0 stays zero-initialized.
    static HOST_Entry entries[HOST_DOCWARNINGS_COUNT] = {};
    static HOST_Table table = [] {
        entries[HOST_SEL_CosDocGetWarningCount] = HOST_ToEntry(&CosDocGetWarningCount);
        entries[HOST_SEL_CosDocGetWarning] = HOST_ToEntry(&CosDocGetWarning);
        return HOST_Table{"DocWarnings", HOST_DOCWARNINGS_VERSION, HOST_DOCWARNINGS_COUNT, entries};
    }();
    return table;
}
