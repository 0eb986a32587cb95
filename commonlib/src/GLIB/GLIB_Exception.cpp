/*
 * Implements the state and printing of the exceptions, the lookup of localized messages and the
 * tracking allocation. Texts are widened on the way in, stored wide, and narrowed again for narrow
 * streams. Localized messages and the reaction to exhausted memory both go through handlers kept
 * in GLIB_Globals, with the default functions here standing in for a null handler. The allocation
 * operators add their own throw for the case that a handler returns.
 */
#include "GLIB/GLIB_Exception.h"

#include <cstdlib>
#include <cwchar>
#include <ostream>

#include "GLIB/GLIB_Globals.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"

namespace {
// Null becomes an empty text, which lets the constructors and setters take null; building a
// std::wstring straight from a null pointer would be undefined.
std::wstring WideOf(const char* s) { return s ? GLIB_ToWide(s) : std::wstring(); }
std::wstring WideOf(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(); }
}  // namespace

GLIB_Exception::GLIB_Exception() = default;

GLIB_Exception::GLIB_Exception(int code, const char* message, const char* file, int line)
    : m_code(code), m_message(WideOf(message)), m_file(WideOf(file)), m_line(line) {}

GLIB_Exception::GLIB_Exception(int code, const wchar_t* message, const char* file, int line)
    : m_code(code), m_message(WideOf(message)), m_file(WideOf(file)), m_line(line) {}

GLIB_Exception::GLIB_Exception(int code, const std::vector<std::string>& parameters, const char* message,
                               const char* file, int line)
    : GLIB_Exception(code, message, file, line) {
    for (const auto& p : parameters) m_parameters.push_back(GLIB_ToWide(p));
}

GLIB_Exception::GLIB_Exception(int code, const std::list<std::string>& parameters, const char* message,
                               const char* file, int line)
    : GLIB_Exception(code, message, file, line) {
    for (const auto& p : parameters) m_parameters.push_back(GLIB_ToWide(p));
}

GLIB_Exception::GLIB_Exception(int code, const std::vector<std::wstring>& parameters, const wchar_t* message,
                               const char* file, int line)
    : GLIB_Exception(code, message, file, line) {
    m_parameters = parameters;
}

GLIB_Exception::GLIB_Exception(int code, const std::list<std::wstring>& parameters, const wchar_t* message,
                               const char* file, int line)
    : GLIB_Exception(code, message, file, line) {
    m_parameters.assign(parameters.begin(), parameters.end());
}

GLIB_Exception::~GLIB_Exception() = default;

const wchar_t* GLIB_Exception::GetDeveloperMessage() const { return m_message.c_str(); }
std::string GLIB_Exception::GetDeveloperMessageNarrow() const { return GLIB_ToNarrow(m_message); }
std::wstring GLIB_Exception::GetDeveloperMessageW() const { return m_message; }

// The message and parameters belong to the old code, so a different code drops them, while setting
// the same code again keeps them. The source file and line stay in both cases.
void GLIB_Exception::SetCode(int code) {
    if (code == m_code) return;
    m_code = code;
    m_message.clear();
    m_parameters.clear();
}

void GLIB_Exception::SetCodeAndMessage(int code, const char* message) {
    // The widened temporary lives until the end of this statement, and the wide overload has
    // copied it by then.
    SetCodeAndMessage(code, WideOf(message).c_str());
}

void GLIB_Exception::SetCodeAndMessage(int code, const wchar_t* message) {
    // WideOf copies before the assignment, so a pointer obtained from this object's own
    // GetDeveloperMessage works as the argument. The message is replaced even when the code is
    // unchanged; the parameters survive only in that case.
    m_message = WideOf(message);
    if (code != m_code) {
        m_code = code;
        m_parameters.clear();
    }
}

void GLIB_Exception::SetDeveloperMessage(const char* message) { m_message = WideOf(message); }
void GLIB_Exception::SetDeveloperMessage(const wchar_t* message) { m_message = WideOf(message); }

std::wstring GLIB_Exception::GetParameter(unsigned index) const {
    // An index past the end gives an empty text, so a missing parameter looks the same as a blank
    // one.
    return index < m_parameters.size() ? m_parameters[index] : std::wstring();
}

void GLIB_Exception::SetParameter(unsigned index, const std::wstring& text) {
    // Gaps are filled with empty texts: setting index 2 on an empty list leaves three parameters,
    // with 0 and 1 blank. The index is widened before the + 1, so that the greatest unsigned value
    // does not wrap to 0 where size_t is wider.
    if (index >= m_parameters.size()) m_parameters.resize(static_cast<std::size_t>(index) + 1);
    m_parameters[index] = text;
}
void GLIB_Exception::SetParameter(unsigned index, const char* text) { SetParameter(index, WideOf(text)); }
void GLIB_Exception::SetParameter(unsigned index, const wchar_t* text) { SetParameter(index, WideOf(text)); }
void GLIB_Exception::SetParameter(unsigned index, const std::string& text) {
    SetParameter(index, GLIB_ToWide(text));
}

std::list<std::wstring> GLIB_Exception::GetParameterList() const {
    return std::list<std::wstring>(m_parameters.begin(), m_parameters.end());
}

// The text is built anew on each call with the handler installed at that moment, so it may differ
// from one call to the next.
std::wstring GLIB_Exception::GetLocalizedMessage() const { return GLIB_GetLocalizedMessage(m_code, m_parameters); }

// Empty parts and a line of 0 are left out. With code 7, message "bad", no position and the
// default handler, the output is: code = 7; developer-speak message = 'bad'; localized Message =
// '( code = 7 )'. Print has to be kept in step with this method.
void GLIB_Exception::PrintW(std::wostream& os) const {
    os << L"code = " << m_code;
    if (!m_message.empty()) os << L"; developer-speak message = '" << m_message << L"'";
    if (!m_file.empty()) os << L"; source file = " << m_file;
    if (m_line > 0) os << L"; line number = " << m_line;
    std::wstring loc = GetLocalizedMessage();
    if (!loc.empty()) os << L"; localized Message = '" << loc << L"'";
}

void GLIB_Exception::Print(std::ostream& os) const {
    os << "code = " << m_code;
    if (!m_message.empty()) os << "; developer-speak message = '" << GLIB_ToNarrow(m_message) << "'";
    if (!m_file.empty()) os << "; source file = " << GLIB_ToNarrow(m_file);
    if (m_line > 0) os << "; line number = " << m_line;
    std::wstring loc = GetLocalizedMessage();
    if (!loc.empty()) os << "; localized Message = '" << GLIB_ToNarrow(loc) << "'";
}

// Print is virtual, so this one operator also serves derived classes that override it.
std::ostream& operator<<(std::ostream& os, const GLIB_Exception& e) {
    e.Print(os);
    return os;
}
std::wostream& operator<<(std::wostream& os, const GLIB_Exception& e) {
    e.PrintW(os);
    return os;
}

std::ostream& operator<<(std::ostream& os, const GLIB_BadAllocException& e) {
    os << "size : " << e.GetSize() << " " << "file : " << (e.GetFile() ? e.GetFile() : "") << " "
       << "line : " << e.GetLine() << " " << "\n";
    return os;
}
std::wostream& operator<<(std::wostream& os, const GLIB_BadAllocException& e) {
    std::wstring file = WideOf(e.GetFile());
    // Only the wide form cuts the file name, to its first 255 characters.
    if (file.size() > 255) file.resize(255);
    os << L"size : " << e.GetSize() << L" " << L"file : " << file << L" " << L"line : " << e.GetLine() << L" "
       << L"\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const GLIB_FatalException& e) {
    os << GLIB_ToNarrow(e.GetMessage());
    return os;
}
std::wostream& operator<<(std::wostream& os, const GLIB_FatalException& e) {
    os << e.GetMessage();
    return os;
}

std::wstring GLIB_GetLocalizedMessage(int code, const std::vector<std::wstring>& parameters) {
    GLIB_LocalizedMessageHandler h = GLIB_GetLocalizedMessageHandler();
    // GLIB_SetLocalizedMessageHandler replaces null by the default, but the setter in GLIB_Globals
    // and CopyFrom store what they are given, so null is handled here as well.
    if (!h) h = GLIB_DefaultLocalizedMessageHandler;
    return h(code, parameters);
}

GLIB_LocalizedMessageHandler GLIB_SetLocalizedMessageHandler(GLIB_LocalizedMessageHandler handler) {
    GLIB_Globals* g = GLIB_Globals::Get();
    GLIB_LocalizedMessageHandler old = g->GetLocalizedMessageHandler();
    // Null restores the default handler. The previous handler is returned so that the caller can
    // put it back later.
    g->SetLocalizedMessageHandler(handler ? handler : GLIB_DefaultLocalizedMessageHandler);
    return old;
}

GLIB_LocalizedMessageHandler GLIB_GetLocalizedMessageHandler() {
    return GLIB_Globals::Get()->GetLocalizedMessageHandler();
}

std::wstring GLIB_DefaultLocalizedMessageHandler(int code, const std::vector<std::wstring>& parameters) {
    GLIB_WOStringStream os;
    os << L"( code = " << code;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // Blank parameters are skipped but the others keep their index: code 5 with "a", "" and
        // "c" gives ( code = 5; param[0] = 'a'; param[2] = 'c' ).
        if (!parameters[i].empty()) os << L"; param[" << i << L"] = '" << parameters[i] << L"'";
    }
    os << L" )";
    return os.str();
}

void GLIB_DefaultOutOfMemoryHandler(unsigned size, const char* file, int line) {
    throw GLIB_BadAllocException(size, file, line);
}

namespace {
// A size of 0 is raised to 1 for the request, while the handler is told the size the caller asked
// for. The line and file matter only on failure and are not stored with the block.
void* TrackedAlloc(std::size_t size, int line, const char* file, bool array) {
    void* p = nullptr;
    try {
        p = array ? ::operator new[](size == 0 ? 1 : size, std::nothrow)
                  : ::operator new(size == 0 ? 1 : size, std::nothrow);
    } catch (const std::bad_alloc&) {
        p = nullptr;
    }
    if (p) return p;
    GLIB_Globals* g = GLIB_Globals::Get();
    GLIB_OutOfMemoryHandler h = g ? g->GetOutOfMemoryHandler() : nullptr;
    if (!h) h = GLIB_DefaultOutOfMemoryHandler;
    // The default handler throws. If an installed one returns, the allocation is not tried again
    // and the caller gets null.
    h(static_cast<unsigned>(size), file, line);
    return nullptr;
}
}  // namespace

void* GLIB_TrackedAlloc(std::size_t size, int line, const char* file) {
    return TrackedAlloc(size, line, file, false);
}

void* operator new(std::size_t size, int line, const char* file) {
    void* p = GLIB_TrackedAlloc(size, line, file);
    if (!p) throw GLIB_BadAllocException(static_cast<unsigned>(size), file, line);
    return p;
}
void* operator new[](std::size_t size, int line, const char* file) {
    // The array flag makes the block come from operator new[], so that it pairs with operator
    // delete[].
    void* p = TrackedAlloc(size, line, file, true);
    if (!p) throw GLIB_BadAllocException(static_cast<unsigned>(size), file, line);
    return p;
}
// These forward to the plain forms because TrackedAlloc takes its memory from the plain operators.
// An ordinary delete of an object made with GLIB_NEW works for the same reason.
void operator delete(void* p, int, const char*) noexcept { ::operator delete(p); }
void operator delete[](void* p, int, const char*) noexcept { ::operator delete[](p); }
