/*
 * Keeps one error state for the program and turns error codes into readable text. Raising a code
 * first records it with its detail through SetCurrent and then throws, so a handler can ask for
 * the current code and its text after the catch. GetText looks a code up by system and number,
 * either among the texts added by Register or in a fixed table, and adds the recorded detail when
 * the code matches the last one recorded.
 */
#include "HOST/HOST_Errors.h"

#include <map>
#include <vector>

#include "HOST/HOST_Exception.h"

namespace {

struct ErrorState {
    std::vector<std::string> registered;  // number n at index n - 1
    ASErrorCode current = 0;
    ASErrorCode lastRaised = 0;
    std::string lastDetail;
};

// Built on the first call, so errors can be raised or registered even while other static objects
// are being constructed.
ErrorState& State() {
    static ErrorState state;
    return state;
}

// Keyed by system and number together, since each system counts from 1 on its own. Severity is not
// part of the key, and a number without an entry here reads as "Unknown error".
const std::map<std::pair<ASInt32, ASInt32>, const char*>& KnownTexts() {
    static const std::map<std::pair<ASInt32, ASInt32>, const char*> texts = {
        {{HOST_ErrSysGeneral, HOST_ErrNoMemory}, "Out of memory"},
        {{HOST_ErrSysGeneral, HOST_ErrBadParameter}, "A parameter is not valid"},
        {{HOST_ErrSysGeneral, HOST_ErrBadHandle}, "The handle is not valid"},
        {{HOST_ErrSysGeneral, HOST_ErrUnsupported}, "This operation is not supported"},
        {{HOST_ErrSysGeneral, HOST_ErrTooManyAtoms}, "No more atoms can be made"},
        {{HOST_ErrSysGeneral, HOST_ErrInternal}, "An internal error occurred"},
        {{HOST_ErrSysCos, HOST_ErrCosDamaged}, "The file is damaged and could not be repaired"},
        {{HOST_ErrSysCos, HOST_ErrCosBadObject}, "The object is not valid or of the wrong type"},
        {{HOST_ErrSysCos, HOST_ErrCosBadHeader}, "The file does not begin with the expected header"},
        {{HOST_ErrSysCos, HOST_ErrCosWriteFailed}, "The file could not be written"},
        {{HOST_ErrSysCos, HOST_ErrCosReadFailed}, "The file could not be read"},
        {{HOST_ErrSysCos, HOST_ErrCosBadIndex}, "The index is out of range"},
        {{HOST_ErrSysCos, HOST_ErrCosBadDoc}, "The object belongs to another document"},
        {{HOST_ErrSysCos, HOST_ErrCosNoFile}, "The document has no file to save to"},
        {{HOST_ErrSysCos, HOST_ErrCosStreamData}, "The stream data could not be read"},
        {{HOST_ErrSysCos, HOST_ErrCosNotPDF}, "The file is not a PDF file"},
        {{HOST_ErrSysCos, HOST_ErrCosEncrypted}, "The file is encrypted and cannot be read without its password"},
        {{HOST_ErrSysCosSyntax, HOST_ErrSyntaxError}, "Syntax error in the file"},
        {{HOST_ErrSysCosSyntax, HOST_ErrSyntaxBadValue}, "A value in the file is not valid"},
        {{HOST_ErrSysCosSyntax, HOST_ErrSyntaxEOF}, "The file ends unexpectedly"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDBadPage}, "There is no such page"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDNotPDF}, "The Cos document has no PDF document"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDOpenFailed}, "The file could not be opened as a PDF document"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDBadSecurity}, "The security data is not valid"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDNoLayers}, "The document has no optional content"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDSaveFailed}, "The document could not be saved"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDBadPassword}, "The password is not correct"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDNeedPassword}, "The document is encrypted and opening it was not authorized"},
        {{HOST_ErrSysPDDoc, HOST_ErrPDNoPermission}, "The security settings do not permit this operation"},
        {{HOST_ErrSysFile, HOST_ErrFileNotFound}, "The file does not exist"},
        {{HOST_ErrSysFile, HOST_ErrFileAccess}, "Access to the file was denied"},
        {{HOST_ErrSysFile, HOST_ErrFileIO}, "A file input or output error occurred"},
        {{HOST_ErrSysFile, HOST_ErrFileIsFolder}, "The path names a folder"},
        {{HOST_ErrSysFile, HOST_ErrFileBadPath}, "The path is not valid"},
    };
    return texts;
}

}  // namespace

void HOST_Errors::Raise(ASErrorCode code, const std::string& detail) {
    // Must come before the throw, as nothing after it runs.
    SetCurrent(code, detail);
    throw HOST_Exception(code, detail);
}

void HOST_Errors::Raise(ASInt32 system, ASInt32 number, const std::string& detail) {
    Raise(Error(system, number), detail);
}

std::string HOST_Errors::GetText(ASErrorCode code) {
    ErrorState& s = State();
    std::string text;
    ASInt32 system = System(code);
    ASInt32 number = Number(code);
    // Number n is at index n - 1, so 0 or a number beyond the list falls through to the table,
    // which has no entries for the registered system.
    if (system == HOST_ErrSysRegistered && number >= 1 && static_cast<size_t>(number) <= s.registered.size()) {
        text = s.registered[static_cast<size_t>(number - 1)];
    } else {
        auto it = KnownTexts().find({system, number});
        text = it != KnownTexts().end() ? it->second : "Unknown error";
    }
    // Compares the whole code, severity included. After raising 0x04030001 with detail "page 9"
    // the text is "There is no such page: page 9"; 0x02030001 gives the same text without the
    // detail.
    if (code == s.lastRaised && !s.lastDetail.empty()) text += ": " + s.lastDetail;
    return text;
}

ASErrorCode HOST_Errors::Register(ASInt32 severity, const char* text) {
    ErrorState& s = State();
    // Build keeps only 16 bits of the number, so a 65536th entry would get number 0 and never be
    // found.
    if (s.registered.size() >= 0xFFFF) Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many registered errors");
    // A std::string must not be made from a null pointer, so null is stored as an empty text.
    s.registered.push_back(text ? text : "");
    // The size after the push is the new number: the first text registered with severity 4 gets
    // 0x04300001. Equal texts are not merged; each call gives a new code.
    return Build(severity, HOST_ErrSysRegistered, static_cast<ASInt32>(s.registered.size()));
}

ASErrorCode HOST_Errors::GetCurrent() { return State().current; }

// Also works without a throw. An empty detail clears the previous one, so old details don't stick
// to a later code.
void HOST_Errors::SetCurrent(ASErrorCode code, const std::string& detail) {
    ErrorState& s = State();
    s.current = code;
    s.lastRaised = code;
    s.lastDetail = detail;
}
