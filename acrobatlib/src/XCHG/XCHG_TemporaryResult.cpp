/*
 * Hands a finished result file to the host or deletes it. Success on either way clears m_file, and
 * a null m_file means there is nothing left to remove, so the destructor's call of Remove then
 * does nothing. When the host cannot open the file, m_file keeps it and a later Remove deletes it.
 */
#include "XCHG/XCHG_TemporaryResult.h"

#include "COSF/COSF_ASPath.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GLIB/GLIB_Trace.h"
#include "HOST/HOST_Types.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"

bool XCHG_TemporaryResult::OpenInHost() {
    if (m_file.IsNull()) return false;
    COSF_ASPath path;
    // Declared outside the try so that the handler can tell whether a document was opened and must
    // be closed.
    PDDoc opened = 0;
    try {
        path.Set(m_file, 0);
        opened = PDFL_PDDocOpen(path.GetPath(), path.GetFileSys(), nullptr, 0);
        PDFL_PDDocSetFlags(opened, PDDocNeedsSave | PDDocDeleteOnClose);
        XCHG_AVDocOpenFromPDDoc(opened, 0);
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Cannot open the result in the host: " << e.GetDeveloperMessageNarrow());
        if (opened) {
            try {
                PDFL_PDDocClose(opened);
            } catch (const GLIB_Exception&) {
                // The document may already be gone with the failed window.
            }
        }
        return false;
    }
    m_file = GFIL_FileSpec();
    return true;
}

void XCHG_TemporaryResult::Remove() {
    if (m_file.IsNull()) return;
    try {
        if (m_file->Exists()) m_file->Delete();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Cannot remove the temporary result: " << e.GetDeveloperMessageNarrow());
    }
    m_file = GFIL_FileSpec();
}
