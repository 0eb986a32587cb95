#pragma once
// Files for the host's tests: a fresh folder per test under $TMPDIR and PDF
// files made with qpdf.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_QPDF.h"

class HOST_TestFolder {
public:
    HOST_TestFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/hosttest.XXXXXX";
        m_path = base;
        if (!::mkdtemp(m_path.data())) throw std::runtime_error("mkdtemp");
    }
    ~HOST_TestFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Everything left in a host stream, which is closed afterwards.
inline std::string HOST_ReadStm(ASStm stm) {
    std::string out;
    char buffer[4096];
    for (;;) {
        ASInt32 n = HOST_AcroSupport::ASStmRead(buffer, 1, sizeof buffer, stm);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    HOST_AcroSupport::ASStmClose(stm);
    return out;
}

inline std::string HOST_ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void HOST_WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A PDF of n pages, each with a content stream naming its page number;
// configure may set writer options (object streams, encryption).
inline void HOST_MakePDF(const std::string& path, int pages,
                         const std::function<void(QPDFWriter&)>& configure = nullptr) {
    QPDF q;
    q.emptyPDF();
    for (int i = 0; i < pages; ++i) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] >>");
        page.replaceKey("/Contents", q.newStream("BT /F1 12 Tf (page " + std::to_string(i + 1) + ") Tj ET"));
        q.addPage(q.makeIndirectObject(page), false);
    }
    QPDFWriter w(q, path.c_str());
    w.setStaticID(true);
    if (configure) configure(w);
    w.write();
}
