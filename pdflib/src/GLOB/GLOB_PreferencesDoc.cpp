/*
 * Binds one owner's settings dictionary inside a document and fills its gaps from a defaults text.
 * Attach settles both dictionary levels before it stores any member, so an entry of the wrong type
 * throws and leaves the former attachment in place. The merge comes last, as SetFromText parses in
 * m_document and writes into m_private.
 */
#include "GLOB/GLOB_PreferencesDoc.h"

#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_NameConstants.h"

GLOB_PreferencesDoc::GLOB_PreferencesDoc() : m_attached(false) {}

void GLOB_PreferencesDoc::Attach(const GLOB_Doc& document, const std::string& ownerKey, const char* defaults,
                                 int mode) {
    GLOB_Doc doc = document;
    GLOB_Object root = doc.GetRoot();
    GLOB_Object prefs;
    if (!root.Lookup(GLOB_KeyVornPrefs(), prefs)) {
        prefs = doc.NewDict(0, false);
        root.PutKey(GLOB_KeyVornPrefs(), prefs);
        // Read back after storing, so the steps below work on the entry as the root holds it.
        prefs = root.Get(GLOB_KeyVornPrefs());
    } else if (prefs.GetType() != GLOB_TypeDict) {
        GLIB_THROW(GLIB_Exception, 1151015, "the root GLOB_KeyVornPrefs value isn't a dict");
    }
    GLOB_Object priv;
    if (!prefs.Lookup(ownerKey, priv)) {
        prefs.PutKey(ownerKey, doc.NewDict(0, false));
        priv = prefs.Get(ownerKey);
    } else if (priv.GetType() != GLOB_TypeDict) {
        GLIB_THROW(GLIB_Exception, 1151016, "the private prefs value isn't a dict");
    }
    m_document = doc;
    m_ownerKey = ownerKey;
    m_private = priv;
    m_attached = true;
    SetFromText(defaults, mode);
}

GLOB_Object GLOB_PreferencesDoc::GetRootDict() const {
    GLOB_Doc doc = m_document;
    return doc.GetRoot().Get(GLOB_KeyVornPrefs());
}

void GLOB_PreferencesDoc::SetFromText(const char* text, int mode) {
    if (!text) return;
    GLOB_Object defaults = m_document.IsValid() ? GLOB_Doc(m_document).ParseObject(text) : GLOB_Object();
    // A text that parses to something other than a dictionary adds nothing and raises no error
    // here.
    if (defaults.IsNullHandle() || defaults.GetType() != GLOB_TypeDict) return;
    Merge(defaults, m_private, mode);
}

// With stored A = {X 1} and defaults A = {X 2, Y 3}, mode 1 gives A = {X 1, Y 3}; in another mode
// A stays {X 1}.
void GLOB_PreferencesDoc::Merge(const GLOB_Object& defaults, GLOB_Object& target, int mode) {
    GLOB_KeyList keys;
    defaults.GetKeys(keys, false);  // sorted
    GLOB_Doc doc = target.GetDoc();
    for (const std::string& key : keys) {
        GLOB_Object value = defaults.Get(key);
        GLOB_Object stored;
        if (!target.Lookup(key, stored)) {
            // A copy of its own, so the setting does not share the defaults'
            // objects.
            target.PutKey(key, doc.Copy(value, 1));
        } else if (mode == 1 && stored.GetType() == GLOB_TypeDict && value.GetType() == GLOB_TypeDict) {
            Merge(value, stored, mode);
        }
    }
}
