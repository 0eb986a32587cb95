// The merge command: which document is merged into the front document (the
// merge dialog), the names of the twelve layers, the merge run into a new
// temporary document with a report note per page, and the document opened
// in the host.
#include <unistd.h>

#include <algorithm>

#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_Utils.h"
#include "COSF/COSF_ASPath.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DMRG/DMRG_AnnotReport.h"
#include "DMRG/DMRG_DocHolder.h"
#include "DMRG/DMRG_MergeDialog.h"
#include "DMRG/DMRG_Plugin.h"
#include "DMRG/DMRG_Text.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_TemporaryResult.h"

namespace {

// The layer names by kind: the string and which input's name fills it
// (0 none, 1 the source, 2 the target).
struct LayerName {
    int stringId;
    int input;
};
// Indexed by layer kind, so the order is fixed: kind 3 has {10122, 1} and gets string 10122 filled
// with the source's name, while kind 5 has {10123, 0} and its string is loaded as it stands.
const LayerName kLayerNames[MNTF_kLayerKinds] = {{10120, 1}, {10120, 2}, {10121, 0}, {10122, 1},
                                                 {10122, 2}, {10123, 0}, {10127, 0}, {10124, 0},
                                                 {10125, 1}, {10125, 2}, {10126, 0}, {10128, 0}};

// Enumeration callback; data is the vector to fill. It returns 1 for a skipped document too,
// because 0 would end the host's enumeration.
ASBool CollectDoc(AVDoc doc, void* data) {
    if (XCHG_AVDocCheck(doc) == 1) static_cast<std::vector<AVDoc>*>(data)->push_back(doc);
    return 1;
}

// Closes the document when it is still open (a failed run leaves it so).
void CloseQuietly(CPDF_Doc& doc) {
    // Called from a destructor in RunMerge, where an escaping exception could end the process, so
    // a GLIB_Exception is traced and goes no further.
    try {
        if (doc.IsValid() && doc.IsOpen()) doc.Close();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "The merged document could not be closed: " << e.GetDeveloperMessageNarrow());
    }
}

}  // namespace

std::vector<AVDoc> DMRG_ListOpenDocuments() {
    std::vector<AVDoc> docs;
    XCHG_AVAppEnumDocs(&CollectDoc, &docs);
    AVDoc active = XCHG_AVAppGetActiveDoc();
    // The front document is the merge's target and must not be offered as its own source.
    auto it = std::find(docs.begin(), docs.end(), active);
    if (it != docs.end()) docs.erase(it);
    return docs;
}

// The text is empty when no path name can be made, when the properties cannot be read, or when the
// modification date is not known.
std::string DMRG_GetFileDateText(const std::string& path) {
    ASFileSys fileSys = PDFL_ASGetDefaultFileSys();
    ASPathName name = PDFL_ASFileSysCreatePathName(fileSys, PDFL_ASAtomFromString("Cstring"), path.c_str(), nullptr);
    if (!name) return std::string();
    ASFileSysItemPropsRec props{};
    props.size = sizeof props;
    std::string text;
    try {
        if (PDFL_ASFileSysGetItemProps(fileSys, name, &props) == 0 && props.modDateKnown) {
            const char* date = XCHG_AVSysGetDateText(&props.modDate);
            text = date ? date : "";
        }
    } catch (...) {
        // The path name is a host handle that no destructor frees, so it is released here as well
        // as on the normal way out.
        PDFL_ASFileSysReleasePath(fileSys, name);
        throw;
    }
    PDFL_ASFileSysReleasePath(fileSys, name);
    return text;
}

void DMRG_Plugin::DoMerge() {
    RunReported([&] {
        AVDoc active = XCHG_AVAppGetActiveDoc();
        // A front document that is already a merge document skips the dialog and the run and goes
        // straight to StartMergeState.
        if (!IsMergeDocument(active)) {
            std::vector<AVDoc> openDocs = DMRG_ListOpenDocuments();
            DMRG_DocHolder source;
            DMRG_DocHolder target(active);
            std::vector<MNTF_PagePair> pairs;
            MNTF_LayerNameSet names;
            DMRG_MergeDialog dialog(&m_preferences);
            if (dialog.Run(openDocs, target, source, pairs, names) != 0) {
                RestoreTool();
                return;
            }
            std::string inputNames[3] = {std::string(), source.GetName(), target.GetName()};
            // Two inputs both called plan.pdf would give their layers the same names, so the date
            // of each file is worked into its name.
            if (inputNames[1] == inputNames[2]) {
                inputNames[1] = ADMC_FormatString(10119, inputNames[1], DMRG_GetFileDateText(source.GetPath()));
                inputNames[2] = ADMC_FormatString(10119, inputNames[2], DMRG_GetFileDateText(target.GetPath()));
            }
            names.SetInputFileSpec(1, source.GetFileSpec());
            names.SetInputFileSpec(2, target.GetFileSpec());
            for (int kind = 0; kind < MNTF_kLayerKinds; ++kind) {
                const LayerName& n = kLayerNames[kind];
                std::string text = n.input ? ADMC_FormatString(n.stringId, inputNames[n.input]) : ADMC_LoadString(n.stringId);
                names.SetName(kind, DMRG_PDFText(text));
            }
            if (!RunMerge(source, target, pairs, names)) {
                RestoreTool();
                return;
            }
        }
        // active was fetched before the dialog, so after a run it still means the target. Nothing
        // is bound to it for long: EnsureDisplayList asks the host for the front document again.
        StartMergeState(active);
    });
}

bool DMRG_Plugin::RunMerge(DMRG_DocHolder& source, DMRG_DocHolder& target, const std::vector<MNTF_PagePair>& pairs,
                           const MNTF_LayerNameSet& names) {
    GFIL_FileSpec file;
    CPDF_Doc output;
    try {
        file = GFIL_GetTempDirectory();
    } catch (const GLIB_Exception&) {
        ADMC_AlertErrorFormat(10031, "");
        return false;
    }
    XCHG_TemporaryResult temp(file);
    try {
        CPDF_PDFL_NewDoc(output);
        output.NewDocumentFrom(file);
    } catch (const GLIB_Exception&) {
        ADMC_AlertErrorFormat(10031, GLIB_OsText(GFIL_GetPath(file)).c_str());
        return false;
    }
    // Declared after temp and so destroyed before it: on a failed run the document is closed
    // first. The success path closes it itself, which is why CloseQuietly tests IsOpen.
    struct Close {
        CPDF_Doc& doc;
        ~Close() { CloseQuietly(doc); }
    } close{output};

    DMRG_AnnotReport report({GLIB_OsTextToWide(source.GetName()), GLIB_OsTextToWide(target.GetName())});
    const CPDF_Doc& a = source.GetDoc();
    const CPDF_Doc& b = target.GetDoc();
    // Comes before the run, so the earlier display list, selection and undo steps are gone even
    // when the merge then fails.
    ResetMergeState();
    std::vector<GNRC_Operation> operations = m_factory.CreateMergeLayersOp(a, b, names, pairs, output);
    const std::int32_t result = RunOperations(operations, true);
    if (result != kSuccess) return false;

    // The notes go into the merged pages, so they wait for a successful run and must be in before
    // the save. Saving and closing in turn come before the host opens the file.
    report.AddAnnotations("Lumerant", "VORN Lumeran", output);
    output.Save(5, true);
    output.Close();
    // From here the host removes the file when the document closes.
    if (!temp.OpenInHost()) ADMC_AlertErrorId(10027);
    return true;
}
