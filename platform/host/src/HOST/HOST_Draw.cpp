#include "HOST/HOST_Draw.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Guard.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "WIN32/WIN32_Model.h"

namespace {

const char* const kFormName = "/VornPg";

// The rewritten copy of one host document.
struct DrawCopy {
    const QPDF* qpdf = nullptr;
    std::weak_ptr<QPDF> owner;
    bool owned = false;
    ASUns32 changeCount = 0;
    std::set<QPDFObjGen> ocgOff;
    std::string bytes;                 // the copy, classic cross-reference table
    std::size_t startXref = 0;         // offset of its cross-reference table
    int size = 0;                      // its trailer's /Size
    QPDFObjGen root;                   // its catalog
    QPDFObjGen contents;               // the one contents stream all pages share
    std::vector<QPDFObjGen> pages;     // page objects in page order
    std::vector<QPDFObjGen> parents;   // their /Parent
    std::vector<QPDFObjGen> forms;     // form XObject of each page's contents
    std::vector<std::string> refused;  // why each page is not drawn (empty: it is)
};

std::mutex g_mutex;
std::map<ASUns32, std::shared_ptr<const DrawCopy>> g_copies;
bool g_antialias = true;
std::size_t g_copiesMade = 0;

[[noreturn]] void Fail(ASInt32 system, ASInt32 number, const std::string& detail) {
    HOST_Errors::Raise(system, number, detail);
}

std::string WriteToMemory(QPDF& q) {
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setPreserveEncryption(false);
    w.setObjectStreamMode(qpdf_o_disable);
    w.setCompressStreams(false);
    w.setDecodeLevel(qpdf_dl_none);
    w.setLinearization(false);
    w.write();
    std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// Lower-left and upper-right of a box array.
bool ReadBox(QPDFObjectHandle box, double out[4]) {
    if (!box.isArray() || box.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle n = box.getArrayItem(i);
        if (!n.isNumber()) return false;
        v[i] = n.getNumericValue();
    }
    out[0] = std::min(v[0], v[2]);
    out[1] = std::min(v[1], v[3]);
    out[2] = std::max(v[0], v[2]);
    out[3] = std::max(v[1], v[3]);
    return true;
}

// Finds what in the resources reachable from a page would keep the renderer
// busy almost forever or make it allocate without bound: images with an
// absurd number of samples and tiling patterns whose steps are tiny against
// their cells. Forms, patterns, Type 3 fonts and soft masks bring their own
// resources; each object is looked at once, so cycles end.
class ResourceCheck {
public:
    // The reason the page is refused, or empty.
    std::string Check(QPDFObjectHandle resources) {
        try {
            Resources(resources);
        } catch (std::exception&) {
            // What cannot be read here is left to the renderer, as before.
        }
        return m_reason;
    }

private:
    static constexpr double kMaxSamples = 268435456.0;  // 2^28
    static constexpr double kMinStepRatio = 0.001;

    bool First(QPDFObjectHandle h) {
        if (!h.isIndirect()) return true;
        return m_visited.insert(h.getObjGen()).second;
    }
    void Refuse(const std::string& why) {
        if (m_reason.empty()) m_reason = why;
    }
    static bool Number(QPDFObjectHandle h, double& v) {
        if (!h.isNumber()) return false;
        v = h.getNumericValue();
        return std::isfinite(v);
    }

    void Resources(QPDFObjectHandle res) {
        if (!m_reason.empty() || !res.isDictionary() || !First(res)) return;
        QPDFObjectHandle xobjects = res.getKey("/XObject");
        if (xobjects.isDictionary() && First(xobjects))
            for (auto& item : xobjects.ditems()) XObject(item.second);
        QPDFObjectHandle patterns = res.getKey("/Pattern");
        if (patterns.isDictionary() && First(patterns))
            for (auto& item : patterns.ditems()) Pattern(item.second);
        QPDFObjectHandle states = res.getKey("/ExtGState");
        if (states.isDictionary() && First(states))
            for (auto& item : states.ditems()) {
                QPDFObjectHandle gs = item.second;
                if (!gs.isDictionary() || !First(gs)) continue;
                QPDFObjectHandle mask = gs.getKey("/SMask");
                if (mask.isDictionary()) XObject(mask.getKey("/G"));
            }
        QPDFObjectHandle fonts = res.getKey("/Font");
        if (fonts.isDictionary() && First(fonts))
            for (auto& item : fonts.ditems()) {
                QPDFObjectHandle font = item.second;
                if (font.isDictionary() && First(font) && font.getKey("/Subtype").isNameAndEquals("/Type3"))
                    Resources(font.getKey("/Resources"));
            }
    }

    void XObject(QPDFObjectHandle x) {
        if (!m_reason.empty() || !x.isStream() || !First(x)) return;
        QPDFObjectHandle d = x.getDict();
        QPDFObjectHandle subtype = d.getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) {
            Image(d);
            XObject(d.getKey("/SMask"));
            XObject(d.getKey("/Mask"));  // an explicit mask; a colour-key array is skipped
        } else if (subtype.isNameAndEquals("/Form")) {
            Resources(d.getKey("/Resources"));
        }
    }

    void Image(QPDFObjectHandle d) {
        QPDFObjectHandle wh = d.hasKey("/Width") ? d.getKey("/Width") : d.getKey("/W");
        QPDFObjectHandle hh = d.hasKey("/Height") ? d.getKey("/Height") : d.getKey("/H");
        if (!wh.isNumber() || !hh.isNumber()) return;  // the renderer skips such an image
        double w = wh.getNumericValue(), h = hh.getNumericValue();
        if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 || w * h > kMaxSamples)
            Refuse("an image of " + Num(w) + " x " + Num(h) + " samples");
    }

    void Pattern(QPDFObjectHandle p) {
        if (!m_reason.empty() || !First(p)) return;
        QPDFObjectHandle d = p.isStream() ? p.getDict() : p;
        if (!d.isDictionary()) return;
        QPDFObjectHandle type = d.getKey("/PatternType");
        if (!type.isInteger() || type.getIntValue() != 1) return;
        double box[4], xs = 0, ys = 0;
        if (!ReadBox(d.getKey("/BBox"), box) || !std::isfinite(box[0]) || !std::isfinite(box[1]) ||
            !std::isfinite(box[2]) || !std::isfinite(box[3]) || !(box[2] - box[0] > 0) || !(box[3] - box[1] > 0) ||
            !std::isfinite(box[2] - box[0]) || !std::isfinite(box[3] - box[1]))
            return Refuse("a tiling pattern with a degenerate bounding box");
        if (!Number(d.getKey("/XStep"), xs) || !Number(d.getKey("/YStep"), ys) || xs == 0 || ys == 0 ||
            std::fabs(xs) < (box[2] - box[0]) * kMinStepRatio || std::fabs(ys) < (box[3] - box[1]) * kMinStepRatio)
            return Refuse("a tiling pattern with steps too small for its cell");
        Resources(d.getKey("/Resources"));
    }

    static std::string Num(double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return buf;
    }

    std::set<QPDFObjGen> m_visited;
    std::string m_reason;
};

// Index of each group in /OCProperties /OCGs (positions survive renumbering).
std::vector<QPDFObjGen> ListOCGs(QPDF& q) {
    std::vector<QPDFObjGen> list;
    QPDFObjectHandle ocgs = q.getRoot().getKey("/OCProperties").getKey("/OCGs");
    if (ocgs.isArray())
        for (int i = 0; i < ocgs.getArrayNItems(); ++i) list.push_back(ocgs.getArrayItem(i).getObjGen());
    return list;
}

std::shared_ptr<const DrawCopy> MakeCopy(const HOST_DrawSource& source) {
    auto copy = std::make_shared<DrawCopy>();
    copy->qpdf = source.qpdf;
    copy->owner = source.owner;
    copy->owned = !source.owner.expired();
    copy->changeCount = source.changeCount;
    copy->ocgOff.insert(source.ocgOff.begin(), source.ocgOff.end());

    // Positions of the groups that are off.
    std::vector<QPDFObjGen> hostOCGs = ListOCGs(*source.qpdf);
    std::set<std::size_t> offPositions;
    for (std::size_t i = 0; i < hostOCGs.size(); ++i)
        if (copy->ocgOff.count(hostOCGs[i])) offPositions.insert(i);

    std::string first = WriteToMemory(*source.qpdf);
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("draw copy", first.data(), first.size());

    // Layer states: the default configuration shows exactly the groups that are on.
    QPDFObjectHandle ocprops = q.getRoot().getKey("/OCProperties");
    if (ocprops.isDictionary()) {
        QPDFObjectHandle ocgs = ocprops.getKey("/OCGs");
        QPDFObjectHandle on = QPDFObjectHandle::newArray(), off = QPDFObjectHandle::newArray();
        if (ocgs.isArray())
            for (int i = 0; i < ocgs.getArrayNItems(); ++i)
                (offPositions.count(static_cast<std::size_t>(i)) ? off : on).appendItem(ocgs.getArrayItem(i));
        QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
        d.replaceKey("/BaseState", QPDFObjectHandle::newName("/ON"));
        d.replaceKey("/ON", on);
        d.replaceKey("/OFF", off);
        ocprops.replaceKey("/D", d);
        ocprops.removeKey("/Configs");
    }
    q.getRoot().removeKey("/AcroForm");
    q.getRoot().removeKey("/OpenAction");

    QPDFObjectHandle shared = QPDFObjectHandle::newStream(&q, std::string());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    for (QPDFPageObjectHelper& page : pages) {
        QPDFObjectHandle dict = page.getObjectHandle();
        double media[4] = {0, 0, 612, 792}, crop[4];
        ReadBox(page.getMediaBox(), media);
        if (!ReadBox(page.getAttribute("/CropBox", false), crop)) std::copy(media, media + 4, crop);
        // The visible part: the crop box within the media box.
        double bbox[4] = {std::max(crop[0], media[0]), std::max(crop[1], media[1]), std::min(crop[2], media[2]),
                          std::min(crop[3], media[3])};
        if (bbox[2] < bbox[0]) bbox[2] = bbox[0];
        if (bbox[3] < bbox[1]) bbox[3] = bbox[1];

        Pl_Buffer data("page contents");
        try {
            page.pipeContents(&data);
        } catch (std::exception&) {
            // Unreadable contents draw nothing.
        }
        std::shared_ptr<Buffer> bytes = data.getBufferSharedPointer();
        std::string content = bytes ? std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize())
                                    : std::string();
        QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, content);
        QPDFObjectHandle fd = form.getDict();
        fd.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        fd.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        QPDFObjectHandle bb = QPDFObjectHandle::newArray();
        for (double v : bbox) bb.appendItem(QPDFObjectHandle::newReal(v, 6));
        fd.replaceKey("/BBox", bb);
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        copy->refused.push_back(ResourceCheck().Check(resources));
        if (resources.isDictionary()) fd.replaceKey("/Resources", resources);
        if (dict.hasKey("/Group")) fd.replaceKey("/Group", dict.getKey("/Group"));

        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey(kFormName, form);
        QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
        res.replaceKey("/XObject", xobjects);
        for (const char* key : {"/Annots", "/CropBox", "/BleedBox", "/TrimBox", "/ArtBox", "/Group", "/AA", "/B",
                                "/Thumb", "/StructParents", "/PieceInfo"})
            dict.removeKey(key);
        dict.replaceKey("/Resources", res);
        dict.replaceKey("/Contents", shared);
        dict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(0));
    }

    copy->bytes = WriteToMemory(q);

    // The numbers that the written copy gave to its objects.
    QPDF w;
    w.setSuppressWarnings(true);
    w.processMemoryFile("draw copy written", copy->bytes.data(), copy->bytes.size());
    copy->root = w.getRoot().getObjGen();
    copy->size = w.getTrailer().getKey("/Size").isInteger() ? w.getTrailer().getKey("/Size").getIntValueAsInt() : 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(w).getAllPages()) {
        QPDFObjectHandle d = page.getObjectHandle();
        copy->pages.push_back(d.getObjGen());
        copy->parents.push_back(d.getKey("/Parent").getObjGen());
        copy->forms.push_back(d.getKey("/Resources").getKey("/XObject").getKey(kFormName).getObjGen());
        copy->contents = d.getKey("/Contents").getObjGen();
    }
    std::size_t sx = copy->bytes.rfind("startxref");
    if (sx == std::string::npos) Fail(HOST_ErrSysGeneral, HOST_ErrInternal, "draw copy has no cross-reference");
    copy->startXref = std::strtoull(copy->bytes.c_str() + sx + 9, nullptr, 10);
    ++g_copiesMade;
    return copy;
}

std::string Num(double v) {
    if (std::fabs(v) < 1e-9) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", v);
    std::string s(buf);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string Ref(QPDFObjGen og) { return std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " R"; }

// The update that puts page index on a page of width x height pixels (one unit
// per pixel) with the given contents.
std::string MakeUpdate(const DrawCopy& copy, std::size_t index, int width, int height, const std::string& contents) {
    std::string out = "\n";
    struct Entry {
        QPDFObjGen og;
        std::size_t offset;
    };
    std::vector<Entry> entries;
    std::size_t base = copy.bytes.size();
    auto begin = [&](QPDFObjGen og) {
        entries.push_back({og, base + out.size()});
        out += std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n";
    };
    std::string box = "[0 0 " + std::to_string(width) + " " + std::to_string(height) + "]";
    begin(copy.pages[index]);
    out += "<< /Type /Page /Parent " + Ref(copy.parents[index]) + " /MediaBox " + box + " /CropBox " + box +
           " /Rotate 0 /Resources << /XObject << " + kFormName + " " + Ref(copy.forms[index]) +
           " >> >> /Contents " + Ref(copy.contents) + " >>\nendobj\n";
    begin(copy.contents);
    out += "<< /Length " + std::to_string(contents.size()) + " >>\nstream\n" + contents + "\nendstream\nendobj\n";
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.og.getObj() < b.og.getObj(); });
    std::size_t xref = base + out.size();
    out += "xref\n";
    for (const Entry& e : entries) {
        char line[64];
        std::snprintf(line, sizeof line, "%d 1\n%010zu %05d n\r\n", e.og.getObj(), e.offset, e.og.getGen());
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(copy.size) + " /Root " + Ref(copy.root) + " /Prev " +
           std::to_string(copy.startXref) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void QuietPoppler(const std::string&, void*) {}

// A rendering that runs beside the caller so that the caller can poll the
// cancel procedure while poppler works; a cancelled caller leaves it to
// finish on its own. Finished workers are joined by the next drawing and at
// exit.
struct RenderJob {
    std::string pdf;
    int pageNumber = 0;
    int x = 0, y = 0, w = 0, h = 0;
    bool antialias = true;
    bool twoPapers = false;
    poppler::image white, black;
    std::exception_ptr error;
    bool failed = false;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;

    void Run() {
        try {
            std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
            std::unique_ptr<poppler::page> page(doc ? doc->create_page(pageNumber) : nullptr);
            if (!page) {
                failed = true;
            } else {
                poppler::page_renderer r;
                r.set_render_hint(poppler::page_renderer::antialiasing, antialias);
                r.set_render_hint(poppler::page_renderer::text_antialiasing, antialias);
                r.set_image_format(poppler::image::format_argb32);
                r.set_paper_color(0xFFFFFFFF);
                white = r.render_page(page.get(), 72.0, 72.0, x, y, w, h);
                if (twoPapers) {
                    r.set_paper_color(0xFF000000);
                    black = r.render_page(page.get(), 72.0, 72.0, x, y, w, h);
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    }
};

class Workers {
public:
    ~Workers() {
        for (auto& entry : m_threads)
            if (entry.first.joinable()) entry.first.join();
    }
    void Add(std::thread t, std::shared_ptr<RenderJob> job) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.emplace_back(std::move(t), std::move(job));
    }
    // Joins the threads whose jobs have finished.
    void Reap() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            bool done;
            {
                std::lock_guard<std::mutex> jl(it->second->mutex);
                done = it->second->done;
            }
            if (done) {
                it->first.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::mutex m_mutex;
    std::list<std::pair<std::thread, std::shared_ptr<RenderJob>>> m_threads;
};

Workers& GetWorkers() {
    static Workers workers;
    return workers;
}

}  // namespace

void HOST_Draw::SetAntialiasing(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_antialias = on;
}

bool HOST_Draw::GetAntialiasing() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_antialias;
}

void HOST_Draw::Forget(ASUns32 docKey) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_copies.erase(docKey);
}

std::size_t HOST_Draw::CountCopiesMade() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_copiesMade;
}

void HOST_Draw::DrawPage(const HOST_DrawSource& source, int pageIndex, const PDDrawParamsRec& params) {
    static const bool quiet = (poppler::set_debug_error_function(&QuietPoppler, nullptr), true);
    (void)quiet;
    if (!source.qpdf) Fail(HOST_ErrSysGeneral, HOST_ErrBadHandle, "no document to draw");
    if (params.size < sizeof(PDDrawParamsRec)) Fail(HOST_ErrSysGeneral, HOST_ErrBadParameter, "draw parameters too small");

    WIN32_PixelAccess px;
    if (!WIN32_GetBitmapPixels(WIN32_GetSelectedBitmap(params.displayContext), px))
        Fail(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the device context has no bitmap to draw into");
    if (px.bitsPerPixel != 32) Fail(HOST_ErrSysGeneral, HOST_ErrUnsupported, "only 32-bit bitmaps are drawn into");

    // The caller's procedure: what it throws leaves the host unchanged.
    auto cancelled = [&] {
        return params.cancelProc && HOST_CallOut([&] { return params.cancelProc(params.cancelProcClientData); });
    };
    if (cancelled()) return;

    // The copy for poppler, made again only when the document or its layer
    // states changed.
    std::shared_ptr<const DrawCopy> copy;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copies of documents that are gone are dropped.
        for (auto e = g_copies.begin(); e != g_copies.end();)
            e = e->second->owned && e->second->owner.expired() ? g_copies.erase(e) : std::next(e);
        auto it = g_copies.find(source.docKey);
        std::set<QPDFObjGen> off(source.ocgOff.begin(), source.ocgOff.end());
        if (it != g_copies.end() && it->second->qpdf == source.qpdf && it->second->changeCount == source.changeCount &&
            it->second->ocgOff == off && it->second->owned == !source.owner.expired())
            copy = it->second;
    }
    if (!copy) {
        try {
            copy = MakeCopy(source);
        } catch (std::exception& e) {
            Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, std::string("cannot prepare the document for drawing: ") + e.what());
        }
        std::lock_guard<std::mutex> lock(g_mutex);
        g_copies[source.docKey] = copy;
    }
    if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= copy->pages.size())
        Fail(HOST_ErrSysPDDoc, HOST_ErrPDBadPage, "no such page");
    // Pages whose resources would hang the renderer are refused before it runs.
    if (static_cast<std::size_t>(pageIndex) < copy->refused.size() && !copy->refused[static_cast<std::size_t>(pageIndex)].empty())
        Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, "the page cannot be drawn: " + copy->refused[static_cast<std::size_t>(pageIndex)]);

    // Page space to pixels: the caller's matrix. Poppler's device space for a
    // page of the bitmap's size at 72 dpi flips y, so the contents get the
    // matrix followed by that flip.
    double m[6];
    for (int i = 0; i < 6; ++i) m[i] = params.matrix[i] / 65536.0;
    const int W = px.width, H = px.height;
    auto toPixel = [&](double x, double y, double& u, double& v) {
        u = m[0] * x + m[2] * y + m[4];
        v = m[1] * x + m[3] * y + m[5];
    };
    const ASFixedRect& ur = params.updateRect;
    double ux0 = ur.left / 65536.0, uy1 = ur.top / 65536.0, ux1 = ur.right / 65536.0, uy0 = ur.bottom / 65536.0;
    if (ux1 < ux0) std::swap(ux0, ux1);
    if (uy1 < uy0) std::swap(uy0, uy1);
    double minU = 1e300, minV = 1e300, maxU = -1e300, maxV = -1e300;
    for (double cx : {ux0, ux1})
        for (double cy : {uy0, uy1}) {
            double u, v;
            toPixel(cx, cy, u, v);
            minU = std::min(minU, u);
            maxU = std::max(maxU, u);
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
    // Pixels whose centres lie inside the update rectangle's image.
    auto firstPixel = [](double lo) { return std::ceil(lo - 0.5); };
    double sx0 = std::max(0.0, firstPixel(minU)), sx1 = std::min<double>(W, firstPixel(maxU));
    double sy0 = std::max(0.0, firstPixel(minV)), sy1 = std::min<double>(H, firstPixel(maxV));
    if (!(sx1 > sx0) || !(sy1 > sy0)) return;
    const int x0 = static_cast<int>(sx0), y0 = static_cast<int>(sy0);
    const int w = static_cast<int>(sx1) - x0, h = static_cast<int>(sy1) - y0;

    std::string contents = "q";
    for (double v : {m[0], -m[1], m[2], -m[3], m[4], H - m[5]}) contents.append(" ").append(Num(v));
    contents.append(" cm");
    const bool rectilinear = (m[1] == 0 && m[2] == 0) || (m[0] == 0 && m[3] == 0);
    if (!rectilinear) {
        for (double v : {ux0, uy0, ux1 - ux0, uy1 - uy0}) contents.append(" ").append(Num(v));
        contents.append(" re W n");
    }
    contents.append(" ").append(kFormName).append(" Do Q");

    // Poppler paints over white paper. Where the bitmap holds anything else,
    // a second rendering over black tells for each channel how much of the
    // paper shows through, so the drawing can be laid over the pixels there.
    bool allWhite = true;
    for (int y = y0; y < y0 + h && allWhite; ++y) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(px.Row(y)) + x0;
        std::uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < w; ++x) all &= row[x];
        allWhite = (all & 0x00FFFFFFu) == 0x00FFFFFFu;
    }

    auto job = std::make_shared<RenderJob>();
    std::string update = MakeUpdate(*copy, static_cast<std::size_t>(pageIndex), W, H, contents);
    job->pdf.reserve(copy->bytes.size() + update.size());
    job->pdf = copy->bytes;
    job->pdf += update;
    job->pageNumber = pageIndex;
    job->x = x0;
    job->y = y0;
    job->w = w;
    job->h = h;
    job->antialias = GetAntialiasing();
    job->twoPapers = !allWhite;

    Workers& workers = GetWorkers();
    workers.Reap();
    if (!params.cancelProc) {
        job->Run();
    } else {
        // Poll the cancel procedure on this thread while poppler draws.
        workers.Add(std::thread([job] { job->Run(); }), job);
        std::unique_lock<std::mutex> lock(job->mutex);
        while (!job->cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return job->done; })) {
            lock.unlock();
            bool stop = cancelled();
            lock.lock();
            if (stop && !job->done) return;
        }
    }
    if (job->error) {
        try {
            std::rethrow_exception(job->error);
        } catch (std::exception& e) {
            Fail(HOST_ErrSysGeneral, HOST_ErrInternal, std::string("drawing failed: ") + e.what());
        }
    }
    if (job->failed) Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, "the page cannot be drawn");
    const poppler::image& white = job->white;
    if (!white.is_valid() || white.width() != w || white.height() != h ||
        (job->twoPapers && (!job->black.is_valid() || job->black.width() != w || job->black.height() != h)))
        Fail(HOST_ErrSysGeneral, HOST_ErrInternal, "the renderer gave no image");

    // Lay the drawing over the bitmap; the byte that Windows ignores is kept.
    for (int y = 0; y < h; ++y) {
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(px.Row(y0 + y)) + x0;
        const std::uint32_t* wr = reinterpret_cast<const std::uint32_t*>(white.const_data() + y * white.bytes_per_row());
        if (!job->twoPapers) {
            for (int x = 0; x < w; ++x) out[x] = (out[x] & 0xFF000000u) | (wr[x] & 0x00FFFFFFu);
            continue;
        }
        const std::uint32_t* kr =
            reinterpret_cast<const std::uint32_t*>(job->black.const_data() + y * job->black.bytes_per_row());
        for (int x = 0; x < w; ++x) {
            std::uint32_t d = out[x], r = d & 0xFF000000u;
            if (wr[x] == kr[x]) {
                out[x] = r | (wr[x] & 0x00FFFFFFu);  // painted over completely
                continue;
            }
            for (int shift = 0; shift < 24; shift += 8) {
                // Over black the channel is a*C, over white a*C + (1 - a)*255:
                // the pixel shows (white - black) / 255 of what lies beneath.
                unsigned k = (kr[x] >> shift) & 0xFF, wv = (wr[x] >> shift) & 0xFF, dv = (d >> shift) & 0xFF;
                unsigned through = wv > k ? wv - k : 0;
                unsigned v = k + (through * dv + 127) / 255;
                r |= std::min(v, 255u) << shift;
            }
            out[x] = r;
        }
    }
}

namespace {
ASBool CollectOCG(PDOCG ocg, void* clientData) {
    static_cast<std::vector<PDOCG>*>(clientData)->push_back(ocg);
    return 1;
}
}  // namespace

void HOST_Draw::DrawPageContents(PDPage page, const PDDrawParamsRec* params) {
    HOST_Guarded([&] {
        if (!params) Fail(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no draw parameters");
        PDDoc doc = HOST_PDModel::PDPageGetDoc(page);
        ASInt32 index = HOST_PDModel::PDPageNumFromCosObj(HOST_PDModel::PDPageGetCosObj(page));
        HOST_CosDocRec& cos = HOST_DocStore::GetCosDoc(HOST_PDModel::PDDocGetCosDoc(doc));
        HOST_DrawSource source;
        source.docKey = doc;
        source.changeCount = HOST_PDModel::GetChangeCount(doc);
        source.qpdf = cos.qpdf.get();
        source.owner = cos.qpdf;
        // The groups are enumerated in the order of /OCProperties /OCGs.
        std::vector<QPDFObjGen> listed = ListOCGs(*source.qpdf);
        if (!listed.empty()) {
            std::vector<PDOCG> handles;
            HOST_PDModel::PDDocEnumOCGs(doc, &CollectOCG, &handles);
            PDOCContext context = HOST_PDModel::PDDocGetOCContext(doc);
            for (std::size_t i = 0; i < handles.size() && i < listed.size(); ++i)
                if (!HOST_PDModel::PDOCGGetCurrentState(handles[i], context)) source.ocgOff.push_back(listed[i]);
        }
        DrawPage(source, index, *params);
    });
}

void HOST_Draw::InstallDrawEntry() {
    static HOST_Entry entries[HOST_PDMODEL_COUNT];
    static HOST_Table table = [] {
        const HOST_Table& host = HOST_PDModel::GetTable();
        for (ASUns32 i = 0; i < HOST_PDMODEL_COUNT; ++i) entries[i] = host.Get(i);
        entries[HOST_SEL_PDPageDrawContentsWithParams] = HOST_ToEntry(&DrawPageContents);
        return HOST_Table{host.name, host.version, HOST_PDMODEL_COUNT, entries};
    }();
    HOST_Kernel::Initialize();
    HOST_Kernel::RegisterTable(&table);
}
