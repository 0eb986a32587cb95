#pragma once
// Host error codes and their texts. A code is built from a severity, an error
// system and a number (HOST_Errors::Build); the binding reads the system
// (bits 16-23) and the number (bits 0-15).
#include <string>

#include "HOST/HOST_Types.h"

// Error systems.
enum : ASInt32 {
    HOST_ErrSysGeneral = 0,
    HOST_ErrSysCos = 1,        // Cos documents and objects
    HOST_ErrSysCosSyntax = 2,  // parsing files
    HOST_ErrSysPDDoc = 3,      // PDF documents, pages, security
    HOST_ErrSysFile = 4,       // file systems, paths, files
    HOST_ErrSysRegistered = 0x30  // codes made by ASRegisterErrorString
};

enum : ASInt32 {
    HOST_SevWarning = 2,
    HOST_SevError = 4
};

// Numbers of the general system.
enum : ASInt32 {
    HOST_ErrNoMemory = 1,
    HOST_ErrBadParameter = 2,
    HOST_ErrBadHandle = 3,
    HOST_ErrUnsupported = 4,
    HOST_ErrTooManyAtoms = 5,
    HOST_ErrInternal = 6
};

// Numbers of the Cos system.
enum : ASInt32 {
    HOST_ErrCosDamaged = 1,       // the file is damaged beyond repair
    HOST_ErrCosBadObject = 2,     // an object of the wrong type or a stale object
    HOST_ErrCosBadHeader = 3,     // the file does not begin with the expected header
    HOST_ErrCosWriteFailed = 4,   // writing the file failed
    HOST_ErrCosReadFailed = 5,    // reading the file failed
    HOST_ErrCosBadIndex = 6,      // an array index out of range
    HOST_ErrCosBadDoc = 7,        // objects of two documents mixed
    HOST_ErrCosNoFile = 8,        // a save without a file to write to
    HOST_ErrCosStreamData = 9,    // stream data cannot be read or decoded
    HOST_ErrCosNotPDF = 10,       // the file is no PDF file at all (no header, no document found)
    HOST_ErrCosEncrypted = 27     // the file is encrypted and cannot be read without a password
};

// Numbers of the syntax system.
enum : ASInt32 {
    HOST_ErrSyntaxError = 1,      // a syntax error in the file
    HOST_ErrSyntaxBadValue = 2,
    HOST_ErrSyntaxEOF = 3         // the file ends too early
};

// Numbers of the PDF document system.
enum : ASInt32 {
    HOST_ErrPDBadPage = 1,        // no such page
    HOST_ErrPDNotPDF = 2,         // the Cos document has no PDF document
    HOST_ErrPDOpenFailed = 4,     // the file cannot be opened as a PDF document
    HOST_ErrPDBadSecurity = 5,    // malformed security data
    HOST_ErrPDNoLayers = 6,       // the document has no optional content
    HOST_ErrPDSaveFailed = 29,    // the document cannot be saved
    HOST_ErrPDBadPassword = 39,   // the password is not correct or too long
    HOST_ErrPDNeedPassword = 40,  // the document is encrypted; opening it was not authorised
    HOST_ErrPDNoPermission = 41   // the security handler refuses the operation
};

// Numbers of the file system.
enum : ASInt32 {
    HOST_ErrFileNotFound = 1,
    HOST_ErrFileAccess = 2,
    HOST_ErrFileIO = 3,
    HOST_ErrFileIsFolder = 4,
    HOST_ErrFileBadPath = 5
};

class HOST_Errors {
public:
    static ASErrorCode Build(ASInt32 severity, ASInt32 system, ASInt32 number) {
        return static_cast<ASErrorCode>((static_cast<ASUns32>(severity & 0xFF) << 24) |
                                        (static_cast<ASUns32>(system & 0xFF) << 16) |
                                        static_cast<ASUns32>(number & 0xFFFF));
    }
    static ASErrorCode Error(ASInt32 system, ASInt32 number) { return Build(HOST_SevError, system, number); }
    static ASInt32 System(ASErrorCode code) { return (static_cast<ASUns32>(code) >> 16) & 0xFF; }
    static ASInt32 Number(ASErrorCode code) { return static_cast<ASUns32>(code) & 0xFFFF; }

    // Throws HOST_Exception with the code; the detail (may be empty) is kept
    // and appended to the code's text by GetText while it is the last raised.
    [[noreturn]] static void Raise(ASErrorCode code, const std::string& detail = std::string());
    [[noreturn]] static void Raise(ASInt32 system, ASInt32 number, const std::string& detail = std::string());

    // The text of a code: a registered text, the host's text of a known
    // code, or "Unknown error"; the detail of the last raise of this code.
    static std::string GetText(ASErrorCode code);
    static ASErrorCode Register(ASInt32 severity, const char* text);

    // The code of the error being handled (ASGetExceptionErrorCode).
    static ASErrorCode GetCurrent();
    static void SetCurrent(ASErrorCode code, const std::string& detail);
};
