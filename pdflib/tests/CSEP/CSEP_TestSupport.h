#pragma once
// Helpers of the separation tests: the code of a thrown error, jobs, pages
// of given content in a memory document, and the decoded ink contents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "CSEP/CSEP_PDFSeparator.h"
#include "CSEP/CSEP_SepJob.h"
#include "GLIB/GLIB_Exception.h"

// The code of the coded error f throws, 0 when it throws none, -1 for a
// fatal error; anything else thrown is a failure.
inline int CSEP_ThrownCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const GLIB_Exception& e) {
        return static_cast<int>(e.GetCode());
    } catch (const GLIB_FatalException&) {
        return -1;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a coded error: " << e.what();
        return -2;
    }
    return 0;
}

inline CSEP_SepJob CSEP_MakeJob(CPDF_Doc doc, const std::vector<std::string>& extra = {}) {
    CSEP_SepJob job;
    job.SetDocumentAndInks(doc, extra);
    job.SetStreamEncoding(1);
    return job;
}

// A 100 x 100 page of the content and resources in a memory document.
inline CPDF_Page CSEP_MakePage(CPDF_Doc& doc, const std::string& content, const std::string& resources = "<< >>") {
    CPDF_Page page = doc.CreatePage(static_cast<int>(doc.GetPageCount()), GRPH_Rect(0, 0, 100, 100));
    page.SetContents(doc.NewStream(GLOB_StreamData(content), GLOB_Object()));
    page.SetResources(doc.ParseObject(resources));
    return page;
}

// Puts the object into the category of the resource dictionary, which gets
// the category's dictionary when it has none.
inline void CSEP_PutResource(GLOB_Object resources, const char* category, const std::string& name,
                             const GLOB_Object& object) {
    GLOB_Object dict = resources.Get(category);
    if (dict.GetType() != GLOB_TypeDict) {
        dict = resources.GetDoc().NewDict(1, false);
        resources.PutKey(category, dict);
    }
    dict.PutKey(name, object);
}

// The decoded content of each ink page, in ink order.
inline std::vector<std::string> CSEP_InkContents(const std::vector<CPDF_Page>& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages) out.push_back(p.GetContentStream().ReadDecoded());
    return out;
}

// The page separated into the inks of the job (its spot inks when none are given).
inline std::vector<CPDF_Page> CSEP_SeparatePage(CPDF_Doc& doc, const CPDF_Page& page, CSEP_SepJob* jobOut = nullptr,
                                               const std::vector<std::string>* inks = nullptr) {
    CSEP_SepJob job = CSEP_MakeJob(doc, inks ? *inks : CSEP_PDFSeparator::PageSpotColorants(page));
    if (jobOut) *jobOut = job;
    CSEP_PDFSeparator separator;
    separator.SetJob(job);
    std::vector<CPDF_Page> out;
    separator.Separate(page, static_cast<int>(doc.GetPageCount()), out);
    return out;
}
