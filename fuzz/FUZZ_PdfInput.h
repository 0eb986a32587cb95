#pragma once
// Whole PDF files as fuzz input: the bytes are written to a temporary file of
// the process (the host opens documents from files) and opened read-only
// through the substitute host, with repair, like a file a user hands the
// system. The temporary file is removed when the document is closed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "FUZZ_Support.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"

class FUZZ_PdfFile {
public:
    // Opens the bytes; IsOpen() tells whether that worked (a file the host
    // cannot open at all is an expected answer).
    FUZZ_PdfFile(const std::uint8_t* data, std::size_t size) {
        static const bool ready = [] {
            HOST_Kernel::Initialize();
            return PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
        }();
        if (!ready) std::abort();
        static const std::string path = [] {
            const char* tmp = std::getenv("TMPDIR");
            return std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-pdf-fuzz-" + std::to_string(::getpid()) + ".pdf";
        }();
        m_path = path;
        FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!f) return;
        const bool written = std::fwrite(data, 1, size, f) == size;
        std::fclose(f);
        if (!written) return;
        try {
            CPDF_PDFL_NewDoc(m_doc);
            m_doc.Open(GFIL_CreateFileSpec(m_path), 0, "");
            m_open = true;
        } catch (const GLIB_Exception&) {
        }
    }
    ~FUZZ_PdfFile() {
        if (m_open) {
            try {
                m_doc.Close();
            } catch (const GLIB_Exception&) {
            }
        }
        std::remove(m_path.c_str());
    }
    FUZZ_PdfFile(const FUZZ_PdfFile&) = delete;
    FUZZ_PdfFile& operator=(const FUZZ_PdfFile&) = delete;

    bool IsOpen() const { return m_open; }
    CPDF_Doc& Doc() { return m_doc; }

private:
    std::string m_path;
    CPDF_Doc m_doc;
    bool m_open = false;
};

// Runs f(doc, page) on the first page of the file the bytes make, when the
// host opens it and it has a page; larger inputs than maxInput are skipped.
// An error exception is one of the answers.
template <class F>
void FUZZ_OnFirstPage(const std::uint8_t* data, std::size_t size, std::size_t maxInput, F f) {
    FUZZ_SilenceTraces();
    if (size > maxInput) return;
    FUZZ_PdfFile file(data, size);
    if (!file.IsOpen()) return;
    FUZZ_Ask([&] {
        if (file.Doc().GetPageCount() > 0) f(file.Doc(), file.Doc().GetPage(0));
    });
}
