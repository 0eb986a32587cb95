#pragma once
// Fuzz input read as a PDF file through the substitute host, the way the
// system opens documents: the bytes are written to a file of this process's
// own temporary folder and opened as a CPDF_Doc over the Cos back end (with
// repair for inputs of odd size). The folder goes when the process ends.
// Two inputs of a pair are two files of the folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"
#include "FUZZ_Support.h"

// Files larger than this are not opened: the page trees, outlines and
// layer dictionaries that matter fit well below.
constexpr std::size_t kFuzzHostDocMaxBytes = 64 * 1024;

class FUZZ_HostDoc {
public:
    // The one per process: host tables imported, temporary folder made.
    static FUZZ_HostDoc& Get() {
        static FUZZ_HostDoc instance;
        return instance;
    }

    // Opens data as a document; false (doc left without a back end) when the
    // host refuses the file with an error exception.
    bool Open(const uint8_t* data, std::size_t size, CPDF_Doc& doc) { return OpenAs(0, data, size, doc, ""); }

    // Opens data as the document of file `slot` (0 or 1: the two inputs of
    // an operation that takes a pair) with the password given.
    bool OpenAs(int slot, const uint8_t* data, std::size_t size, CPDF_Doc& doc, const std::string& password) {
        const std::string& file = slot ? m_second : m_file;
        if (!WriteTo(file, data, size)) return false;
        try {
            CPDF_PDFL_NewDoc(doc);
            doc.Open(GFIL_CreateFileSpec(file), size % 2 ? COSF_PDFL_Impl::kOpenRepair : 0, password);
            return true;
        } catch (const GLIB_Exception&) {
            doc = CPDF_Doc();
            return false;
        }
    }

    // Opens data as a Cos document without repair, the way the framework
    // opens small files of its own (preferences); false (doc left invalid)
    // when the host refuses the file with an error exception.
    bool OpenCos(const uint8_t* data, std::size_t size, GLOB_Doc& doc) {
        if (!Write(data, size)) return false;
        try {
            doc = COSF_PDFL_Impl::NewDoc();
            doc.Open(GFIL_CreateFileSpec(m_file), 0, "");
            return true;
        } catch (const GLIB_Exception&) {
            doc = GLOB_Doc();
            return false;
        }
    }

    // A new empty document over the host, for copies out of the input.
    static CPDF_Doc NewDoc() {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.NewDocument();
        return doc;
    }

    // Closes a document; an error on the way is an answer.
    static void Close(CPDF_Doc& doc) {
        FUZZ_Ask([&] {
            if (doc.IsOpen()) doc.Close();
        });
        doc = CPDF_Doc();
    }

    // Writes data to the process's input file (see Path), for readers that
    // open files themselves; false when it is too large or cannot be written.
    bool Write(const uint8_t* data, std::size_t size) { return WriteTo(m_file, data, size); }
    const std::string& Path() const { return m_file; }
    // A file of the folder for what a target saves; each target removes it
    // again (see RemoveOutput).
    const std::string& OutputPath() const { return m_output; }
    void RemoveOutput() const { std::remove(m_output.c_str()); }

private:
    bool WriteTo(const std::string& file, const uint8_t* data, std::size_t size) {
        if (!m_ready || size > kFuzzHostDocMaxBytes) return false;
        FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) return false;
        bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && written;
    }

    FUZZ_HostDoc() {
        FUZZ_SilenceTraces();
        HOST_Kernel::Initialize();
        if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/vornfuzz.XXXXXX";
        if (!::mkdtemp(folder.data())) return;
        m_folder = folder;
        m_file = folder + "/input.pdf";
        m_second = folder + "/second.pdf";
        m_output = folder + "/output.pdf";
        m_ready = true;
    }
    ~FUZZ_HostDoc() {
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }

    bool m_ready = false;
    std::string m_folder;
    std::string m_file;
    std::string m_second;
    std::string m_output;
};
