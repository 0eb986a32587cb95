/*
 * Declares the error types shared by the modules and the allocation operators that report through
 * them. GLIB_Exception keeps its own copies of its texts, and GLIB_DerivedException adds no data
 * but lets a catch clause pick a single module. GLIB_BadAllocException and GLIB_FatalException
 * stand outside that hierarchy, so a handler for GLIB_Exception lets both pass. GLIB_NEW supplies
 * the source position to the allocation, whose failure reaches the installed out-of-memory handler
 * first and may end in GLIB_BadAllocException.
 */
#pragma once
// The one exception type of the system: a numeric code, a developer message,
// the raising source file and line, and parameter texts. The text for a user
// is built on demand by the installed localized-message handler.
#include <cstddef>
#include <iosfwd>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "GLIB/GLIB_OStringStream.h"  // used by GLIB_THROW

// Thrown by value and best caught by reference: catching by value cuts a module exception down to
// this base and loses its type and overrides.
class GLIB_Exception {
public:
    // Leaves code 0, no texts and no position. The setters can fill in the code and texts later,
    // but not the position.
    GLIB_Exception();
    GLIB_Exception(int code, const char* message, const char* file, int line);
    GLIB_Exception(int code, const wchar_t* message, const char* file, int line);
    // The parameter forms keep the order of the container, so its first element becomes parameter
    // 0.
    GLIB_Exception(int code, const std::vector<std::string>& parameters, const char* message,
                   const char* file, int line);
    GLIB_Exception(int code, const std::list<std::string>& parameters, const char* message,
                   const char* file, int line);
    GLIB_Exception(int code, const std::vector<std::wstring>& parameters, const wchar_t* message,
                   const char* file, int line);
    GLIB_Exception(int code, const std::list<std::wstring>& parameters, const wchar_t* message,
                   const char* file, int line);
    GLIB_Exception(const GLIB_Exception&) = default;
    GLIB_Exception& operator=(const GLIB_Exception&) = default;
    virtual ~GLIB_Exception();

    // The pointer refers to this object's own message; it ends with the exception and is
    // invalidated when the message changes.
    virtual const wchar_t* GetDeveloperMessage() const;
    virtual std::string GetDeveloperMessageNarrow() const;
    virtual std::wstring GetDeveloperMessageW() const;
    virtual void PrintW(std::wostream& os) const;
    virtual void Print(std::ostream& os) const;

    int GetCode() const { return m_code; }
    // Call this before setting the message or parameters, because a changed code clears both.
    void SetCode(int code);
    void SetCodeAndMessage(int code, const char* message);
    void SetCodeAndMessage(int code, const wchar_t* message);
    void SetDeveloperMessage(const char* message);
    void SetDeveloperMessage(const wchar_t* message);
    std::wstring GetSourceFile() const { return m_file; }
    int GetLine() const { return m_line; }
    // Counts blank parameters too, including those SetParameter added to fill a gap.
    int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
    std::wstring GetParameter(unsigned index) const;
    void SetParameter(unsigned index, const char* text);
    void SetParameter(unsigned index, const wchar_t* text);
    void SetParameter(unsigned index, const std::string& text);
    void SetParameter(unsigned index, const std::wstring& text);
    std::vector<std::wstring> GetParameters() const { return m_parameters; }
    std::list<std::wstring> GetParameterList() const;
    std::wstring GetLocalizedMessage() const;

private:
    // 0 stands for no code given.
    int m_code = 0;
    std::wstring m_message;
    std::wstring m_file;
    // 0 means the line is unknown, and printing then leaves it out.
    int m_line = 0;
    std::vector<std::wstring> m_parameters;
};

std::ostream& operator<<(std::ostream& os, const GLIB_Exception& e);
std::wostream& operator<<(std::wostream& os, const GLIB_Exception& e);

// Per-module exception classes, told apart by a tag type.
template <class Tag>
class GLIB_DerivedException : public GLIB_Exception {
public:
    using GLIB_Exception::GLIB_Exception;
    // Must be spelled out: default constructors are not inherited by the using declaration, and
    // the converting constructor below suppresses the implicit one.
    GLIB_DerivedException() = default;
    // Turns an exception of another module into this one, keeping code, texts and source position.
    // Only the GLIB_Exception part is copied. Being explicit, it cannot change the module of an
    // exception unnoticed.
    explicit GLIB_DerivedException(const GLIB_Exception& e) : GLIB_Exception(e) {}
    ~GLIB_DerivedException() override = default;
};

// The tags are empty and serve only as template arguments. Each makes its alias below a distinct
// type, so catching GFIL_Exception does not catch CPDF_Exception. A new module needs both a tag
// and an alias.
struct Tag_CPDF_Exception {};
struct Tag_FONT_Exception {};
struct Tag_GFIL_Exception {};
struct Tag_GNRC_Exception {};
struct Tag_MATH_Exception {};
struct Tag_MERG_Exception {};
struct Tag_MNTF_Exception {};
struct Tag_DMRG_Exception {};
struct Tag_PRND_Exception {};
struct Tag_TENG_Exception {};
struct Tag_TPDF_Exception {};
struct Tag_UWIN_Exception {};
struct Tag_XCHG_Exception {};

using CPDF_Exception = GLIB_DerivedException<Tag_CPDF_Exception>;
using FONT_Exception = GLIB_DerivedException<Tag_FONT_Exception>;
using GFIL_Exception = GLIB_DerivedException<Tag_GFIL_Exception>;
using GNRC_Exception = GLIB_DerivedException<Tag_GNRC_Exception>;
using MATH_Exception = GLIB_DerivedException<Tag_MATH_Exception>;
using MERG_Exception = GLIB_DerivedException<Tag_MERG_Exception>;
using MNTF_Exception = GLIB_DerivedException<Tag_MNTF_Exception>;
using DMRG_Exception = GLIB_DerivedException<Tag_DMRG_Exception>;
using PRND_Exception = GLIB_DerivedException<Tag_PRND_Exception>;
using TENG_Exception = GLIB_DerivedException<Tag_TENG_Exception>;
using TPDF_Exception = GLIB_DerivedException<Tag_TPDF_Exception>;
using UWIN_Exception = GLIB_DerivedException<Tag_UWIN_Exception>;
using XCHG_Exception = GLIB_DerivedException<Tag_XCHG_Exception>;

// Out of memory in the tracking allocation.
class GLIB_BadAllocException : public std::bad_alloc {
public:
    GLIB_BadAllocException(unsigned size, const char* file, int line)
        : m_size(size), m_file(file), m_line(line) {}
    const char* what() const noexcept override { return "bad allocation"; }
    unsigned GetSize() const { return m_size; }
    const char* GetFile() const { return m_file; }
    int GetLine() const { return m_line; }

private:
    unsigned m_size;
    // Only the pointer is kept, since copying the text would need memory just when it has run out.
    // The text must therefore outlive the exception, as the literal from __FILE__ does. It may be
    // null; the stream operators then print an empty name.
    const char* m_file;
    int m_line;
};
std::ostream& operator<<(std::ostream& os, const GLIB_BadAllocException& e);
std::wostream& operator<<(std::wostream& os, const GLIB_BadAllocException& e);

// Thrown by fatal traces and failed assertions; not a GLIB_Exception.
class GLIB_FatalException {
public:
    // The class has no base at all, so a handler for std::exception does not catch it either. The
    // text is taken by value and moved in, which spares a copy for temporaries.
    explicit GLIB_FatalException(std::wstring message) : m_message(std::move(message)) {}
    const std::wstring& GetMessage() const { return m_message; }

private:
    std::wstring m_message;
};
std::ostream& operator<<(std::ostream& os, const GLIB_FatalException& e);
std::wostream& operator<<(std::wostream& os, const GLIB_FatalException& e);

using GLIB_LocalizedMessageHandler = std::wstring (*)(int code, const std::vector<std::wstring>& parameters);
using GLIB_OutOfMemoryHandler = void (*)(unsigned size, const char* file, int line);

std::wstring GLIB_GetLocalizedMessage(int code, const std::vector<std::wstring>& parameters);
// Returns the handler that was installed before; passing null goes back to the default one.
GLIB_LocalizedMessageHandler GLIB_SetLocalizedMessageHandler(GLIB_LocalizedMessageHandler handler);
GLIB_LocalizedMessageHandler GLIB_GetLocalizedMessageHandler();
std::wstring GLIB_DefaultLocalizedMessageHandler(int code, const std::vector<std::wstring>& parameters);
void GLIB_DefaultOutOfMemoryHandler(unsigned size, const char* file, int line);

// Tracking allocation. GLIB_TrackedAlloc returns null only when an installed
// out-of-memory handler returns instead of throwing. The placement form of
// operator new below never returns null (a constructor must not run on a null
// pointer): when the handler returns it throws GLIB_BadAllocException itself.
// Callers that want the "null and no constructor" outcome use GLIB_NewOrNull.
void* GLIB_TrackedAlloc(std::size_t size, int line, const char* file);

void* operator new(std::size_t size, int line, const char* file);
void* operator new[](std::size_t size, int line, const char* file);
// The parameter types have to match those of the operator new above. The language calls this form
// when a constructor throws inside a GLIB_NEW expression; without a match the block would never be
// freed.
void operator delete(void* p, int line, const char* file) noexcept;
void operator delete[](void* p, int line, const char* file) noexcept;

// The order line, then file must match the overloads above. GLIB_NEW T makes one object, and
// GLIB_NEW T[n] selects the array form.
#define GLIB_NEW new (__LINE__, __FILE__)

template <class T, class... Args>
T* GLIB_NewOrNull(int line, const char* file, Args&&... args) {
    // The block has only the default alignment of operator new, so T must not require a stricter
    // one.
    void* p = GLIB_TrackedAlloc(sizeof(T), line, file);
    if (!p) return nullptr;
    try {
        // The global placement form bypasses any operator new that T declares itself. It has no
        // cleanup of its own, which is why the handler below frees the block when the constructor
        // throws. The cast forwards each argument as the lvalue or rvalue it was passed as.
        return ::new (p) T(static_cast<Args&&>(args)...);
    } catch (...) {
        ::operator delete(p);
        throw;
    }
}

// Throw helper used across modules: builds the message on a string stream.
#define GLIB_THROW(ExcType, code, msgexpr)                                  \
    do {                                                                    \
        GLIB_OStringStream glib_throw_os_;                                  \
        glib_throw_os_ << msgexpr;                                          \
        throw ExcType((code), glib_throw_os_.str().c_str(), __FILE__, __LINE__); \
    } while (0)
