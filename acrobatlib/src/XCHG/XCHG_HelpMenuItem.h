#pragma once
// The plug-in's item in the host's "UsingExtensions" menu: it opens the
// plug-in's help document "<module folder>Help/<language>/<file>".
#include "XCHG/XCHG_AVMenuItemObj.h"

class XCHG_HelpMenuItem : public XCHG_AVMenuItemObj {
public:
    XCHG_HelpMenuItem();
    ~XCHG_HelpMenuItem();

    // The file name is not copied: it must outlive the item.
    void Create(unsigned titleId, const char* helpFileName);
    void SetHelpFile(const char* helpFileName) { m_helpFileName = helpFileName; }
    void Remove();
    // Opens the help document; a missing or unreadable one shows
    // "Unable to find the help file:" with the path that was tried.
    void Execute() override;

    const char* GetHelpFile() const { return m_helpFileName; }

private:
    const char* m_helpFileName;
};
