/*
 * Loads and stores one dictionary under a key of a small Cos document's root. The four public
 * functions differ only in key and message and share ReadRootValue and WriteRootValue. Each call
 * opens or creates its own document and closes it on every path, so no state passes between calls.
 * Selected exception codes become false with a message, and other exceptions reach the caller once
 * the document is closed.
 */
#include "TPDF/TPDF_TrapParamsFile.h"

#include "COSF/COSF_PDFL_Impl.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_Keys.h"

const char* const TPDF_TrapParamsHeader = "%VornTrapParams-1.0";

namespace {

std::string PathText(const GFIL_FileSpec& file) {
    GLIB_OStringStream os;
    os << file;
    return os.str();
}

void SetError(std::string* error, const char* text, const GFIL_FileSpec& file, const GLIB_Exception& e) {
    // Without an error pointer no text is built, so callers may pass null.
    if (error) *error = text + PathText(file) + ": " + e.GetDeveloperMessageNarrow();
}

// Swallows a failure of Close itself, so that the throw statements after it still rethrow the
// exception being handled.
void CloseQuietly(GLOB_Doc& doc) {
    try {
        if (doc.IsOpen()) doc.Close();
    } catch (...) {
    }
}

// Reads the root's value under key into a scratch copy; false without it.
bool ReadRootValue(const GFIL_FileSpec& file, const std::string& key, const char* readError, GLOB_Object& out,
                   std::string* error) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    try {
        doc.Open(file, 1, "");
    } catch (const GLIB_Exception& e) {
        CloseQuietly(doc);
        // Just these two codes count as a file the caller can report; any other code is rethrown
        // unchanged.
        if (e.GetCode() != 1127002 && e.GetCode() != 1127005) throw;
        SetError(error, "Failed to open COS parameter file ", file, e);
        return false;
    }
    bool found = false;
    try {
        GLOB_Object value;
        if (doc.GetRoot().Lookup(key, value)) {
            // Parameter sets and details are dictionaries; anything else
            // would fail at every read later.
            if (value.GetType() != GLOB_TypeDict) {
                CloseQuietly(doc);
                if (error) *error = readError + PathText(file) + ": the value of " + key + " is not a dictionary";
                return false;
            }
            // The copy must be made before Close, because value belongs to the document being
            // closed.
            out = value.CopyToScratchDoc();
            found = true;
        }
    } catch (const TPDF_Exception& e) {
        CloseQuietly(doc);
        SetError(error, readError, file, e);
        return false;
    } catch (...) {
        CloseQuietly(doc);
        throw;
    }
    doc.Close();
    // A root without the key gives false and leaves both out and the error text as they were.
    return found;
}

bool WriteRootValue(const GFIL_FileSpec& file, const std::string& key, const GLOB_Object& value,
                    std::string* error) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    try {
        doc.Create(file, TPDF_TrapParamsHeader, 0);
    } catch (const GLIB_Exception& e) {
        CloseQuietly(doc);
        if (e.GetCode() != 1127001 && e.GetCode() != 1127002) throw;
        SetError(error, "Failed to open COS parameter file ", file, e);
        return false;
    }
    try {
        // The value belongs to another document, so it is copied into this one before the root can
        // hold it.
        doc.GetRoot().PutKey(key, doc.Copy(value, 1));
        doc.Save(4, false);
    } catch (...) {
        // Once the file has been created, a failure is no longer turned into a message but goes to
        // the caller.
        CloseQuietly(doc);
        throw;
    }
    doc.Close();
    return true;
}

}  // namespace

bool TPDF_ReadTrapParamsFile(const GFIL_FileSpec& file, TPDF_TrappingParameters& out, std::string* error) {
    GLOB_Object value;
    if (!ReadRootValue(file, GLOB_KeyVornPrefs(), "Failed to create trap info from file ", value, error))
        return false;
    // Assigned only after a successful read, so a failed call leaves the caller's parameters
    // intact.
    out = TPDF_TrappingParameters(value);
    return true;
}

bool TPDF_WriteTrapParamsFile(const GFIL_FileSpec& file, const TPDF_TrappingParameters& parameters,
                              std::string* error) {
    return WriteRootValue(file, GLOB_KeyVornPrefs(), parameters.GetObject(), error);
}

bool TPDF_ReadTrapDetailsFile(const GFIL_FileSpec& file, GLOB_Object& out, std::string* error) {
    return ReadRootValue(file, TPDF_Keys::VORN_TrappingDetails, "Failed to create trap details from file ", out,
                         error);
}

bool TPDF_WriteTrapDetailsFile(const GFIL_FileSpec& file, const GLOB_Object& details, std::string* error) {
    return WriteRootValue(file, TPDF_Keys::VORN_TrappingDetails, details, error);
}
