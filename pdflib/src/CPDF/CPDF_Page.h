#pragma once
// Typed view of one page dictionary: its boxes with their defaults and their
// inheritance through the page tree, its rotation and private attributes, its
// content streams, annotations, resources and transparency group, and the
// copy of all of a page's attributes onto another page, usually of another
// document. A view is a handle: copies refer to the same dictionary.
#include <cstdint>
#include <string>

#include "CPDF/CPDF_AnnotBase.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_Page {
public:
    CPDF_Page() = default;
    // The object must be a dictionary (1128005 otherwise).
    explicit CPDF_Page(const GLOB_Object& page);

    GLOB_Object GetObject() const { return m_page; }
    bool IsNull() const { return m_page.IsNullHandle(); }

    // Boxes.
    GRPH_Rect GetMediaBox() const;
    GRPH_Rect GetCropBox() const;
    GRPH_Rect GetArtBox() const;
    GRPH_Rect GetBleedBox() const;
    GRPH_Rect GetTrimBox() const;
    bool GetBox(const std::string& key, GRPH_Rect* out = nullptr) const;
    bool GetOwnBox(const std::string& key, GRPH_Rect& out) const;
    void SetBox(const std::string& key, const GRPH_Rect& rect);

    // Rotation and private attributes.
    bool HasRotate(int* out = nullptr) const;
    int GetRotate() const;
    void SetRotate(int rotate);
    int16_t GetOrientation() const;
    bool HasOrientation(int16_t* out = nullptr) const;
    void SetOrientation(int16_t orientation);
    GRPH_Point GetScaleFactor() const;
    bool HasScaleFactor(GRPH_Point* out = nullptr) const;
    void SetScaleFactor(const GRPH_Point& scale);

    // Contents.
    GLOB_Object GetContents() const;
    GLOB_StreamData GetContentStream() const;
    void SetContents(const GLOB_Object& contents);
    void AppendContentStream(const GLOB_Object& stream);
    void PrependContentStream(const GLOB_Object& stream);

    // Annotations.
    bool GetAnnots(GLOB_Object& out) const;
    bool FindAnnotByName(const std::string& name, GLOB_Object& out) const;
    // Appends the annotation's dictionary, making "Annots" when the page has none.
    void AddAnnot(const CPDF_AnnotBase& annot);
    void AppendAnnot(const CPDF_AnnotBase& annot) { AddAnnot(annot); }
    void RemoveAnnotByName(const std::string& name);
    // A copy in this page's document of an array of annotations of the source
    // page, as the page copy makes it: references to the source page become
    // this page, references to other pages null.
    GLOB_Object CopyAnnotations(const GLOB_Object& annotations, const CPDF_Page& source) const;

    // Resources, group, separation information.
    CPDF_ResourcesDict GetResources() const;
    // True when the page has a "Resources" entry of its own or inherited.
    bool HasResources() const;
    // The resources the page's content is read with: GetResources, or for a
    // page without any (generators leave them out on pages that paint only
    // paths, or nothing) a new empty dictionary that belongs to no page.
    CPDF_ResourcesDict GetResourcesOrEmpty() const;
    void SetResources(const GLOB_Object& resources);
    GLOB_Object GetGroup() const;
    void SetGroup(const GLOB_Object& group);
    GLOB_Object GetSeparationInfo() const;

    // Whole page.
    void Clear();
    void CopyAttributes(const CPDF_Page& source, bool withContents);
    void CopyToolKey(const CPDF_Page& source, const std::string& key);

private:
    void ContentArray(GLOB_Object& array);
    GLOB_Object MergeSavedCategory(const GLOB_Object& a, const GLOB_Object& b, const GLOB_Object& s);

    GLOB_Object m_page;
};
