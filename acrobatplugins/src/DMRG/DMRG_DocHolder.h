#pragma once
// One PDF document that a merge works with: a document open in the host, a
// file, or a new document; with the name and path the merge shows. Copies
// share the document. When the last holder of a file document goes, the
// document is saved (unless it was opened only for reading) and closed.
#include <string>

#include "CPDF/CPDF_Doc.h"
#include "GFIL/GFIL_FileSpec.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"
#include "UI/UI_Types.h"

class DMRG_DocHolder {
public:
    // A new document of the host, not yet made.
    DMRG_DocHolder();
    // The document open in the host.
    explicit DMRG_DocHolder(AVDoc doc);
    // The file: opened (read-only, or for reading and writing) when it exists;
    // a new document for it when it does not. A file that cannot be opened
    // throws, unless the holder is tolerant: then it starts a new document
    // for the file. A new document is made in memory: its file is made, or
    // replaced, only when the document is saved.
    DMRG_DocHolder(const GFIL_FileSpec& file, bool readOnly, bool tolerant);
    DMRG_DocHolder(const DMRG_DocHolder& other);
    DMRG_DocHolder& operator=(const DMRG_DocHolder& other);
    ~DMRG_DocHolder();

    CPDF_Doc& GetDoc() const { return *m_doc; }
    AVDoc GetAVDoc() const { return m_avDoc; }
    // The file name (last part of the path) and the path, UTF-8.
    std::string GetName() const;
    std::string GetPath() const;
    GFIL_FileSpec GetFileSpec() const;
    bool IsReadOnly() const { return m_readOnly; }
    // Closes a file document without saving it, so that its file stays as
    // it was (a failed output). Nothing for a document of the host.
    void Discard();
    // Saves a file document (a new one into its file); nothing for a
    // document of the host or one opened only for reading.
    void Save();
    // Lets the host draw every page of a document it shows afresh.
    void RefreshPages() const;

    // Holders sharing the document (for tests).
    std::uint32_t GetShareCount() const { return m_doc.GetRefCount(); }

private:
    void Release();
    void StartNewDocument();

    TMPL_ReferenceCountPointer<CPDF_Doc> m_doc;
    AVDoc m_avDoc;
    GFIL_FileSpec m_file;
    bool m_readOnly;
    bool m_unsaved = false;  // a new document that has not reached its file yet
};
