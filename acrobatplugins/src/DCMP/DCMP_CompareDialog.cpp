/*
 * Lets the user choose two PDF inputs and the compare options, and prepares everything the compare
 * run needs. Run shows the dialog, Initialize fills the items from the settings, and Notify sends
 * each user action to its handler. Pressing Compare goes through OnCompare, which opens both
 * inputs, pairs their pages and settles the display names; the dialog ends only if all of that
 * succeeds, and Run then copies the results to its caller. Both lists share one layout that the
 * lookups rely on: row 0 stands for a browsed file, row i + 1 for open document i.
 */
#include "DCMP/DCMP_CompareDialog.h"

#include <sys/stat.h>

#include <ctime>

#include "ADMC/ADMC_Utils.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "GLIB/GLIB_OsText.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"
#include "MNTF/MNTF_AnnotReport.h"
#include "PDFU/PDFU_PageScan.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_Paths.h"
#include "XCHG/XCHG_PluginPreferences.h"

namespace {

const char* const kIgnoreTrapsKey = "IgnoreTraps";
// Stored as the opposite of the objects-only setting, so LoadPrefs and SavePrefs both negate it.
const char* const kGenerateInkKey = "GenerateInkDifferences";
const char* const kColorKey = "InkDifferenceColor";

// Lets LoadPrefs skip a missing entry or one of another type, which leaves the setting at its
// present value.
bool IsBoolean(const GLOB_Object& o) { return !o.IsNullHandle() && o.GetType() == GLOB_TypeBoolean; }

// A component of the colour preference: a number from 0 to 1.
bool ReadComponent(const GLOB_Object& o, double& value) {
    if (o.IsNullHandle()) return false;
    if (o.GetType() == GLOB_TypeInteger)
        value = o.GetInteger();
    else if (o.GetType() == GLOB_TypeReal)
        value = o.GetReal();
    else
        return false;
    return value >= 0 && value <= 1;
}

// The colour of the preference, or the default red when it is missing or is
// not an array of three numbers from 0 to 1.
CPDF_Color ReadColor(const GLOB_Object& section) {
    GLOB_Object array = section.Get(kColorKey);
    if (array.IsNullHandle() || array.GetType() != GLOB_TypeArray || array.Length() < 3)
        return MNTF_DefaultHighlightColor();
    double rgb[3];
    // One unusable component discards the whole colour, so a half-read mixture is not returned.
    // Entries after the third are ignored.
    for (int i = 0; i < 3; ++i)
        if (!ReadComponent(array.GetAt(i), rgb[i])) return MNTF_DefaultHighlightColor();
    return CPDF_Color(rgb);
}

// The modification time of the file, as the host writes a time.
std::string ModificationTime(const std::string& path) {
    struct stat info {};
    // Any failure on the way gives an empty text, not an error, because the time only decorates a
    // display name.
    if (::stat(path.c_str(), &info) != 0) return std::string();
    std::tm local{};
    if (!::localtime_r(&info.st_mtime, &local)) return std::string();
    ASTimeRec time{};
    // The C library counts years from 1900 and months from 0, so a tm_year of 124 and a tm_mon of
    // 0 become 2024 and 1.
    time.year = static_cast<ASInt16>(local.tm_year + 1900);
    time.month = static_cast<ASInt16>(local.tm_mon + 1);
    time.date = static_cast<ASInt16>(local.tm_mday);
    time.hour = static_cast<ASInt16>(local.tm_hour);
    time.minute = static_cast<ASInt16>(local.tm_min);
    time.second = static_cast<ASInt16>(local.tm_sec);
    time.day = static_cast<ASInt16>(local.tm_wday);
    const char* text = XCHG_AVSysGetDateText(&time);
    return text ? text : "";
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// All five characters of "..pdf" are cut off and the second step puts ".pdf" back: "report..pdf"
// becomes "report" and then "report.pdf". "Plan.PDF" stays as it is, since the search runs on an
// upper-case copy, and "plan" becomes "plan.pdf".
std::string DCMP_FixChosenPath(const std::string& chosen) {
    std::string path = chosen;
    if (EndsWith(path, "..pdf")) path.erase(path.size() - 5);
    if (GLIB_ToUpper(path).find(".PDF") == std::string::npos) path += ".pdf";
    return path;
}

DCMP_CompareDialog::DCMP_CompareDialog(XCHG_PluginPreferences* preferences) : ADMC_ModalDialogBase(0, preferences) {}

DCMP_CompareDialog::~DCMP_CompareDialog() {
    try {
        // Until Run has handed the inputs over they belong to the dialog, so this also closes them
        // when an exception cuts Run short.
        if (!m_handedOver) CloseOpenedInputs();
    } catch (...) {
        // A destructor does not throw; a failed close is the host's to report.
    }
}

int DCMP_CompareDialog::Run(const std::vector<AVDoc>& openDocuments, CPDF_Doc& documentA, CPDF_Doc& documentB,
                            std::string& nameA, std::string& nameB, std::vector<MNTF_PagePair>& pairs,
                            MNTF_CompareSettings& settings, MNTF_InkDiffSettings& inkSettings) {
    m_openDocuments = openDocuments;
    const ASInt32 result = ADMC_ModalDialogBase::Run(kDialogName, kDialogId, NotifyFlag | TrackFlag, 0);
    // The swatch is attached to an item of the dialog that has just ended, so it is dropped
    // whatever the result was.
    m_swatch.reset();
    if (result != kCompare) {
        CloseOpenedInputs();
        return 1;
    }
    documentA = m_documentA;
    documentB = m_documentB;
    nameA = m_nameA;
    nameB = m_nameB;
    pairs = m_pairs;
    settings = m_settings;
    inkSettings = m_inkSettings;
    // From here on the destructor leaves the inputs alone. m_openedA and m_openedB keep their
    // values, because the caller still asks OpenedDocumentA and OpenedDocumentB which inputs it
    // has to close.
    m_handedOver = true;
    return 0;
}

// Documents taken from the host are only let go by resetting the handle; the flags mark those to
// be closed as well. Clearing handles and flags makes a second call harmless, which matters
// because OnCompare and Run can both get here.
void DCMP_CompareDialog::CloseOpenedInputs() {
    if (m_openedA && m_documentA.IsOpen()) m_documentA.Close();
    if (m_openedB && m_documentB.IsOpen()) m_documentB.Close();
    m_documentA = CPDF_Doc();
    m_documentB = CPDF_Doc();
    m_openedA = m_openedB = false;
}

void DCMP_CompareDialog::LoadPrefs(const GLOB_Object& section) {
    ADMC_ModalDialogBase::LoadPrefs(section);
    GLOB_Object ignore = section.Get(kIgnoreTrapsKey);
    if (IsBoolean(ignore)) {
        // The trap choice is held in both settings objects, one for each kind of operation, and
        // has to be set in both wherever it changes.
        m_settings.SetIgnoreTraps(ignore.GetBoolean());
        m_inkSettings.SetIgnoreTraps(ignore.GetBoolean());
    }
    GLOB_Object ink = section.Get(kGenerateInkKey);
    if (IsBoolean(ink)) m_settings.SetObjectsOnly(!ink.GetBoolean());
    const CPDF_Color color = ReadColor(section);
    m_settings.SetHighlightColor(color);
    m_inkSettings.SetHighlightColor(color);
}

void DCMP_CompareDialog::SavePrefs(GLOB_Object& section) {
    ADMC_ModalDialogBase::SavePrefs(section);
    section.PutBoolean(kIgnoreTrapsKey, m_settings.GetIgnoreTraps());
    section.PutBoolean(kGenerateInkKey, !m_settings.GetObjectsOnly());
    GLOB_Doc doc = section.GetDoc();
    GLOB_Object array = doc.NewArray(3, false);
    // Three entries are written whatever the colour holds, because ReadColor turns down a shorter
    // array. A missing component becomes 0, so a colour with the single component 0.5 is stored as
    // 0.5, 0, 0.
    const CPDF_Color& color = m_inkSettings.GetHighlightColor();
    for (int i = 0; i < 3; ++i)
        array.Insert(i, doc.NewReal(i < color.NumComponents() ? color.GetComponent(i) : 0.0, false));
    section.PutKey(kColorKey, array);
}

ADMErr DCMP_CompareDialog::Initialize() {
    ADMDialogRef dialog = GetDialogRef();
    sADMDialog->SetDefaultItemID(dialog, kCompare);
    sADMDialog->SetCancelItemID(dialog, kCancel);
    // The items show the settings as they stand now, so preferences have to be loaded before this
    // point to be seen. The two difference items are opposite views of the one objects-only flag.
    SetItemBoolean(kIgnoreTraps, m_settings.GetIgnoreTraps());
    SetItemBoolean(kObjectDifferences, m_settings.GetObjectsOnly());
    SetItemBoolean(kInkDifferences, !m_settings.GetObjectsOnly());

    if (ADMItemRef placeholder = GetItem(kSwatch)) {
        // The swatch takes the place of its placeholder; the group box around
        // it is made again after it, so that it keeps its place.
        ADMItemRef group = GetItem(kOptionsGroup);
        std::string groupType, groupText;
        ADMRect groupBounds{0, 0, 0, 0};
        // Type, bounds and text have to be read before the group is destroyed, since the new group
        // is built from these copies.
        if (group) {
            groupType = sADMItem->GetItemType(group);
            sADMItem->GetBoundsRect(group, &groupBounds);
            char text[256] = {0};
            sADMItem->GetText(group, text, sizeof text);
            groupText = text;
            sADMDialog->DestroyItem(dialog, group);
        }
        ADMRect bounds{0, 0, 0, 0};
        // The bounds are taken before the placeholder goes, and the swatch is then attached under
        // the same item id, so Notify receives its clicks as kSwatch.
        sADMItem->GetBoundsRect(placeholder, &bounds);
        sADMDialog->DestroyItem(dialog, placeholder);
        m_swatch = std::make_unique<ADMC_SwatchButton>();
        m_swatch->Attach(dialog, bounds, kSwatch);
        m_swatch->SetColor(ADMC_ChannelsFromColor(m_inkSettings.GetHighlightColor()));
        sADMItem->Show(m_swatch->GetItemRef(), 1);
        m_swatch->Enable(true);
        if (group) {
            ADMItemRef again = sADMDialog->CreateItem(dialog, kOptionsGroup, groupType.c_str(), &groupBounds, nullptr,
                                                      nullptr, 0);
            if (again) {
                sADMItem->SetText(again, groupText.c_str());
                sADMItem->Show(again, 1);
            }
        }
    }

    std::vector<std::string> names;
    for (AVDoc doc : m_openDocuments) names.push_back(XCHG_GetDocFileName(doc));
    FillDocumentList(kListA, names);
    FillDocumentList(kListB, names);
    // Document B is the active document, A the next one open.
    SelectListEntry(kListA, names.size() >= 2 ? 2 : 0);
    // Row 0 is the browse row. With two or more open documents A starts at row 2 and B at row 1;
    // with one, A starts at row 0 and B at row 1; with none, both start at row 0 and Compare waits
    // for browsed files.
    SelectListEntry(kListB, names.empty() ? 0 : 1);
    UpdateCompareButton();
    return kADMNoErr;
}

void DCMP_CompareDialog::FillDocumentList(ASInt32 listId, const std::vector<std::string>& names) {
    ADMItemRef item = GetItem(listId);
    sADMItem->Enable(item, 1);
    ADMListRef list = sADMItem->GetList(item);
    ADMEntryRef browse = sADMList->InsertEntry(list, 0);
    sADMEntry->SetText(browse, ADMC_LoadString(10026).c_str());
    // The browse row cannot be picked until BrowseForFile has put a path in it and enabled it.
    sADMEntry->Enable(browse, 0);
    for (std::size_t i = 0; i < names.size(); ++i)
        sADMEntry->SetText(sADMList->InsertEntry(list, static_cast<ASInt32>(i + 1)), names[i].c_str());
}

void DCMP_CompareDialog::UpdateCompareButton() { EnableItem(kCompare, CanCompare(), true); }

void DCMP_CompareDialog::Notify(ADMNotifierRef notifier) {
    if (sADMNotifier->IsNotifierType(notifier, kADMCloseHitNotifier)) {
        EndDialog(kCancel, true);
        return;
    }
    if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) {
        ADMC_ModalDialogBase::Notify(notifier);
        return;
    }
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    // A notifier without an item gets id 0, which matches no case and so goes to the base class.
    const ASInt32 id = item ? sADMItem->GetID(item) : 0;
    switch (id) {
        case kListA:
        case kListB:
            UpdateCompareButton();
            break;
        case kBrowseA:
            // The button is worked out again only when a file was really taken.
            if (BrowseForFile(kListA, m_browsedA)) UpdateCompareButton();
            break;
        case kBrowseB:
            if (BrowseForFile(kListB, m_browsedB)) UpdateCompareButton();
            break;
        case kIgnoreTraps:
            m_settings.SetIgnoreTraps(GetItemBoolean(kIgnoreTraps));
            m_inkSettings.SetIgnoreTraps(GetItemBoolean(kIgnoreTraps));
            break;
        case kInkDifferences:
            m_settings.SetObjectsOnly(!GetItemBoolean(kInkDifferences));
            break;
        case kObjectDifferences:
            m_settings.SetObjectsOnly(GetItemBoolean(kObjectDifferences));
            break;
        case kSwatch:
            PickColor();
            break;
        case kCompare:
            // When OnCompare fails it has already told the user why, and the dialog stays open for
            // another choice.
            if (OnCompare()) EndDialog(kCompare, false);
            break;
        case kCancel:
            EndDialog(kCancel, true);
            break;
        default:
            ADMC_ModalDialogBase::Notify(notifier);
            break;
    }
}

void DCMP_CompareDialog::PickColor() {
    const ADMRGBColor start = ADMC_ChannelsFromColor(m_inkSettings.GetHighlightColor());
    // The answer starts as the current colour: a cancelled picker leaves it.
    ADMRGBColor answer = start;
    sADMBasic->ChooseColor(nullptr, &start, &answer);
    const CPDF_Color color = ADMC_ColorFromChannels(answer);
    if (m_swatch) m_swatch->SetColor(answer);
    // Both settings objects get the same colour, so that object and ink differences are
    // highlighted alike and the next picker starts from the colour in use.
    m_settings.SetHighlightColor(color);
    m_inkSettings.SetHighlightColor(color);
}

ASInt32 DCMP_CompareDialog::GetSelectedIndex(ASInt32 listId) const { return GetSelectedListEntry(listId); }

std::string DCMP_CompareDialog::GetDocumentName(ASInt32 listId, const GFIL_FileSpec& browsed) const {
    const ASInt32 k = GetSelectedIndex(listId);
    // Row k stands for open document k - 1, so row 2 reads m_openDocuments[1]. Row 0, or no valid
    // selection, falls through to the browsed file, whose path is empty if none was chosen.
    if (k >= 1 && static_cast<std::size_t>(k) <= m_openDocuments.size())
        return XCHG_GetDocFileName(m_openDocuments[static_cast<std::size_t>(k - 1)]);
    return GLIB_OsText(GFIL_GetPath(browsed));
}

std::string DCMP_CompareDialog::GetDocumentPath(ASInt32 listId, const GFIL_FileSpec& browsed) const {
    const ASInt32 k = GetSelectedIndex(listId);
    if (k >= 1 && static_cast<std::size_t>(k) <= m_openDocuments.size())
        return XCHG_GetDocPath(m_openDocuments[static_cast<std::size_t>(k - 1)]);
    return GLIB_OsText(GFIL_GetPath(browsed));
}

// Each side needs an open document or a browsed path. Whether both sides name the same file is not
// checked here but in OnCompare.
bool DCMP_CompareDialog::CanCompare() const {
    auto chosen = [this](ASInt32 listId, const GFIL_FileSpec& browsed) {
        return GetSelectedIndex(listId) >= 1 || !GFIL_GetPath(browsed).empty();
    };
    return chosen(kListA, m_browsedA) && chosen(kListB, m_browsedB);
}

bool DCMP_CompareDialog::BrowseForFile(ASInt32 listId, GFIL_FileSpec& browsed) {
    browsed = ChooseFile();
    // The order matters: the null test has to come before the specification is dereferenced for
    // Exists.
    if (browsed.IsNull() || GFIL_GetPath(browsed).empty() || !browsed->Exists()) return false;
    ADMListRef list = sADMItem->GetList(GetItem(listId));
    ADMEntryRef first = sADMList->IndexEntry(list, 0);
    sADMEntry->SetText(first, GLIB_OsText(GFIL_GetPath(browsed)).c_str());
    sADMEntry->Enable(first, 1);
    SelectListEntry(listId, 0);
    return true;
}

GFIL_FileSpec DCMP_CompareDialog::ChooseFile() {
    const std::string title = ADMC_LoadString(10014);
    const std::string filter = XCHG_FormatText("PDF Files (*%s)", {".pdf"});
    const std::string pattern = XCHG_FormatText("*%s", {".pdf"});
    // A chosen path that cannot be made a file specification is reported and
    // the chooser shown again; it ends when the user cancels it.
    for (;;) {
        char chosen[300] = {0};
        if (!sADMBasic->ChooseFileToOpen(title.c_str(), filter.c_str(), nullptr, pattern.c_str(), chosen,
                                         sizeof chosen))
            return GFIL_FileSpec();
        try {
            const std::string path = DCMP_FixChosenPath(chosen);
            GFIL_FileSpec spec = GFIL_CopyFileSpec(GLIB_OsTextToWide(path));
            // A path that names no existing file ends the chooser just as a cancel does, with an
            // empty specification; only an exception leads to another round.
            if (!spec.IsNull() && !GFIL_GetPath(spec).empty() && spec->Exists()) return spec;
            return GFIL_FileSpec();
        } catch (const GFIL_Exception& e) {
            if (e.GetCode() == 1158001)
                ADMC_AlertErrorId(10047);
            else
                ADMC_AlertError(e.GetDeveloperMessageNarrow());
        }
    }
}

// Gives the document for one side, either by wrapping the one the host holds or by opening the
// browsed file. The opened flag tells CloseOpenedInputs and the caller of Run which of the two
// happened.
bool DCMP_CompareDialog::OpenChosenFile(ASInt32 listId, const GFIL_FileSpec& browsed, CPDF_Doc& document,
                                        bool& opened) {
    opened = false;
    const ASInt32 k = GetSelectedIndex(listId);
    if (k >= 1 && static_cast<std::size_t>(k) <= m_openDocuments.size()) {
        CPDF_PDFL_WrapPDDoc(document, XCHG_AVDocGetPDDoc(m_openDocuments[static_cast<std::size_t>(k - 1)]));
        return true;
    }
    try {
        CPDF_PDFL_NewDoc(document);
        document.Open(browsed, 1, "");
        // Set only after Open has returned, so a failed open is not marked for closing.
        opened = true;
        return true;
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR,
                   "GLIB_Exception attempting to open user selected file : " << e.GetDeveloperMessageNarrow());
    }
    document = CPDF_Doc();
    ADMC_AlertErrorFormat(10050, GetDocumentPath(listId, browsed).c_str());
    // Brings the user back to the list whose file could not be opened.
    sADMItem->Activate(GetItem(listId), 1);
    return false;
}

std::string DCMP_CompareDialog::DamagedDocumentName() const {
    try {
        // The scan is made only to see whether its constructor throws. B is not tested but
        // inferred, so the answer has a meaning only after pairing the pages has failed.
        PDFU_PageScan scan(m_documentA);
    } catch (const GLIB_Exception&) {
        return GetDocumentName(kListA, m_browsedA);
    }
    return GetDocumentName(kListB, m_browsedB);
}

bool DCMP_CompareDialog::OnCompare() {
    if (GetDocumentPath(kListB, m_browsedB) == GetDocumentPath(kListA, m_browsedA)) {
        // The button stays disabled until a new list choice or browsed file makes
        // UpdateCompareButton enable it again.
        EnableItem(kCompare, false, true);
        ADMC_AlertNoteId(10048);
        return false;
    }
    CloseOpenedInputs();
    // If A fails, B is not tried. If B fails, an A that was opened from a file is closed again by
    // the cleanup below.
    if (!OpenChosenFile(kListA, m_browsedA, m_documentA, m_openedA) ||
        !OpenChosenFile(kListB, m_browsedB, m_documentB, m_openedB)) {
        CloseOpenedInputs();
        return false;
    }
    try {
        m_pairs.clear();
        MNTF_MatchPages(m_documentA, m_documentB, m_pairs);
    } catch (const MNTF_Exception& e) {
        ADMC_AlertErrorId(e.GetCode() == 1566501 ? 10051 : e.GetCode() == 1566502 ? 10052 : 10054);
        CloseOpenedInputs();
        return false;
    } catch (const GLIB_Exception& e) {
        // The pages of a document whose page tree cannot be read (a damaged
        // file) cannot be paired: the user is told which file and what was
        // found wrong.
        // Said whole: the page and the object are at the end of a long text.
        ADMC_AlertError(MNTF_FormatReportText(ADMC_LoadString(10053),
                                              {DamagedDocumentName() + ": " + e.GetDeveloperMessageNarrow()}));
        // Closing has to wait until the message is made, because DamagedDocumentName scans
        // m_documentA.
        CloseOpenedInputs();
        return false;
    }
    m_nameA = GetDocumentName(kListA, m_browsedA);
    m_nameB = GetDocumentName(kListB, m_browsedB);
    // The paths differ by now, but the names can still agree, for example for two open documents
    // called report.pdf in different folders. The names also go into the layer names and the
    // report, where they tell the inputs apart.
    if (m_nameA == m_nameB) {
        // Two files of one name: each name gets its file's time.
        m_nameA += "(" + ModificationTime(GetDocumentPath(kListA, m_browsedA)) + ")";
        m_nameB += "(" + ModificationTime(GetDocumentPath(kListB, m_browsedB)) + ")";
    }
    return true;
}
