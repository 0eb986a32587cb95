/*
 * Prepares the three objects that describe how written content is encoded: each goes through the
 * same null test and is then copied or given its default.
 */
#include "MNTF/MNTF_Encoding.h"

#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

// The handle is tested first, so the type is only asked of a handle that holds an object.
bool IsNullObject(const GLOB_Object& object) {
    return object.IsNullHandle() || object.GetType() == GLOB_TypeNull;
}

GLOB_Object CopyOrNull(const GLOB_Object& object) {
    return IsNullObject(object) ? GLOB_Object() : object.CopyToScratchDoc();
}

}  // namespace

MNTF_Encoding MNTF_MakeEncoding(const GLOB_Object& filter, const GLOB_Object& filterParms,
                                const GLOB_Object& streamDict) {
    MNTF_Encoding encoding;
    encoding.filter =
        IsNullObject(filter) ? GLOB_ObjectFactory::GetScratchDoc().NewName("FlateDecode") : filter.CopyToScratchDoc();
    encoding.filterParms = CopyOrNull(filterParms);
    encoding.streamDict = CopyOrNull(streamDict);
    return encoding;
}
