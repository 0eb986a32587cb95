#pragma once
// The dialogs of Create Merge Output. The output dialog (resource 1200,
// "VORN:OutputDialog") asks where the chosen content goes, another document
// open in the host or a file, and how traps are treated: applied exactly as
// shown, or the existing ones adjusted and new borders trapped (offered only
// when the merged document carries trap information). The messages dialog
// (resource 1300, "VORN:OutputErrorDialog") lists what the output run
// reported, one line a message, under a summary of errors and warnings and
// the icon of the worst severity; it can be resized, and its list cannot be
// typed into.
#include <string>
#include <vector>

#include "ADMC/ADMC_DialogBase.h"
#include "DMRG/DMRG_DocHolder.h"
#include "GFIL/GFIL_FileSpec.h"
#include "MNTF/MNTF_UserMessages.h"

class DMRG_OutputDialog : public ADMC_ModalDialogBase {
public:
    static constexpr ASInt32 kDialogId = 1200;
    static constexpr ASInt32 kDocumentList = 1201;
    static constexpr ASInt32 kBrowse = 1202;
    static constexpr ASInt32 kAsShown = 1204;
    static constexpr ASInt32 kRetrap = 1205;
    static constexpr ASInt32 kOK = 1207;
    static constexpr ASInt32 kCancel = 1208;

    explicit DMRG_OutputDialog(XCHG_PluginPreferences* preferences);
    ~DMRG_OutputDialog() override;

    // 0 when the dialog ended with OK (destination and retrap are filled), else 1.
    int Run(const std::vector<AVDoc>& openDocs, const DMRG_DocHolder& merged, bool hasTrapInfo,
            DMRG_DocHolder& destination, bool& retrap);

    ADMErr Initialize() override;
    void Notify(ADMNotifierRef notifier) override;
    std::string GetPrefsKey() override { return "Output"; }
    void SavePrefs(GLOB_Object& dict) override;
    void LoadPrefs(const GLOB_Object& dict) override;

private:
    bool CanOutput() const;
    bool Validate();

    std::vector<AVDoc> m_openDocs;
    DMRG_DocHolder m_merged;
    DMRG_DocHolder m_destination;
    bool m_hasTrapInfo = false;
    bool m_retrap = true;
    GFIL_FileSpec m_browsed;
};

class DMRG_OutputErrorDialog : public ADMC_ModalDialogBase {
public:
    static constexpr ASInt32 kDialogId = 1300;
    static constexpr ASInt32 kIcon = 1301;
    static constexpr ASInt32 kSummary = 1302;
    static constexpr ASInt32 kList = 1303;
    static constexpr ASInt32 kClose = 1304;
    // The icon resources shown by item 1301.
    static constexpr ASInt32 kErrorIcon = 1320;
    static constexpr ASInt32 kWarningIcon = 1321;
    static constexpr ASInt32 kInformationIcon = 1322;
    // The size it opens with and the smallest it can be made (pixels).
    static constexpr ASInt32 kWidth = 700;
    static constexpr ASInt32 kHeight = 300;
    static constexpr ASInt32 kMinWidth = 250;
    static constexpr ASInt32 kMinHeight = 200;

    DMRG_OutputErrorDialog();
    ~DMRG_OutputErrorDialog() override;

    // Shows the messages until Close.
    void Run(const MNTF_UserMessages& messages);

    ADMErr Initialize() override;
    void Notify(ADMNotifierRef notifier) override;

    // "1 error, 2 warnings"; empty without errors and warnings.
    static std::string Summary(int errors, int warnings);
    // " page 3 : 1 new trap was created." (without the severity mark).
    static std::string FormatMessage(const MNTF_UserMessage& message);
    // Every message: severity mark, line and "\r\n".
    static std::string MessageList(const std::vector<MNTF_UserMessage>& messages);
    // The icon of the worst severity: errors, else warnings, else information.
    static ASInt32 IconFor(int errors, int warnings);

protected:
    // Places the items in the dialog's current size: the icon top left, the
    // summary beside it, Close centred at the bottom, the list between them
    // and the size grip in the bottom-right corner.
    void Layout();

private:
    int m_errors = 0;
    int m_warnings = 0;
    int m_infos = 0;
    std::vector<MNTF_UserMessage> m_messages;
};

// True when a page of the document carries trap information.
bool DMRG_HasTrapInfo(const CPDF_Doc& document);
// The save-file step of Browse: a spec with a path, or a null spec.
GFIL_FileSpec DMRG_ChooseOutputFile();
