/*
 * Carries errors across the host boundary in both directions. On the way into the host,
 * ExceptionToErrorCode stores the exception and returns a host error code; on the way back,
 * RaiseError turns a code into a throw, either of the stored exception or of a new one built from
 * the host's error text. Both share a single held exception, so storing another drops the first.
 * The first counting user installs the pair through Initialize.
 */
#include "COSF/COSF_PDFL_Library.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <map>
#include <string>

#include "HOST/HOST_Errors.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_ExceptionHandler.h"

namespace {

std::atomic<int32_t>& Users() {
    static std::atomic<int32_t> users{0};
    return users;
}

// The held exception. When the translator runs inside the handler that
// caught the very exception it is given, the original is kept (so that it
// comes back with its own type); otherwise a copy.
struct Held {
    std::exception_ptr original;
    GLIB_Exception* copy = nullptr;
};

Held& TheHeld() {
    static Held held;
    return held;
}

void FreeHeld() {
    Held& h = TheHeld();
    h.original = nullptr;
    delete h.copy;
    h.copy = nullptr;
}

// Codes registered with an exception's own text, so that an exception that
// leaves the outermost callback reaches the host's error display with its
// text. Bounded: past the limit the plain exception-crossing code is used.
constexpr size_t kMaxTextCodes = 64;

std::map<std::string, ASErrorCode>& TextCodes() {
    static std::map<std::string, ASErrorCode> codes;
    return codes;
}

// Equal texts share one code, and texts already in the table keep theirs after it is full. An
// empty developer message is replaced by the exception's streamed form.
ASErrorCode CodeForText(const GLIB_Exception& e) {
    std::string text = e.GetDeveloperMessageNarrow();
    if (text.empty()) {
        GLIB_OStringStream os;
        os << e;
        text = os.str();
    }
    auto& codes = TextCodes();
    auto it = codes.find(text);
    if (it != codes.end()) return it->second;
    if (codes.size() >= kMaxTextCodes) return PDFL_ExceptionHandler::GetExceptionError();
    ASErrorCode code = PDFL_ASRegisterErrorString(4, text.c_str());
    codes.emplace(text, code);
    return code;
}

// Maps a host error, split into system and number, to a binding code: system 3 with number 40
// gives 1127003. The fallback is 1127011, which ExceptionToErrorCode takes to mean that parameter
// 0 holds the host code.
int BindingCode(ASErrorCode code) {
    int system = HOST_Errors::System(code);
    int number = HOST_Errors::Number(code);
    switch (system) {
        case 1:
            if (number == 1 || number == 3) return 1127005;
            if (number == 4) return 1127007;
            if (number == 5) return 1127008;
            if (number == 27) return 1127003;
            return 1127011;
        case 2:
            if (number == 1 || number == 3) return 1127005;
            return 1127011;
        case 3:
            if (number == 4) return 1127004;
            if (number == 29) return 1127007;
            if (number == 39 || number == 40 || number == 41) return 1127003;
            return 1127011;
        default:
            return 1127011;
    }
}

}  // namespace

COSF_PDFL_Library::COSF_PDFL_Library(bool skip) : m_skip(skip) { Initialize(skip); }
COSF_PDFL_Library::COSF_PDFL_Library(int) : COSF_PDFL_Library(false) {}
COSF_PDFL_Library::~COSF_PDFL_Library() { Terminate(); }

void COSF_PDFL_Library::Initialize(bool skip) {
    if (skip) return;
    // fetch_add returns the count before the addition, so just one caller sees 0 and installs,
    // even when several threads arrive together.
    if (Users().fetch_add(1) != 0) return;
    PDFL_ExceptionHandler::Initialize();
    PDFL_ExceptionHandler::SetRaiser(&COSF_PDFL_Library::RaiseError);
    PDFL_ExceptionHandler::SetTranslator(&COSF_PDFL_Library::ExceptionToErrorCode);
}

int32_t COSF_PDFL_Library::GetUserCount() { return Users().load(); }

bool COSF_PDFL_Library::IsCarrierCode(ASErrorCode code) {
    if (code == PDFL_ExceptionHandler::GetExceptionError()) return true;
    for (const auto& entry : TextCodes())
        if (entry.second == code) return true;
    return false;
}

void COSF_PDFL_Library::RaiseError(ASErrorCode code, const char* file, int line) {
    if (code == PDFL_ExceptionHandler::GetOutOfMemoryError()) throw GLIB_BadAllocException(0, file, line);
    if (IsCarrierCode(code)) {
        Held& h = TheHeld();
        if (h.original) {
            // The local pointer keeps the exception alive once FreeHeld drops the held one; the
            // freeing has to come first because nothing after the rethrow runs.
            std::exception_ptr original = h.original;
            FreeHeld();
            std::rethrow_exception(original);
        }
        throw TakeStoredException();
    }
    char text[512] = {};
    PDFL_ASGetErrorString(code, text, sizeof text);
    // At most 511 characters, as the host's texts go.
    std::string message = std::string("PDF Library Error: ") + text + " (" + std::to_string(static_cast<int>(code)) + ")";
    // The prefix takes 19 characters, so a host text of 500 pushes the code off the end; parameter
    // 0 still holds it whole.
    if (message.size() > 511) message.resize(511);
    char parameter[32];
    std::snprintf(parameter, sizeof parameter, "%d", static_cast<int>(code));
    GLIB_Exception e(BindingCode(code), message.c_str(), file, line);
    e.SetParameter(0, parameter);
    throw e;
}

ASErrorCode COSF_PDFL_Library::ExceptionToErrorCode(const GLIB_Exception& e) {
    StoreException(e);
    // Parameter 0 holds the host code in decimal, as RaiseError wrote it, so the host gets its own
    // error number back: "1234" becomes 1234.
    if (e.GetCode() == 1127011) {
        std::wstring p = e.GetParameter(0);
        return static_cast<ASErrorCode>(std::wcstol(p.c_str(), nullptr, 10));
    }
    // An exception that leaves the outermost callback may reach the host's
    // own error display: it travels with a code that has its own text.
    if (PDFL_ExceptionHandler::GetDepth() == 0) return CodeForText(e);
    return PDFL_ExceptionHandler::GetExceptionError();
}

void COSF_PDFL_Library::StoreException(const GLIB_Exception& e) {
    FreeHeld();
    Held& h = TheHeld();
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const GLIB_Exception& caught) {
            // The address tells whether e is the very exception being handled; an unrelated one
            // leaves original empty, and a copy is made below.
            if (&caught == &e) h.original = current;
        } catch (...) {
        }
    }
    if (!h.original) h.copy = GLIB_NewOrNull<GLIB_Exception>(116, __FILE__, e);
}

bool COSF_PDFL_Library::HasStoredException() {
    const Held& h = TheHeld();
    return h.original || h.copy;
}

GLIB_Exception COSF_PDFL_Library::TakeStoredException() {
    Held& h = TheHeld();
    GLIB_Exception result;
    if (h.copy) {
        result = *h.copy;
    } else if (h.original) {
        try {
            std::rethrow_exception(h.original);
        } catch (const GLIB_Exception& caught) {
            result = caught;
        } catch (...) {
        }
    }
    // Freed last, since result is copied from the held object. That copy is a plain
    // GLIB_Exception; a derived type survives through RaiseError's rethrow instead.
    FreeHeld();
    return result;
}
