/*
 * Builds one resource dictionary per ink from the resources that a content stream uses. Begin must
 * come first: it sets the job, the output list and the resources to fall back on. Run then walks
 * the cache and calls a Separate method per use, which makes an object for each ink and files it
 * through StoreAll or StoreSame. Forms, Type 3 fonts and coloured tiling patterns have content of
 * their own and go to a new CSEP_PDFSeparator. Guarded turns errors in a damaged object into a
 * warning and a replacement. Lists named perInk follow the ink order of the job.
 */
#include "CSEP/CSEP_ResourceSeparator.h"

#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_Shading.h"
#include "CSEP/CSEP_PDFSeparator.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Impl.h"
#include "PDFU/PDFU_DeviceGrayObjectUtils.h"

// Goes through the kinds in the order of their enum and through the names in map order, so the
// same cache gives the same sequence of calls and warnings.
void CSEP_ResourceColorMapper::Run(const CSEP_ResourceCache& cache) {
    CPDF_GraphicsState defaultState;
    for (int kind = 0; kind < CSEP_ResourceCache::kKindCount; ++kind) {
        CSEP_ResourceCacheIterator it = cache.Begin(kind);
        while (it.HasMore()) {
            // This copy must live through the loop over the uses, because name and gs refer into
            // it.
            CSEP_ResourceCacheEntry entry = it.Next();
            size_t uses = entry.uses.empty() ? 1 : entry.uses.size();
            for (size_t u = 0; u < uses; ++u) {
                // uses and newNames run in parallel, so newNames must be at least as long. A form
                // drawn under two states and renamed Fm1 and Fm2 leads to two calls with the same
                // object; an entry without uses keeps its own name.
                const std::string& name = entry.uses.empty() ? entry.name : entry.newNames[u];
                const CPDF_GraphicsState& gs = entry.uses.empty() ? defaultState : entry.uses[u];
                switch (kind) {
                    case CSEP_ResourceCache::kColorSpace: SeparateColorSpace(name, entry.object, gs); break;
                    case CSEP_ResourceCache::kExtGState: SeparateExtGState(name, entry.object, gs); break;
                    case CSEP_ResourceCache::kFont: SeparateFont(name, entry.object, gs); break;
                    case CSEP_ResourceCache::kForm: SeparateFormXObject(name, entry.object, gs); break;
                    case CSEP_ResourceCache::kImage: SeparateImage(name, entry.object, gs); break;
                    case CSEP_ResourceCache::kInlineImage: SeparateInlineImage(name, entry.object, gs); break;
                    case CSEP_ResourceCache::kPattern: SeparatePattern(name, entry.object, gs); break;
                    default: SeparateShading(name, entry.object, gs); break;
                }
            }
        }
    }
}

// Stores the address of output, not a copy, so the vector must outlive the run. It is emptied and
// given one new dictionary per ink; the position in it is the ink's index in the job.
void CSEP_ResourceSeparator::Begin(const CSEP_SepJob& job, std::vector<CPDF_ResourcesDict>& output,
                                   const CPDF_ResourcesDict& source) {
    m_job = job;
    m_source = source;
    m_output = &output;
    output.clear();
    CPDF_Doc doc = m_job.Document();
    for (unsigned i = 0; i < m_job.InkCount(); ++i) output.emplace_back(doc.NewDict(8, false), 0);
    m_separator.SetJob(m_job);
}

// Null handles are settled first, so GetImpl is called just on real objects: two nulls are the
// same, a null and an object are not.
bool CSEP_ResourceSeparator::SameObject(const GLOB_Object& a, const GLOB_Object& b) {
    if (a.IsNullHandle() || b.IsNullHandle()) return a.IsNullHandle() && b.IsNullHandle();
    return a.GetImpl() == b.GetImpl() && GLOB_Object::IsEqual(a, b);
}

// perInk[i] belongs to ink i. If the list is shorter than the number of inks, the remaining
// dictionaries do not get the name.
void CSEP_ResourceSeparator::StoreAll(const char* category, const std::string& name,
                                      const std::vector<GLOB_Object>& perInk) {
    for (unsigned i = 0; i < m_job.InkCount() && i < perInk.size(); ++i)
        InkResources(i).PutResource(category, name, perInk[i], 0);
}

// For objects that do not depend on the ink: every dictionary refers to the same one.
void CSEP_ResourceSeparator::StoreSame(const char* category, const std::string& name, const GLOB_Object& object) {
    for (unsigned i = 0; i < m_job.InkCount(); ++i) InkResources(i).PutResource(category, name, object, 0);
}

// The table entries are colours of the base space, so that is the space m_separator must be set
// to. It keeps the space between calls, which is why each use sets it again first.
void CSEP_ResourceSeparator::SeparateIndexed(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& gs,
                                             std::vector<GLOB_Object>& perInk) {
    m_separator.SetColorSpace(indexed.GetBaseSpace());
    m_separator.SeparateIndexedSpace(indexed, gs, perInk);
}

// Runs separate and, if the object itself is at fault, records a warning and runs blank. Because
// separate may fail halfway, blank must replace the whole result and not add to it; the callers do
// so with assign.
template <class Separate, class Blank>
void CSEP_ResourceSeparator::Guarded(const std::string& what, const std::string& name, Separate separate,
                                     Blank blank) {
    try {
        separate();
    } catch (const GLIB_Exception& e) {
        int code = static_cast<int>(e.GetCode());
        // Codes 1128000 to 1130999 and 1125000 to 1125999 count as errors of the object: 1128011
        // is absorbed, 1131000 is thrown on. Once the job is cancelled everything is thrown on, so
        // that a cancellation does not end as a warning. Exceptions of other classes are not
        // caught here at all.
        bool objectError = (code >= 1128000 && code < 1131000) || (code >= 1125000 && code < 1126000);
        if (!objectError || m_job.IsCancelled()) throw;
        GLIB_OStringStream os;
        os << what << " " << name << " could not be separated and is left out: " << e.GetDeveloperMessageNarrow()
           << " (" << code << ")";
        m_job.AddWarning(os.str());
        blank();
    }
}

// Stores Indexed and Pattern spaces. For any other type no resource is written; the space is just
// reported in the trace.
void CSEP_ResourceSeparator::SeparateColorSpace(const std::string& name, const GLOB_Object& object,
                                                const CPDF_GraphicsState& gs) {
    CPDF_ColorSpace space(object);
    CPDF_Doc doc = m_job.Document();
    if (space.GetType() == CPDF_CST_Indexed) {
        std::vector<GLOB_Object> perInk;
        Guarded("Indexed colour space", name,
                [&] { SeparateIndexed(space, gs, perInk); },
                [&] {
                    // The replacement has 256 entries, so any 8-bit index in the content stays
                    // valid. Each is 255, which is gray 1 and thus tint 0.
                    perInk.assign(m_job.InkCount(), PDFU_DeviceGrayObjectUtils::ConstantIndexedSpace(
                                                         256, static_cast<uint8_t>(255), doc, false));
                });
        StoreAll("ColorSpace", name, perInk);
        return;
    }
    if (space.GetType() == CPDF_CST_Pattern) {
        CPDF_ColorSpace base = space.GetBaseSpace();
        // A Pattern space without a base is for patterns that bring their own colours, so it is
        // the same for every ink.
        if (base.IsNull()) {
            StoreSame("ColorSpace", name, doc.ParseObject("[/Pattern]"));
        } else if (base.GetType() == CPDF_CST_Indexed) {
            // With an Indexed base the colour operand is an index. It can stay as it is if each
            // ink gets its own table, wrapped again as [/Pattern table].
            std::vector<GLOB_Object> indexed;
            SeparateIndexed(base, gs, indexed);
            std::vector<GLOB_Object> perInk;
            for (auto& s : indexed) {
                GLOB_Object a = doc.NewArray(2, false);
                a.PutAt(0, doc.NewName("Pattern"));
                a.PutAt(1, s);
                perInk.push_back(a);
            }
            StoreAll("ColorSpace", name, perInk);
        } else {
            // With any other base the ink's colour is a single gray value, so one space serves all
            // inks.
            StoreSame("ColorSpace", name, doc.ParseObject("[/Pattern /DeviceGray]"));
        }
        return;
    }
    GLIB_OStringStream os;
    space.Dump(os);
    GLIB_TRACE(GLIB_TRACE_WARNING, "Nothing to process for colorspace " << os.str());
}

// Reduces an array of transfer functions to the one for this ink, in the order cyan, magenta,
// yellow, black: Magenta takes element 1. A spot ink has no place in the array and ends with
// neither entry.
void CSEP_ResourceSeparator::SeparateTransfer(const std::string& ink, GLOB_Object& ext) {
    GLOB_Object chosen;
    int index = -1;
    if (CPDF_Colorant::IsProcess(ink)) {
        index = ink == "Cyan" ? 0 : ink == "Magenta" ? 1 : ink == "Yellow" ? 2 : ink == "Black" ? 3 : -1;
        // TR2 takes precedence when both entries are present.
        GLOB_Object tr = ext.Known("TR2") ? ext.Get("TR2") : ext.Get("TR");
        if (tr.GetType() == GLOB_TypeArray && index >= 0 && index < tr.Length()) chosen = tr.GetAt(index);
    }
    // Both entries go before the choice is put back, so an old TR cannot remain beside the new
    // TR2.
    ext.Remove("TR");
    ext.Remove("TR2");
    if (!chosen.IsNullHandle()) ext.PutKey("TR2", chosen);
}

// Every ink needs a copy of its own, because the transfer function and the halftone are chosen by
// ink name. The result has one element per ink, and the source is left untouched.
void CSEP_ResourceSeparator::StripExtGState(const GLOB_Object& extGState, std::vector<GLOB_Object>& out) {
    unsigned inks = m_job.InkCount();
    out.assign(inks, GLOB_Object());
    CPDF_Doc doc = m_job.Document();
    std::vector<GLOB_Object> fonts;
    GLOB_Object font = extGState.Get("Font");
    if (font.GetType() == GLOB_TypeDict && font.IsTypeAndSubtype("Font", "Type3")) SeparateType3Font(font, fonts);
    for (unsigned i = 0; i < inks; ++i) {
        GLOB_Object copy = doc.Copy(extGState, 0);
        // Anything but a dictionary has no entries to strip and is passed on as copied.
        if (copy.GetType() != GLOB_TypeDict) {
            out[i] = copy;
            continue;
        }
        // Overprint says how inks interact and is pointless on a page that holds one ink. Black
        // generation and undercolour removal steer the conversion from RGB to CMYK, which gray
        // content does not go through.
        for (const char* k : {"OP", "op", "OPM", "BG", "BG2", "UCR", "UCR2"}) copy.Remove(k);
        SeparateTransfer(m_job.InkName(i), copy);
        GLOB_Object ht = copy.Get("HT");
        // A type 5 halftone is a collection with one halftone per colorant name. A single-ink page
        // needs just one: the entry of the ink, or Default if the ink is not listed.
        if (ht.GetType() == GLOB_TypeDict && ht.Get("HalftoneType").GetType() == GLOB_TypeInteger &&
            ht.GetInteger("HalftoneType") == 5) {
            GLOB_Object chosen = ht.Known(m_job.InkName(i)) ? ht.Get(m_job.InkName(i)) : ht.Get("Default");
            copy.PutKey("HT", doc.Copy(chosen, 0));
        }
        if (!fonts.empty()) copy.PutKey("Font", fonts[i]);
        out[i] = copy;
    }
}

void CSEP_ResourceSeparator::SeparateExtGState(const std::string& name, const GLOB_Object& object,
                                               const CPDF_GraphicsState&) {
    std::vector<GLOB_Object> perInk;
    StripExtGState(object, perInk);
    StoreAll("ExtGState", name, perInk);
}

// Glyphs draw with the font's own resources if it has any, otherwise with those of the content
// that uses the font.
void CSEP_ResourceSeparator::SeparateType3Font(const GLOB_Object& font, std::vector<GLOB_Object>& out) {
    GLOB_Object res = font.Get("Resources");
    CPDF_ResourcesDict resources = res.GetType() != GLOB_TypeNull ? CPDF_ResourcesDict(res) : m_source;
    CSEP_PDFSeparator separator;
    separator.SetJob(m_job);
    separator.SeparateType3Font(font, resources, out);
}

void CSEP_ResourceSeparator::SeparateFont(const std::string& name, const GLOB_Object& object,
                                          const CPDF_GraphicsState&) {
    CPDF_Doc doc = m_job.Document();
    // The glyph procedures of a Type 3 font may set colours of their own
    // (d0): the font is separated like a form, one font per ink. Glyphs
    // without resources of their own inherit the page's, which hold the font
    // itself: there it is copied as it is.
    if (object.GetType() == GLOB_TypeDict && object.IsTypeAndSubtype("Font", "Type3") &&
        !CSEP_PDFSeparator::IsBeingSeparated(object)) {
        std::vector<GLOB_Object> perInk;
        // If the glyphs cannot be separated, each ink gets the font as it was, so the text is
        // still drawn.
        Guarded("Type 3 font", name, [&] { SeparateType3Font(object, perInk); },
                [&] { perInk.assign(m_job.InkCount(), doc.Copy(object, 0)); });
        StoreAll("Font", name, perInk);
        return;
    }
    // An indirect font is copied once and shared by the ink dictionaries. A direct one is copied
    // for each ink, so that no two dictionaries hold the same direct object.
    if (object.IsIndirect()) {
        StoreSame("Font", name, doc.Copy(object, 0));
    } else {
        for (unsigned i = 0; i < m_job.InkCount(); ++i)
            InkResources(i).PutResource("Font", name, doc.Copy(object, 0), 0);
    }
}

// The content of a form starts with the graphics state in force where it is drawn, so gs is passed
// on and the result holds for this use alone. An exception from SeparateForm leaves this method,
// and nothing is stored under the name.
void CSEP_ResourceSeparator::SeparateFormXObject(const std::string& name, const GLOB_Object& form,
                                                 const CPDF_GraphicsState& gs) {
    GLOB_Object res = form.Get("Resources");
    CPDF_ResourcesDict resources = res.GetType() != GLOB_TypeNull ? CPDF_ResourcesDict(res) : m_source;
    CSEP_PDFSeparator separator;
    separator.SetJob(m_job);
    std::vector<GLOB_Object> perInk;
    separator.SeparateForm(form, resources, gs, perInk);
    StoreAll("XObject", name, perInk);
}

// Separates the colours first and attaches the mask afterwards, because the colour step may
// replace the image by a new object that does not have the mask.
void CSEP_ResourceSeparator::SeparateImageObject(const GLOB_Object& image, const CPDF_GraphicsState& gs,
                                                 std::vector<GLOB_Object>& perInk) {
    CPDF_Doc doc = m_job.Document();
    CPDF_Image img(image);
    CPDF_ImageMaskKind maskKind = img.GetMaskKind();
    // A stencil mask has no colours; it is painted in the current colour, which the ink streams
    // set. The same copy therefore serves all inks.
    if (maskKind == CPDF_IMK_ImageMask) {
        perInk.assign(m_job.InkCount(), doc.Copy(image, 0));
        return;
    }
    CPDF_ColorSpace space = img.GetColorSpace();
    if (space.GetType() == CPDF_CST_Indexed) {
        std::vector<GLOB_Object> spaces;
        SeparateIndexed(space, gs, spaces);
        perInk.clear();
        // The samples are indices, so the pixels stay as they are and just the table differs by
        // ink. Each ink needs its own copy because the colour space is set in it; at() throws
        // instead of reading past a short list.
        for (unsigned i = 0; i < m_job.InkCount(); ++i) {
            GLOB_Object copy = doc.Copy(image, 1);
            CPDF_Image ci(copy);
            CPDF_ImageParams params = ci.GetParams();
            params.SetColorSpace(CPDF_ColorSpace(spaces.at(i)));
            ci.SetParams(params, false);
            perInk.push_back(copy);
        }
    } else {
        // The colour space must be set before the samples are separated, since m_separator may
        // still hold that of an earlier resource.
        m_separator.SetColorSpace(space);
        m_separator.SeparateImage(image, gs, perInk);
    }
    GLOB_Object mask;
    const char* maskKey = "Mask";
    switch (maskKind) {
        case CPDF_IMK_NoMask:
            break;
        case CPDF_IMK_MaskByPosition:
            mask = doc.Copy(img.GetMask(), 0);
            break;
        // A colour key mask names ranges of the source samples, which a separated gray image no
        // longer has. It is turned into a position mask from the source image; in the copies of an
        // Indexed image this replaces the old array under Mask.
        case CPDF_IMK_MaskByColor: {
            CPDF_Image positionMask;
            img.MakePositionMask(positionMask, &doc);
            mask = positionMask.GetObject();
            break;
        }
        default:
            // A soft mask is the image's opacity, not a colour: every ink
            // image keeps it, so the image knocks out as much as it covers.
            maskKey = "SMask";
            mask = doc.Copy(image.Get("SMask"), 0);
            break;
    }
    // A missing or null mask leaves the images as they are. Where inks share one image, putting
    // the same mask again changes nothing.
    if (!mask.IsNullHandle() && mask.GetType() != GLOB_TypeNull) {
        // The blank images are shared by inks; each ink image gets the mask.
        for (auto& inkImage : perInk) inkImage.PutKey(maskKey, mask);
    }
}

// If the image fails, each ink gets a constant image of 255, that is gray 1 or no ink. The name
// still resolves, so the content that draws it stays valid.
void CSEP_ResourceSeparator::SeparateImage(const std::string& name, const GLOB_Object& image,
                                           const CPDF_GraphicsState& gs) {
    std::vector<GLOB_Object> perInk;
    Guarded("Image", name, [&] { SeparateImageObject(image, gs, perInk); },
            [&] {
                CPDF_Doc doc = m_job.Document();
                perInk.assign(m_job.InkCount(), PDFU_DeviceGrayObjectUtils::ConstantImage(static_cast<uint8_t>(255), doc));
            });
    StoreAll("XObject", name, perInk);
}

// Resource dictionaries have no category for inline images, so these are stored under XObject like
// the others.
void CSEP_ResourceSeparator::SeparateInlineImage(const std::string& name, const GLOB_Object& image,
                                                 const CPDF_GraphicsState& gs) {
    SeparateImage(name, image, gs);
}

// Accepts a dictionary as well as a stream, since shading patterns are dictionaries and tiling
// patterns are streams. The errors thrown here are outside Guarded and leave the method; no
// replacement is stored.
void CSEP_ResourceSeparator::SeparatePattern(const std::string& name, const GLOB_Object& pattern,
                                             const CPDF_GraphicsState&) {
    if (pattern.GetType() != GLOB_TypeDict && pattern.GetType() != GLOB_TypeStream)
        GLIB_THROW(GLIB_Exception, 1128011, "Invalid pattern encountered: " << name);
    GLOB_Object type = pattern.Get("PatternType");
    if (type.GetType() != GLOB_TypeInteger) GLIB_THROW(GLIB_Exception, 1128011, "Invalid pattern encountered: " << name);
    switch (type.GetInteger()) {
        case 1:
            SeparateTilingPattern(name, pattern);
            break;
        case 2:
            SeparateShadingPattern(name, pattern);
            break;
        default:
            GLIB_THROW(GLIB_Exception, 1128011, "Invalid pattern type encountered: " << type.GetInteger());
    }
}

void CSEP_ResourceSeparator::SeparateTilingPattern(const std::string& name, const GLOB_Object& pattern) {
    GLOB_Object paint = pattern.Get("PaintType");
    if (paint.GetType() != GLOB_TypeInteger)
        GLIB_THROW(GLIB_Exception, 1128011, "Invalid pattern paint type encountered. Expected an integer, found : "
                                                << GLOB_Object::TypeName(paint.GetType()));
    // An unknown paint type is named whatever form the pattern has; a
    // pattern of a known paint type must be a stream.
    if (paint.GetInteger() != 1 && paint.GetInteger() != 2)
        GLIB_THROW(GLIB_Exception, 1128011, "Invalid pattern paint type encountered: " << paint.GetInteger());
    if (pattern.GetType() != GLOB_TypeStream) GLIB_THROW(GLIB_Exception, 1128011, "Invalid pattern encountered: " << name);
    // A coloured tile sets its own colours, so its content has to be separated for each ink. An
    // uncoloured one takes the colour of whoever paints with it, so a single copy is right for all
    // inks.
    if (paint.GetInteger() == 1) {
        CSEP_PDFSeparator separator;
        separator.SetJob(m_job);
        std::vector<GLOB_Object> perInk;
        separator.SeparatePattern(pattern, perInk);
        StoreAll("Pattern", name, perInk);
    } else {
        CPDF_Doc doc = m_job.Document();
        StoreSame("Pattern", name, doc.Copy(pattern, 0));
    }
}

// Builds new pattern dictionaries instead of editing copies: ExtGState, Matrix and Shading are the
// entries carried over. The graphics state starts from the default, not from the place where the
// pattern is used.
void CSEP_ResourceSeparator::SeparateShadingPattern(const std::string& name, const GLOB_Object& pattern) {
    CPDF_Doc doc = m_job.Document();
    CPDF_GraphicsState state;
    std::vector<GLOB_Object> ext;
    GLOB_Object extGState = pattern.Get("ExtGState");
    if (extGState.GetType() == GLOB_TypeDict) {
        // The state is taken from the original ExtGState, because the ink copies lose their
        // overprint entries. It must be complete before the shading is separated with it.
        state.ApplyExtGState(extGState);
        StripExtGState(extGState, ext);
    }
    std::vector<GLOB_Object> shadings;
    SeparateShadingDict(pattern.Get("Shading"), state, shadings);
    std::vector<GLOB_Object> perInk;
    for (unsigned i = 0; i < m_job.InkCount(); ++i) {
        GLOB_Object p = doc.ParseObject("<< /Type /Pattern /PatternType 2 >> ", 1);
        // ext stays empty unless the pattern has an ExtGState dictionary; otherwise it holds one
        // element per ink.
        if (!ext.empty()) p.PutKey("ExtGState", ext[i]);
        if (pattern.Known("Matrix")) p.PutKey("Matrix", doc.Copy(pattern.Get("Matrix"), 0));
        if (i < shadings.size()) p.PutKey("Shading", shadings[i]);
        perInk.push_back(p);
    }
    StoreAll("Pattern", name, perInk);
}

// Serves both the shadings of the content and those inside patterns. Failures are handled here, so
// the callers have one shading per ink to store even for a damaged source. The warning has no
// resource name, as none is passed in.
void CSEP_ResourceSeparator::SeparateShadingDict(const GLOB_Object& shading, const CPDF_GraphicsState& gs,
                                                 std::vector<GLOB_Object>& out) {
    CPDF_Doc doc = m_job.Document();
    Guarded("Shading", "", 
            [&] {
                CPDF_ColorSpace space = CPDF_Shading(shading).GetColorSpace();
                // The shading's colour values are indices, so geometry and data stay and just the
                // table is exchanged. Each ink gets a copy, because the entry is set in it.
                if (space.GetType() == CPDF_CST_Indexed) {
                    std::vector<GLOB_Object> spaces;
                    SeparateIndexed(space, gs, spaces);
                    out.clear();
                    for (unsigned i = 0; i < m_job.InkCount(); ++i) {
                        GLOB_Object copy = doc.Copy(shading, 1);
                        copy.PutKey("ColorSpace", spaces.at(i));
                        out.push_back(copy);
                    }
                } else {
                    m_separator.SetColorSpace(space);
                    m_separator.SeparateShading(shading, gs, out);
                }
            },
            [&] {
                // Gray 1.0 is tint 0, so the replacement adds no ink. ConstantShading works from
                // the same damaged shading and may throw as well; without the inner try that error
                // would escape from Guarded, which no longer protects this step.
                GLOB_Object blank;
                try {
                    blank = PDFU_DeviceGrayObjectUtils::ConstantShading(shading, 1.0, doc, false);
                } catch (const GLIB_Exception&) {
                    // A shading too damaged to copy paints nothing.
                    blank = doc.ParseObject(
                        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 0 0] /Function << /FunctionType 2 "
                        "/Domain [0 1] /C0 [1] /C1 [1] /N 1 >> >>");
                }
                // One blank shading stands for all inks; assign also discards whatever a failed
                // attempt left in out.
                out.assign(m_job.InkCount(), blank);
            });
}

void CSEP_ResourceSeparator::SeparateShading(const std::string& name, const GLOB_Object& shading,
                                             const CPDF_GraphicsState& gs) {
    std::vector<GLOB_Object> perInk;
    SeparateShadingDict(shading, gs, perInk);
    StoreAll("Shading", name, perInk);
}
