#pragma once
// Copies into one document that share what they copy. While an object of this
// class lives, an object of another document copied into its document with
// GLOB_CopyShared is copied once: met again, through another page or
// another resource, it becomes the copy made the first time. A font, an image
// or a colour space used on every page of a document so reaches the target
// once instead of once per page.
//
// Only what the target refers to and does not change in place may be copied
// this way (resources put into a page's resource dictionary); a copy that the
// caller goes on to change is made with GLOB_Doc::Copy. The source documents
// must not change their objects while the scope is open: the copies are not
// made again. Objects of memory documents are always copied afresh, as those
// are built and changed while the program runs.
//
// Scopes do not nest: while one is open on a document, another one opened on
// it uses the first one's copies and leaves them when it ends.
#include <cstddef>
#include <map>
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Impl.h"
#include "GLOB/GLOB_Object.h"

class GLOB_SharedCopies {
public:
    explicit GLOB_SharedCopies(const GLOB_Doc& target);
    ~GLOB_SharedCopies();
    GLOB_SharedCopies(const GLOB_SharedCopies&) = delete;
    GLOB_SharedCopies& operator=(const GLOB_SharedCopies&) = delete;

    // The scope open on the document of this back end, null when none is.
    static GLOB_SharedCopies* Of(const GLOB_Impl* target);

    // The object as GLOB_Doc::Copy gives it, sharing the copies made before
    // in this scope when the object comes from another document. A copy that
    // fails half-way drops the shared copies of its source document, so that
    // no half-made copy is handed out later.
    GLOB_Object Copy(const GLOB_Object& source, int deep);

    // Indirect objects copied so far, of every source document.
    std::size_t CopiedCount() const;

    // Objects made for the target that stand for the same thing wherever
    // they are used (a colour space over the same inks with the same
    // alternate colours), kept by a key that says what they are: made once
    // for the scope, then shared. Only indirect objects that nobody changes
    // once made are kept. Made gives a null handle for a key not kept.
    GLOB_Object Made(const std::string& key) const;
    void KeepMade(const std::string& key, const GLOB_Object& object);
    std::size_t MadeCount() const { return m_made.size(); }

private:
    struct Source {
        GLOB_Doc doc;  // held so that its back end is not replaced by another one at its address
        GLOB_ObjectMap copies;
    };
    GLOB_Doc m_target;
    bool m_open = false;
    std::map<const GLOB_Impl*, Source> m_sources;
    std::map<std::string, GLOB_Object> m_made;
};

// Copy for an object that the target document will only refer to: while a
// GLOB_SharedCopies scope is open on the target, an object of another
// document is copied once for the whole scope; otherwise as GLOB_Doc::Copy.
GLOB_Object GLOB_CopyShared(GLOB_Doc& target, const GLOB_Object& source, int deep);
