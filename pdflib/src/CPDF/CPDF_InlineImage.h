#pragma once
// An image that stands in a content stream itself (BI ... ID data EI): its
// abbreviated dictionary turned into ordinary image parameters with full
// keys, and its data bytes exactly as they stood in the stream (still
// encoded). Writes itself back in inline form with the abbreviations
// restored. Copies share one record.
#include <cstddef>
#include <string>

#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_ResourcesDict;
class GLOB_ObjectWriterBase;

class CPDF_InlineImage {
public:
    // The content stream from the first data byte on (the one white-space
    // byte after ID already skipped), window by window.
    class Source {
    public:
        virtual ~Source() = default;
        // The unread bytes of the current window; false at the end of the stream.
        virtual bool Window(const unsigned char*& begin, const unsigned char*& end) = 0;
        virtual void Consume(std::size_t n) = 0;
        // Makes bytes consumed last unread again.
        virtual void Unread(const std::string& bytes) = 0;
    };

    // Longest run of bytes allowed between the end of the data and EI.
    static constexpr std::size_t kMaxTrailingBytes = 64;

    CPDF_InlineImage() = default;
    // Reads the parameters and the data; the source is left on the "E" of EI.
    CPDF_InlineImage(const GLOB_Object& dict, const CPDF_ResourcesDict& resources, Source& source);
    // The same over a content stream being read through `state`.
    CPDF_InlineImage(const GLOB_Object& dict, const CPDF_ResourcesDict& resources, const GLOB_StreamData& content,
                     const GLOB_StreamReadState& state);
    // Reads the parameters and shares the given data.
    CPDF_InlineImage(const GLOB_Object& dict, const CPDF_ResourcesDict& resources, const GLOB_StreamData& data);

    bool IsEmpty() const { return m_record.IsNull(); }
    // Sharing, under the names other parts use: share another's record, or
    // drop this handle's share.
    void Share(const CPDF_InlineImage& other) { *this = other; }
    void Assign(const CPDF_InlineImage& other) { *this = other; }
    void Release() { m_record.Release(); }
    // A copy of the parameters.
    CPDF_ImageParams Dictionary() const;
    GLOB_StreamData StreamData() const;
    int Width() const;
    int Height() const;
    // The filter object of the data (full names).
    GLOB_Object Filters() const;
    GLOB_Object Filter() const { return Filters(); }
    GLOB_Object DecodeParms() const;

    // BI, the dictionary with abbreviated keys, ID, the data and EI.
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources) const;
    // The colour space in inline form: a device name, an Indexed array over a
    // device space, or a name in the target resources.
    GLOB_Object ColorSpaceObject(CPDF_ResourcesDict& resources) const;

    // Filter names both ways; an unknown name stays as it is when expanded
    // and is an error (1128009) when abbreviated.
    static std::string ExpandFilterName(const std::string& name);
    static std::string AbbreviateFilterName(const std::string& name);

private:
    struct Record {
        CPDF_ImageParams params;
        GLOB_StreamData data;
    };

    static CPDF_ImageParams ReadParams(const GLOB_Object& dict, const CPDF_ResourcesDict& resources);
    static CPDF_ColorSpace ReadColorSpace(const GLOB_Object& value, const CPDF_ResourcesDict& resources);
    static void ReadFilters(const GLOB_Object& dict, GLOB_Object& filter, GLOB_Object& decodeParms);
    static void ReadData(const CPDF_ImageParams& params, GLOB_StreamData& data, const GLOB_Object& filter,
                         const GLOB_Object& decodeParms, Source& source);
    const Record& Rec() const;

    TMPL_ReferenceCountPointer<Record> m_record;
};
