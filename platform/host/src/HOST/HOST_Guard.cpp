/*
 * Translates the exception in flight into a host error: qpdf's failures by their error code,
 * everything else as an internal error.
 */
#include "HOST/HOST_Guard.h"

#include "HOST/HOST_Errors.h"
#include "HOST/HOST_QPDF.h"

void HOST_RaiseForCurrentException() {
    try {
        // Rethrows the current exception to sort it by type; with none being handled, this would
        // end the program.
        throw;
    } catch (QPDFExc& e) {
        switch (e.getErrorCode()) {
        case qpdf_e_password:
            // The cases need no break because Raise leaves by throwing.
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosEncrypted, e.getMessageDetail());
        case qpdf_e_system:
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosReadFailed, e.what());
        case qpdf_e_damaged_pdf:
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosDamaged, e.what());
        case qpdf_e_unsupported:
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrUnsupported, e.what());
        default:
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosDamaged, e.what());
        }
    } catch (std::exception& e) {
        HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrInternal, e.what());
    } catch (...) {
        HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrInternal, "unknown exception");
    }
}
