/*
 * Runs the ADM dialogs of plug-ins with scripted steps in place of a user's mouse and keyboard,
 * and records what happens through iUI_Record. Plug-ins hold handles; the objects behind them live
 * in the tables of one State reached through S(). AcquireSuite hands out the function tables,
 * Modal or Create builds a dialog from its Win32 resource and runs the plug-in's init procedure,
 * and ApplyStep changes items and calls Notify. Procedures called on the way may end or destroy
 * the dialog or its items, so handles are looked up again after such calls before the object is
 * used.
 */
#include "UI/UI_ADM.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "GLIB/GLIB_String.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_HandleTable.h"
#include "HOST/HOST_Kernel.h"
#include "UI/UI_App.h"
#include "UI/UI_WinUser.h"
#include "UI/iUI_State.h"
#include "UI/iUI_WinUser.h"
#include "WIN32/WIN32_Resources.h"
#include "WIN32/WIN32_System.h"

namespace {

// One dialog, modal or not. Its items are held as handles, so removing an item must also take its
// handle out of the list here, as DestroyItem does.
struct Dialog {
    std::string name;
    int id = 0;
    std::string title;
    ADMDialogStyle style = 0;
    SPPluginRef plugin = 0;
    void* userData = nullptr;
    ADMDialogNotifyProc notify = nullptr;
    ADMDialogTrackProc track = nullptr;
    ADMDialogDrawProc draw = nullptr;
    // Cleared before it is called, so that it runs once even when it destroys the dialog itself.
    ADMDialogDestroyProc destroy = nullptr;
    // In screen pixels; the bounds of items are relative to the dialog instead.
    ADMRect bounds{};
    // The smallest size the "size" step gives the dialog. Bounds set by the plug-in are not held
    // to it.
    ASInt32 minWidth = 0;
    ASInt32 minHeight = 0;
    HWND window = 0;
    bool visible = false;
    bool modal = false;
    // Ends the loop of RunModal, which looks at it before taking the next step.
    bool ended = false;
    bool cancelled = false;
    // Set once a requested cancel has been passed on, so that later events do not press the cancel
    // item again.
    bool cancelPressed = false;
    ASInt32 result = 0;
    // The item ids 1 and 2 are the Win32 IDOK and IDCANCEL; template styles or the plug-in may
    // name others.
    ASInt32 defaultItem = 1;
    ASInt32 cancelItem = 2;
    std::vector<ADMItemRef> items;
    std::vector<std::string> drawing;
};

// One item of a dialog. A number is kept twice, as value and as text, and the text is read first
// when the number is asked for.
struct Item {
    ADMDialogRef dialog = 0;
    ASInt32 id = 0;
    std::string type;
    ADMRect bounds{};
    std::string text;
    bool visible = true;
    bool enabled = true;
    ASBool boolean = 0;
    float value = 0;
    // Until the plug-in sets limits, the range is wide enough to leave ordinary values as they
    // are.
    float minimum = -1e9f;
    float maximum = 1e9f;
    ASInt32 precision = 0;
    ADMUnits units = kADMNoUnits;
    void* userData = nullptr;
    ADMItemNotifyProc notify = nullptr;
    ADMItemTrackProc track = nullptr;
    ADMItemDrawProc draw = nullptr;
    ADMItemDestroyProc destroy = nullptr;
    // 0 for an item whose type had no list when it was made.
    ADMListRef list = 0;
    std::string tip;
    bool tipEnabled = false;
    ASUns32 mask = 0;
    bool maskSet = false;  // an item whose mask was never set is tracked for every action
    ASInt32 picture = 0;
    // Set by ItemInvalidate and cleared by Draw; ItemUpdate draws nothing while it is false.
    bool invalid = false;
    HWND window = 0;     // made when asked for
    bool active = false; // has the keyboard focus
    std::vector<std::string> drawing;
};

// The entries of a list item in their shown order; an entry's index is its place in this vector.
// The list and its entries go when the item is destroyed.
struct List {
    ADMItemRef item = 0;
    std::vector<ADMEntryRef> entries;
};

// An entry is selected and active independently: EntryActivate leaves the selection alone, while
// selecting an entry also makes it active.
struct Entry {
    ADMListRef list = 0;
    std::string text;
    bool selected = false;
    bool active = false;
    bool enabled = true;
    void* userData = nullptr;
};

struct Icon {
    HICON icon = 0;
    int width = 0;
    int height = 0;
};

// Just a size: no pixels are kept for an image.
struct Image {
    int width = 0;
    int height = 0;
};

// What a notify procedure is told. It exists while Notify runs, so its handle must not be kept by
// the procedure. The item is 0 when the dialog itself is meant.
struct Notifier {
    std::string type;
    ADMItemRef item = 0;
    ADMDialogRef dialog = 0;
};

// One mouse or keyboard action handed to a tracking procedure; it exists for the length of that
// one call.
struct Tracker {
    ADMAction action = 0;
    ADMPoint point{};
    ASUns32 modifiers = 0;
    bool aborted = false;
};

// The drawing surface of one Draw call. With an item the operations are recorded on the item, with
// item 0 on the dialog.
struct Drawer {
    ADMDialogRef dialog = 0;
    ADMItemRef item = 0;
    ADMRect bounds{};
};

// Everything the suites share. Reset replaces the whole of it, so what is added here is cleared
// between runs without further code.
struct State {
    HOST_HandleTable<Dialog> dialogs;
    HOST_HandleTable<Item> items;
    HOST_HandleTable<List> lists;
    HOST_HandleTable<Entry> entries;
    HOST_HandleTable<Icon> icons;
    HOST_HandleTable<Image> images;
    HOST_HandleTable<Notifier> notifiers;
    HOST_HandleTable<Tracker> trackers;
    HOST_HandleTable<Drawer> drawers;
    // The module a plug-in chose for its resources; it goes before the module registered for the
    // plug-in in the map below.
    std::map<SPPluginRef, HMODULE> access;
    std::map<ASExtension, HMODULE> modules;
    // Acquires minus releases for each suite name; versions are not told apart.
    std::map<std::string, int> acquired;
    std::map<ADMUnits, ADMUnits> appUnits;
    HWND modalParent = 0;
    HWND appWindow = 0;
    bool available = true;
    // While false, AcquireSuite refuses the Win Host suite; the other suites are not affected.
    bool winHost = true;
    UI_ADM::Watcher watcher;
};

// Built on the first call, so there is no dependence on the order in which static objects of
// different source files are initialised.
State& S() {
    static State state;
    return state;
}

// Tells the watcher; what it throws stays with it.
void Tell(UI_ADM::Event event, ADMDialogRef dialog, ADMItemRef item = 0) {
    if (!S().watcher) return;
    // A copy is called, so that a watcher which replaces or clears itself does not destroy the
    // function that is running.
    UI_ADM::Watcher watcher = S().watcher;
    try {
        watcher(event, dialog, item);
    } catch (...) {
        // A watcher only reads.
    }
}

// Looks a handle up for a call that needs the object. The dereference at the end relies on
// iUI_BadHandle not returning, so it must raise.
template <class T>
T& Get(HOST_HandleTable<T>& table, ASUns32 handle, const char* what) {
    T* t = table.Find(handle);
    if (!t) iUI_BadHandle(what, handle);
    return *t;
}

// These four raise on an unknown handle. Code that must go on when a procedure has destroyed the
// object uses Find on the table and tests for null.
Dialog& D(ADMDialogRef d) { return Get(S().dialogs, d, "dialog"); }
Item& I(ADMItemRef i) { return Get(S().items, i, "dialog item"); }
List& L(ADMListRef l) { return Get(S().lists, l, "list"); }
Entry& E(ADMEntryRef e) { return Get(S().entries, e, "list entry"); }

std::string RectText(const ADMRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return text;
}

// Copies as much as fits; size counts the terminator, so "Cancel" with a size of 4 gives "Can". A
// null buffer or a size of 0 or less is left alone.
void CopyText(const std::string& text, char* buffer, ASInt32 size) {
    if (!buffer || size <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Finds the module whose resources the plug-in uses: the one it set itself when not 0, else the
// registered one, else 0. The cast works because SPGetPluginRef makes the plug-in reference from
// the extension's own value.
HMODULE AccessOf(SPPluginRef plugin) {
    auto it = S().access.find(plugin);
    if (it != S().access.end() && it->second) return it->second;
    auto m = S().modules.find(static_cast<ASExtension>(plugin));
    return m == S().modules.end() ? 0 : m->second;
}

// Beside the two named types, a type whose name contains "List" gets a list, which takes in
// hierarchy lists and plug-in types named that way.
bool IsListType(const std::string& type) {
    return type == kADMPopupListType || type == kADMListBoxType || type.find("List") != std::string::npos;
}

// Maps a resource control to an ADM item type. A kind that starts with "ADM " is taken as the type
// itself; for the rest, styles split buttons and edits further, and an unknown kind becomes static
// text.
std::string TypeOf(const WIN32_DialogItemTemplate& t) {
    if (t.kind.rfind("ADM ", 0) == 0) return t.kind;
    if (t.kind == "button") {
        if (t.HasStyle("checkbox")) return kADMTextCheckBoxType;
        if (t.HasStyle("radio")) return kADMTextRadioButtonType;
        return kADMTextPushButtonType;
    }
    if (t.kind == "edit") return t.HasStyle("multiline") ? kADMTextEditMultiLineType : kADMTextEditType;
    if (t.kind == "static") return kADMTextStaticType;
    if (t.kind == "picture" || t.kind == "icon") return kADMPictureStaticType;
    if (t.kind == "group") return kADMFrameType;
    if (t.kind == "combobox" || t.kind == "popup") return kADMPopupListType;
    if (t.kind == "listbox") return kADMListBoxType;
    if (t.kind == "progress") return kADMProgressBarType;
    if (t.kind == "user") return kADMUserType;
    return kADMTextStaticType;
}

// Makes an item and puts it at the end of its dialog. The item enters its table before the list is
// made, because the list needs the item's handle to point back to it.
ADMItemRef NewItem(ADMDialogRef dialog, ASInt32 id, const std::string& type, const ADMRect& bounds) {
    auto item = std::make_unique<Item>();
    item->dialog = dialog;
    item->id = id;
    item->type = type;
    item->bounds = bounds;
    ADMItemRef ref = S().items.Add(std::move(item));
    // The table gives 0 when it takes no more; the code below counts on iUI_BadParameter to raise
    // and not return.
    if (!ref) iUI_BadParameter("too many dialog items");
    if (IsListType(type)) {
        auto list = std::make_unique<List>();
        list->item = ref;
        I(ref).list = S().lists.Add(std::move(list));
    }
    D(dialog).items.push_back(ref);
    return ref;
}

// Destroys an item with its list, entries and window. An unknown handle is ignored, so a second
// call, or one from inside the item's own destroy procedure, does no harm to the table.
void DestroyItem(ADMItemRef ref) {
    Item* item = S().items.Find(ref);
    if (!item) return;
    if (item->destroy) {
        ADMItemDestroyProc destroy = item->destroy;
        // Cleared first: if the procedure destroys the item itself, the nested call does not run
        // it again.
        item->destroy = nullptr;
        destroy(ref);
    }
    // The procedure may have destroyed the item, which leaves the old pointer dangling.
    item = S().items.Find(ref);
    if (!item) return;
    if (List* list = S().lists.Find(item->list)) {
        for (ADMEntryRef e : list->entries) S().entries.Remove(e);
        S().lists.Remove(item->list);
    }
    if (Dialog* d = S().dialogs.Find(item->dialog)) d->items.erase(std::remove(d->items.begin(), d->items.end(), ref), d->items.end());
    // The window goes last, after the item has left the table, so the handle is already unknown to
    // code that runs while the window is destroyed.
    HWND window = item->window;
    S().items.Remove(ref);
    if (window && IsWindow(window)) DestroyWindow(window);
}

// Destroys a dialog in a fixed order: the watcher is told, the plug-in's destroy procedure runs
// while the items still exist, then the items go, and last the dialog and its window. The handle
// is looked up again after each step that can run other code.
void DestroyDialog(ADMDialogRef ref) {
    Dialog* d = S().dialogs.Find(ref);
    if (!d) return;
    if (d->visible) {
        // Reset before the watcher is told, so that the dialog already counts as hidden and a
        // nested call does not report it again.
        d->visible = false;
        Tell(UI_ADM::Event::Hidden, ref);
        d = S().dialogs.Find(ref);
        if (!d) return;
    }
    if (d->destroy) {
        ADMDialogDestroyProc destroy = d->destroy;
        d->destroy = nullptr;
        destroy(ref);
    }
    d = S().dialogs.Find(ref);
    if (!d) return;
    // A copy is walked, because DestroyItem erases each item from the dialog's own vector.
    std::vector<ADMItemRef> items = d->items;
    for (ADMItemRef i : items) DestroyItem(i);
    d = S().dialogs.Find(ref);
    if (!d) return;
    HWND window = d->window;
    S().dialogs.Remove(ref);
    if (window && IsWindow(window)) DestroyWindow(window);
}

// These styles get a size grip and accept the "size" step; for the others the step is reported as
// unusable.
bool IsResizing(ADMDialogStyle style) {
    return style == kADMResizingFloatingDialogStyle || style == kADMTabbedResizingFloatingDialogStyle ||
           style == kADMResizingModalDialogStyle;
}

// MoveWindow takes a width and a height where bounds hold corners: {100, 50, 400, 250} moves the
// window to 100,50 with a size of 300 by 200.
void MoveWindowTo(const Dialog& d) {
    if (d.window && IsWindow(d.window))
        MoveWindow(d.window, d.bounds.left, d.bounds.top, d.bounds.right - d.bounds.left, d.bounds.bottom - d.bounds.top,
                   FALSE);
}

// Builds a dialog and its items from the dialog resource with this id in the plug-in's module,
// without showing it or running the init procedure. Gives 0, with a line in the transcript, when
// there is no such resource.
ADMDialogRef MakeDialog(SPPluginRef plugin, const char* name, ASInt32 id, ADMDialogStyle style, void* userData,
                        bool modal) {
    const WIN32_DialogTemplate* t = WIN32_FindDialogTemplate(AccessOf(plugin), id);
    if (!t) {
        iUI_Record("dialog", std::to_string(id) + " " + (name ? name : ""), "no such dialog resource");
        return 0;
    }
    auto dialog = std::make_unique<Dialog>();
    dialog->name = name ? name : "";
    dialog->id = id;
    dialog->title = GLIB_ToNarrow(t->title);
    dialog->style = style;
    dialog->plugin = plugin;
    dialog->userData = userData;
    dialog->modal = modal;
    int width = iUI_ToPixelsX(t->bounds.right - t->bounds.left), height = iUI_ToPixelsY(t->bounds.bottom - t->bounds.top);
    // Centred on the screen: a dialog 300 pixels wide on a screen of 1024 starts at 362.
    int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    dialog->bounds = ADMRect{left, top, left + width, top + height};
    // The template's size is also the smallest size until the plug-in sets another, so at first a
    // "size" step can just enlarge the dialog.
    dialog->minWidth = width;
    dialog->minHeight = height;
    std::vector<WIN32_DialogItemTemplate> items = t->items;
    ADMDialogRef ref = S().dialogs.Add(std::move(dialog));
    if (!ref) iUI_BadParameter("too many dialogs");
    // The unique_ptr was moved into the table, so from here on the dialog is reached through its
    // handle.
    Dialog& d = D(ref);
    d.window = CreateWindowExA(0, "ADM Dialog", d.title.c_str(), WS_POPUP | WS_CAPTION, left, top, width, height, 0, 0,
                               AccessOf(plugin), nullptr);
    for (const auto& it : items) {
        ADMRect bounds{iUI_ToPixelsX(it.bounds.left), iUI_ToPixelsY(it.bounds.top), iUI_ToPixelsX(it.bounds.right),
                       iUI_ToPixelsY(it.bounds.bottom)};
        ADMItemRef item = NewItem(ref, it.id, TypeOf(it), bounds);
        Item& i = I(item);
        i.text = GLIB_ToNarrow(it.text);
        i.visible = !it.HasStyle("hidden");
        i.enabled = !it.HasStyle("disabled");
        // If several items carry the style, the last one in the template wins; with none, the ids
        // 1 and 2 stay.
        if (it.HasStyle("default")) D(ref).defaultItem = it.id;
        if (it.HasStyle("cancel")) D(ref).cancelItem = it.id;
    }
    if (IsResizing(style)) {
        // The size grip, 15 pixels square, in the bottom-right corner.
        NewItem(ref, kADMSizeGripItemID, kADMUserType, ADMRect{width - 15, height - 15, width, height});
    }
    iUI_Record("dialog", std::to_string(id) + " \"" + D(ref).title + "\"", modal ? "opened, modal" : "opened");
    return ref;
}

// The notifier stays in the table until the caller removes it; Notify does so with a scope guard.
ADMNotifierRef NewNotifier(const std::string& type, ADMItemRef item, ADMDialogRef dialog) {
    auto n = std::make_unique<Notifier>();
    n->type = type;
    n->item = item;
    n->dialog = dialog;
    return S().notifiers.Add(std::move(n));
}

void DialogDefaultNotify(ADMDialogRef dialog, ADMNotifierRef notifier);

// Sends a notification to one receiver: the item's procedure if it has one, else the dialog's,
// else the default handling. An item's procedure therefore stops the dialog from hearing of the
// change unless it passes it on through ItemDefaultNotify.
void Notify(ADMDialogRef dialog, ADMItemRef item, const std::string& type) {
    ADMNotifierRef n = NewNotifier(type, item, dialog);
    struct Done {
        ADMNotifierRef n;
        // Runs on the early returns too, and when a procedure throws.
        ~Done() { S().notifiers.Remove(n); }
    } done{n};
    if (item) {
        Item* i = S().items.Find(item);
        if (!i) return;
        if (i->notify) {
            i->notify(item, n);
            return;
        }
    }
    Dialog* d = S().dialogs.Find(dialog);
    if (!d) return;
    if (d->notify)
        d->notify(dialog, n);
    else
        DialogDefaultNotify(dialog, n);
}

// Sets flags and destroys nothing, so it can be called from within a notify procedure; the loop in
// RunModal stops once the current step has returned. A second call before that replaces the first
// result.
void EndModal(ADMDialogRef dialog, ASInt32 result, ASBool cancelling) {
    Dialog& d = D(dialog);
    d.ended = true;
    d.result = result;
    d.cancelled = cancelling != 0;
}

// What a dialog does by itself. In a modal dialog, closing ends it with the cancel item's id, and
// using the default or the cancel item ends it with that item's id; a dialog that is not modal
// does nothing.
void DialogDefaultNotify(ADMDialogRef dialog, ADMNotifierRef notifier) {
    Dialog& d = D(dialog);
    const Notifier& n = Get(S().notifiers, notifier, "notifier");
    if (!d.modal) return;
    if (n.type == kADMCloseHitNotifier) {
        EndModal(dialog, d.cancelItem, 1);
        return;
    }
    const Item* i = S().items.Find(n.item);
    // Other notifier types, such as changed bounds, must not end the dialog, even when they name
    // an item.
    if (n.type != kADMUserChangedNotifier || !i) return;
    // The default item is tested first: if both ids are the same, the dialog ends as accepted and
    // not as cancelled.
    if (i->id == d.defaultItem)
        EndModal(dialog, i->id, 0);
    else if (i->id == d.cancelItem)
        EndModal(dialog, i->id, 1);
}

// Passes an item's notification on to its dialog. It does not go through Notify, which would call
// the item's own procedure again and recurse.
void ItemDefaultNotify(ADMItemRef item, ADMNotifierRef notifier) {
    ADMDialogRef dialog = I(item).dialog;
    Dialog& d = D(dialog);
    if (d.notify)
        d.notify(dialog, notifier);
    else
        DialogDefaultNotify(dialog, notifier);
}

// Runs the draw procedure of an item, or of the dialog when item is 0, with a drawer that exists
// for this call. Coordinates start at 0,0 in the corner of what is drawn, whatever its place.
void Draw(ADMDialogRef dialog, ADMItemRef item) {
    auto drawer = std::make_unique<Drawer>();
    drawer->dialog = dialog;
    drawer->item = item;
    if (item) {
        const Item& i = I(item);
        drawer->bounds = ADMRect{0, 0, i.bounds.right - i.bounds.left, i.bounds.bottom - i.bounds.top};
    } else {
        const Dialog& d = D(dialog);
        drawer->bounds = ADMRect{0, 0, d.bounds.right - d.bounds.left, d.bounds.bottom - d.bounds.top};
    }
    ADMDrawerRef ref = S().drawers.Add(std::move(drawer));
    struct Done {
        ADMDrawerRef r;
        ~Done() { S().drawers.Remove(r); }
    } done{ref};
    if (item) {
        Item& i = I(item);
        // Cleared before the procedure runs, so an item that invalidates itself while drawing is
        // drawn again at the next update.
        i.invalid = false;
        if (i.draw) i.draw(item, ref);
    } else {
        Dialog& d = D(dialog);
        if (d.draw) d.draw(dialog, ref);
    }
}

// What an item or a dialog drew is kept so that it can be read back; a
// progress dialog open for a long run draws its animation at every step, so
// only the latest operations are kept (the older half goes when the record
// is full).
void Record(std::vector<std::string>& drawing, const std::string& what) {
    if (drawing.size() >= UI_ADM::kDrawingKept)
        drawing.erase(drawing.begin(), drawing.begin() + static_cast<std::ptrdiff_t>(UI_ADM::kDrawingKept / 2));
    drawing.push_back(what);
}

void Record(ADMDrawerRef drawer, const std::string& what) {
    // The item is tried first; a drawer without one, or whose item has gone meanwhile, records on
    // the dialog.
    const Drawer& d = Get(S().drawers, drawer, "drawer");
    if (Item* i = S().items.Find(d.item))
        Record(i->drawing, what);
    else if (Dialog* dlg = S().dialogs.Find(d.dialog))
        Record(dlg->drawing, what);
}

// ---- basic suite ---------------------------------------------------------------

ADMErr GetIndexString(SPPluginRef plugin, ASInt32 id, ASInt32 index, char* buffer, ASInt32 size) {
    // Emptied first, so a caller that ignores the error code reads an empty string.
    if (buffer && size > 0) buffer[0] = '\0';
    // Index 0 is the single string of an id; string lists are not looked into.
    if (index != 0 || id < 0) return kADMResourceNotFoundErr;
    char text[1024];
    if (LoadStringA(AccessOf(plugin), static_cast<UINT>(id), text, sizeof text) <= 0) return kADMResourceNotFoundErr;
    CopyText(text, buffer, size);
    return kADMNoErr;
}

// A plain mapping from an application unit to a real one; a unit that was not mapped reads back as
// kADMNoUnits.
void SetAppUnits(ADMUnits appUnits, ADMUnits actualUnits) { S().appUnits[appUnits] = actualUnits; }
ADMUnits GetAppUnits(ADMUnits appUnits) {
    auto it = S().appUnits.find(appUnits);
    return it == S().appUnits.end() ? kADMNoUnits : it->second;
}

// Fills in the screen rectangle in either case and tells whether the point lies on it. Right and
// bottom are outside: on a screen 1024 wide, h 1023 gives 1 and h 1024 gives 0. A null point gives
// 0.
ASBool GetScreenDimensions(const ADMPoint* point, ADMRect* dimensions) {
    ADMRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (dimensions) *dimensions = screen;
    return point && point->h >= screen.left && point->h < screen.right && point->v >= screen.top &&
                   point->v < screen.bottom
               ? 1
               : 0;
}

void Beep() { iUI_Record("beep", ""); }

// The file choosers: answered from the script (kind "file"), a relative path
// taken from the folder the chooser starts in (else the current folder).
ASBool ChooseFile(const char* verb, const char* title, const char* filter, const char* folder, const char* name,
                  char* path, ASInt32 size) {
    // Emptied first, so that each way of cancelling below leaves an empty path.
    if (path && size > 0) path[0] = '\0';
    std::string shown = std::string(verb) + " \"" + (title ? title : "") + "\"";
    if (filter && *filter) shown += std::string(" ") + filter;
    if (name && *name) shown += std::string(" ") + name;
    std::string answer;
    // With nothing queued the chooser cancels and notes an issue; an answer of "cancel" is a
    // wanted result and is just recorded.
    if (!iUI_TakeAnswer("file", answer)) {
        iUI_Record("file", shown, "cancelled (default)");
        iUI_NoteIssue("the file chooser " + shown + " took its default: cancelled");
        return 0;
    }
    if (answer == "cancel") {
        iUI_Record("file", shown, "cancelled");
        return 0;
    }
    std::filesystem::path chosen(answer);
    std::error_code ec;
    if (chosen.is_relative()) {
        std::filesystem::path base = folder && *folder ? std::filesystem::path(folder) : std::filesystem::current_path(ec);
        chosen = base / chosen;
    }
    // Removes "." and ".." from the text without touching the disk: "/docs/a/../b.pdf" becomes
    // "/docs/b.pdf".
    std::string full = chosen.lexically_normal().string();
    // A path that does not fit cancels the chooser instead of being cut, since a cut path would
    // name another file. The 1 is for the terminator: a size of 10 takes 9 bytes.
    if (!path || size <= 0 || full.size() + 1 > static_cast<size_t>(size)) {
        std::string why = "the path is longer than the " + std::to_string(size > 0 ? size - 1 : 0) + " bytes the caller takes";
        iUI_Record("file", shown, "cancelled: " + why);
        iUI_NoteIssue("the file chooser " + shown + " was cancelled: " + why);
        return 0;
    }
    std::memcpy(path, full.c_str(), full.size() + 1);
    bool exists = std::filesystem::exists(chosen, ec);
    // A missing file is marked when opening but still returned, so the caller meets its own error
    // for it; when saving, a missing file is normal.
    iUI_Record("file", shown, "answer " + full + (exists || std::strcmp(verb, "open") != 0 ? "" : " (no such file)"));
    return 1;
}

ASBool ChooseFileToOpen(const char* title, const char* filter, const char* folder, const char* name, char* path,
                        ASInt32 size) {
    return ChooseFile("open", title, filter, folder, name, path, size);
}

ASBool ChooseFileToSave(const char* title, const char* filter, const char* folder, const char* name, char* path,
                        ASInt32 size) {
    return ChooseFile("save", title, filter, folder, name, path, size);
}

// The colour picker: the script's colour (0-255 each) as 16-bit channels.
ASBool ChooseColor(const ADMPoint* where, const ADMRGBColor* inColor, ADMRGBColor* outColor) {
    ADMRGBColor start = inColor ? *inColor : ADMRGBColor{0, 0, 0};
    int rgb[3] = {0, 0, 0};
    std::string detail;
    bool chosen = iUI_AnswerColor("the colour picker", rgb, detail);
    // Times 257 spreads 0-255 over the full 16 bits: 255 becomes 65535 and 128 becomes 32896. On a
    // cancel outColor is left as it was.
    if (chosen && outColor)
        *outColor = ADMRGBColor{static_cast<ASUns16>(rgb[0] * 257), static_cast<ASUns16>(rgb[1] * 257),
                                static_cast<ASUns16>(rgb[2] * 257)};
    char text[64];
    std::snprintf(text, sizeof text, "%u,%u,%u of 65535", static_cast<unsigned>(start.red),
                  static_cast<unsigned>(start.green), static_cast<unsigned>(start.blue));
    iUI_Record("color", text, detail);
    return chosen ? 1 : 0;
}

// ---- dialog suite --------------------------------------------------------------

// The steps of the script for a dialog; false when none is queued.
bool NextStep(ADMDialogRef dialog, std::string& step) {
    const Dialog& d = D(dialog);
    return iUI_TakeDialogStep(d.id, d.name, step);
}

// Finds the item a step names, by id or by label, in item order. A name that is a whole number
// matches ids and not labels, so an item labelled "10" has to be named by its id. Gives 0 when
// nothing matches.
ADMItemRef FindItemByName(ADMDialogRef dialog, const std::string& name) {
    const Dialog& d = D(dialog);
    char* end = nullptr;
    long id = std::strtol(name.c_str(), &end, 10);
    bool numeric = !name.empty() && end && *end == '\0';
    for (ADMItemRef ref : d.items) {
        const Item* i = S().items.Find(ref);
        if (!i) continue;
        if (numeric && i->id == id) return ref;
        std::string text = i->text;
        // The '&' marks the access key in a label: "&Save" is found both as "&Save" and as "Save".
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        if (!numeric && (i->text == name || text == name)) return ref;
    }
    return 0;
}

std::string DialogText(ADMDialogRef dialog) {
    const Dialog& d = D(dialog);
    return "dialog " + std::to_string(d.id) + " \"" + d.title + "\"";
}

// A step that reached an item the user could not use: shown and noted.
void Unusable(ADMDialogRef dialog, const std::string& step, const std::string& why) {
    iUI_Record("dialog", std::to_string(D(dialog).id) + " " + step, why);
    iUI_NoteIssue("the step \"" + step + "\" of " + DialogText(dialog) + " could not be carried out: " + why);
}

// One tracker event for the item; the answer of its tracking (the default
// tracking answers true), or true when the item's mask leaves the action out.
bool TrackEvent(ADMItemRef item, ADMAction action, const ADMPoint& point) {
    Item* i = S().items.Find(item);
    // A mask set to 0 leaves out each action, which differs from a mask that was never set;
    // maskSet tells the two apart.
    if (!i || !i->track || (i->maskSet && !(i->mask & ADMActionMask(action)))) return true;
    auto tracker = std::make_unique<Tracker>();
    tracker->action = action;
    tracker->point = point;
    tracker->modifiers = iUI_GetState().modifiers;
    ADMTrackerRef ref = S().trackers.Add(std::move(tracker));
    // The tracker must leave the table even when the tracking procedure throws.
    struct Done {
        ADMTrackerRef r;
        ~Done() { S().trackers.Remove(r); }
    } done{ref};
    ADMItemTrackProc track = i->track;
    return track(item, ref) != 0;
}

// A press as the mouse makes it: down and up at the item's centre through
// the item's tracking; true when the item is to be notified.
bool TrackPress(ADMItemRef item) {
    const Item& i = I(item);
    // In the item's own coordinates: bounds {10, 20, 90, 40} give the centre 40,10.
    ADMPoint centre{(i.bounds.right - i.bounds.left) / 2, (i.bounds.bottom - i.bounds.top) / 2};
    TrackEvent(item, kADMButtonDownAction, centre);
    // The answer to the button going down is not used, but its procedure may have destroyed the
    // item, hence the lookup. The answer to the button going up decides.
    return S().items.Find(item) && TrackEvent(item, kADMButtonUpAction, centre);
}

HWND ItemGetWindowRef(ADMItemRef item);
void SetDialogBounds(ADMDialogRef dialog, const ADMRect& bounds);

// The "size W,H" step: the dialog takes the new size (at least its minimum,
// at most the screen's size, as a window is sized) at its place; the
// transcript shows where its items stand afterwards.
bool ResizeStep(ADMDialogRef dialog, const std::string& step, const std::string& size) {
    // Returns false for a size that cannot be read, which the caller reports as not understood. A
    // dialog that cannot be resized gives true, because Unusable has already reported the step.
    AVDevCoord width = 0, height = 0;
    if (!iUI_ParsePoint(size, width, height) || width <= 0 || height <= 0) return false;
    if (!IsResizing(D(dialog).style)) {
        Unusable(dialog, step, "the dialog cannot be resized");
        return true;
    }
    const Dialog& d = D(dialog);
    // The minimum is applied last and so wins over the screen: with a minimum of 300 on a screen
    // of 1024, a width of 200 becomes 300 and 5000 becomes 1024.
    width = std::max<AVDevCoord>(std::min<AVDevCoord>(width, GetSystemMetrics(SM_CXSCREEN)), d.minWidth);
    height = std::max<AVDevCoord>(std::min<AVDevCoord>(height, GetSystemMetrics(SM_CYSCREEN)), d.minHeight);
    // The far corner as far as the coordinates go.
    auto end = [](ASInt32 start, AVDevCoord extent) {
        // Added as long long, since a start near the end of the 32-bit range would overflow
        // otherwise.
        return static_cast<ASInt32>(std::min<long long>(INT_MAX, static_cast<long long>(start) + extent));
    };
    SetDialogBounds(dialog, ADMRect{d.bounds.left, d.bounds.top, end(d.bounds.left, width), end(d.bounds.top, height)});
    // Setting the bounds notifies the dialog, whose procedure may have destroyed it; the reference
    // from before is not used again.
    const Dialog* after = S().dialogs.Find(dialog);
    if (!after) return true;
    std::string layout;
    for (ADMItemRef ref : after->items) {
        const Item* i = S().items.Find(ref);
        if (!i || !i->visible) continue;
        layout += (layout.empty() ? "" : "; ") + std::to_string(i->id) + " " + RectText(i->bounds);
    }
    iUI_Record("dialog",
               std::to_string(after->id) + " sized " + std::to_string(after->bounds.right - after->bounds.left) +
                   " x " + std::to_string(after->bounds.bottom - after->bounds.top),
               layout);
    return true;
}

// Carries out one step; false when the step is not understood by this dialog.
bool ApplyStep(ADMDialogRef dialog, const std::string& step) {
    // Recorded before the check, so that the transcript also shows steps that are then refused.
    iUI_Record("dialog", std::to_string(D(dialog).id) + " " + step);
    std::string error;
    if (!iUI_CheckDialogStep(step, error)) return false;
    // Splits at the first blank and the first '=': "set 12=a=b" gives the verb "set", the name
    // "12" and the value "a=b". Without a '=' the value is empty.
    size_t blank = step.find(' ');
    std::string verb = step.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : step.substr(blank + 1);
    size_t eq = rest.find('=');
    std::string name = rest.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : rest.substr(eq + 1);
    if (verb == "close") {
        Notify(dialog, 0, kADMCloseHitNotifier);
        return true;
    }
    if (verb == "end") {
        long result = std::strtol(name.c_str(), nullptr, 10);
        // Counts as cancelled when the result is the cancel item's id, as if that item had been
        // pressed.
        EndModal(dialog, static_cast<ASInt32>(result), result == D(dialog).cancelItem ? 1 : 0);
        return true;
    }
    if (verb == "click") return false;  // a dialog of the dialog manager has no place to click but its items
    if (verb == "size") return ResizeStep(dialog, step, rest);
    ADMItemRef item = FindItemByName(dialog, name);
    if (!item) return false;
    // This reference may be used until a hook or a tracking procedure has run; the branches that
    // run one look the item up again.
    Item& i = I(item);
    if (!i.enabled || !i.visible) {
        // A press asked only where the item can be used leaves the dialog as
        // it is, as a user who finds the item greyed out does.
        if (verb == "press-if-enabled")
            iUI_Record("dialog", std::to_string(D(dialog).id) + " " + step, "skipped: the item is disabled or hidden");
        else
            Unusable(dialog, step, "the item is disabled or hidden");
        // True although nothing changed: the step was understood, and why it had no effect is
        // already in the transcript.
        return true;
    }
    if (verb == "press" || verb == "press-if-enabled") {
        // The mouse goes through the thread's hooks to the item's window, as a
        // user's click does: a hook may swallow it.
        const ADMRect bounds = i.bounds;
        if (iUI_MouseThroughHooks(WM_LBUTTONDOWN, ItemGetWindowRef(item), (bounds.right - bounds.left) / 2,
                                  (bounds.bottom - bounds.top) / 2)) {
            iUI_Record("dialog", std::to_string(D(dialog).id) + " " + step, "swallowed by a hook");
            return true;
        }
        // A hook may have run other code, so the item is looked up anew; if it is gone, this
        // raises.
        Item& pressed = I(item);
        if (pressed.track) {
            // With a tracking procedure the item's state is left to that procedure, and its answer
            // decides whether a notification follows. The built-in switching below is for items
            // without one.
            if (!TrackPress(item)) return true;
        } else {
            // A press toggles a check box but just switches a radio button on: a second press
            // leaves it on.
            if (pressed.type == kADMTextCheckBoxType) pressed.boolean = pressed.boolean ? 0 : 1;
            if (pressed.type == kADMTextRadioButtonType) pressed.boolean = 1;
        }
    } else if (verb == "check" || verb == "uncheck") {
        i.boolean = verb == "check" ? 1 : 0;
    } else if (verb == "set") {
        // Checked before the tracking runs, so a read-only item sees no typing at all.
        if (i.type == kADMTextEditMultiLineReadOnlyType) {
            Unusable(dialog, step, "the item is read-only");
            return true;
        }
        // Typing goes through the item's tracking, which may swallow it.
        if (i.track) {
            const ADMPoint centre{(i.bounds.right - i.bounds.left) / 2, (i.bounds.bottom - i.bounds.top) / 2};
            if (!TrackEvent(item, kADMTextTypedAction, centre)) {
                iUI_Record("dialog", std::to_string(D(dialog).id) + " " + step, "swallowed by the item's tracking");
                return true;
            }
        }
        // The tracking procedure ran in between, so the item is looked up again instead of using
        // the earlier reference.
        I(item).text = value;
    } else if (verb == "value") {
        // The text is kept as typed beside the number, because ItemGetFloatValue parses the text
        // first and would otherwise return the old value.
        i.value = static_cast<float>(std::strtod(value.c_str(), nullptr));
        i.text = value;
    } else if (verb == "select") {
        List* list = S().lists.Find(i.list);
        if (!list) return false;
        long long index = -1;
        // A number within the list is an index from 0; anything else is compared with the entries'
        // texts. With three entries "1" takes the second, while "7" is looked for as a text.
        if (!iUI_ParseNumber(value, 0, static_cast<long long>(list->entries.size()) - 1, index)) {
            index = -1;
            for (size_t k = 0; k < list->entries.size() && index < 0; ++k)
                if (E(list->entries[k]).text == value) index = static_cast<long long>(k);
        }
        if (index < 0) return false;
        if (!E(list->entries[static_cast<size_t>(index)]).enabled) {
            Unusable(dialog, step, "the entry is disabled");
            return true;
        }
        // The selection moves as a whole, so that exactly one entry is both selected and active
        // afterwards.
        for (size_t k = 0; k < list->entries.size(); ++k) {
            Entry& e = E(list->entries[k]);
            e.selected = e.active = static_cast<long long>(k) == index;
        }
    } else {
        return false;
    }
    // Sent after the change, so that the procedures read the new state. Nothing of the item may be
    // used after it, since the procedures may destroy it.
    Notify(dialog, item, kADMUserChangedNotifier);
    return true;
}

// A step that the dialog could not carry out: shown and noted.
void NotUnderstood(ADMDialogRef dialog, const std::string& step) {
    iUI_Record("dialog", std::to_string(D(dialog).id) + " " + step, "not understood");
    iUI_NoteIssue("the step \"" + step + "\" was not understood by " + DialogText(dialog));
}

// Drives a modal dialog until it is ended or destroyed. Queued steps come first; when none is
// left, the default item is pressed, then the cancel item, then the dialog is closed, and if it is
// still open the host ends it as cancelled.
void RunModal(ADMDialogRef dialog) {
    const char* defaults[] = {"press default", "press cancel", "close"};
    // Counts over the whole run and is not reset by a scripted step, so a dialog that ignores its
    // defaults uses up at most three of them.
    size_t nextDefault = 0;
    // Looked up afresh on each pass, because a step can destroy the dialog.
    while (Dialog* d = S().dialogs.Find(dialog)) {
        if (d->ended) break;
        std::string step;
        if (!NextStep(dialog, step)) {
            if (nextDefault >= std::size(defaults)) {
                iUI_Record("dialog", std::to_string(d->id), "ended by the host");
                iUI_NoteIssue(DialogText(dialog) + " was ended by the host");
                EndModal(dialog, d->cancelItem, 1);
                break;
            }
            std::string which = defaults[nextDefault++];
            if (which == "press default")
                step = "press " + std::to_string(d->defaultItem);
            else if (which == "press cancel")
                step = "press " + std::to_string(d->cancelItem);
            else
                step = which;
            iUI_Record("dialog", std::to_string(d->id) + " " + step, "default");
            iUI_NoteIssue(DialogText(dialog) + " took its default step \"" + step + "\"");
        }
        // A step that destroyed its dialog has nothing left to report on, and NotUnderstood would
        // raise on the unknown handle.
        if (!ApplyStep(dialog, step) && S().dialogs.Find(dialog)) NotUnderstood(dialog, step);
    }
}

// The texts a dialog gives the user to read (its read-only multi-line
// items) go to the transcript when it is shown, one line a line of text.
void ShowReadOnlyTexts(const Dialog& d) {
    // Splits at line feeds, drops a carriage return before them and skips empty lines:
    // "A\r\n\r\nB" gives the two lines "A" and "B".
    for (ADMItemRef ref : d.items) {
        const Item* i = S().items.Find(ref);
        if (!i || !i->visible || i->type != kADMTextEditMultiLineReadOnlyType) continue;
        size_t at = 0;
        while (at < i->text.size()) {
            size_t end = i->text.find('\n', at);
            if (end == std::string::npos) end = i->text.size();
            std::string line = i->text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) iUI_Record("dialog", std::to_string(d.id) + " item " + std::to_string(i->id) + ": " + line);
            // Steps over the line feed; after the last line this lies beyond the end and stops the
            // loop.
            at = end + 1;
        }
    }
}

// Runs a dialog from building to destruction and returns the result given to EndModal. It gives -1
// when the resource is missing, when the init procedure fails, or when the dialog was destroyed
// before its result could be read.
ASInt32 Modal(SPPluginRef plugin, const char* name, ASInt32 dialogID, ADMDialogStyle style, ADMDialogInitProc initProc,
              void* userData, ASInt32 options) {
    ADMDialogRef dialog = MakeDialog(plugin, name, dialogID, style, userData, true);
    if (!dialog) return -1;
    struct Cleanup {
        ADMDialogRef dialog;
        // Destroys the dialog on each way out, a throw from a procedure included. The result is
        // read before this runs.
        ~Cleanup() { DestroyDialog(dialog); }
    } cleanup{dialog};
    ADMErr error = initProc ? initProc(dialog) : kADMNoErr;
    if (error != kADMNoErr) {
        iUI_Record("dialog", std::to_string(dialogID), "initialisation failed");
        return -1;
    }
    // The init procedure may have destroyed the dialog. The read-only texts are shown after it
    // because that is where a plug-in can fill them in.
    if (Dialog* d = S().dialogs.Find(dialog)) {
        d->visible = true;
        if (d->window) ShowWindow(d->window, SW_SHOW);
        ShowReadOnlyTexts(*d);
    }
    RunModal(dialog);
    // Told while the dialog and its items can still be read; destroying it afterwards reports it
    // as hidden.
    if (S().dialogs.Find(dialog)) Tell(UI_ADM::Event::Ended, dialog);
    ASInt32 result = S().dialogs.Find(dialog) ? D(dialog).result : -1;
    iUI_Record("dialog", std::to_string(dialogID), "ended with " + std::to_string(result));
    return result;
}

// Makes a dialog that stays open after the call. Its queued steps are carried out later, when
// SPProcessADMEvent is called for its window.
ADMDialogRef Create(SPPluginRef plugin, const char* name, ASInt32 dialogID, ADMDialogStyle style,
                    ADMDialogInitProc initProc, void* userData, ASInt32 options) {
    ADMDialogRef dialog = MakeDialog(plugin, name, dialogID, style, userData, false);
    if (!dialog) return 0;
    // Set before the init procedure, so that a plug-in can hide the dialog from there; the check
    // before ShowWindow keeps that choice.
    D(dialog).visible = true;
    ADMErr error = initProc ? initProc(dialog) : kADMNoErr;
    if (error != kADMNoErr) {
        DestroyDialog(dialog);
        return 0;
    }
    if (Dialog* d = S().dialogs.Find(dialog); d && d->window && d->visible) ShowWindow(d->window, SW_SHOW);
    return dialog;
}

void Destroy(ADMDialogRef dialog) {
    // Raises on an unknown handle, which DestroyDialog would pass over in silence.
    D(dialog);
    iUI_Record("dialog", std::to_string(D(dialog).id), "destroyed");
    DestroyDialog(dialog);
}

void DialogEndModal(ADMDialogRef dialog, ASInt32 result, ASBool cancelling) { EndModal(dialog, result, cancelling); }

// Gives the first item with this id; if ids repeat, the later items cannot be reached through it.
// 0 means there is none.
ADMItemRef DialogGetItem(ADMDialogRef dialog, ASInt32 itemID) {
    for (ADMItemRef ref : D(dialog).items)
        if (const Item* i = S().items.Find(ref); i && i->id == itemID) return ref;
    return 0;
}

ADMItemRef DialogCreateItem(ADMDialogRef dialog, ASInt32 itemID, const char* itemType, const ADMRect* bounds,
                            ADMItemInitProc initProc, void* userData, ASInt32 options) {
    // Checked before the item is made; otherwise a bad dialog handle would raise after the item
    // had entered its table.
    D(dialog);
    ADMItemRef item = NewItem(dialog, itemID, itemType ? itemType : kADMUserType, bounds ? *bounds : ADMRect{});
    // Set before the init procedure runs, so the procedure can read it.
    I(item).userData = userData;
    if (initProc && initProc(item) != kADMNoErr) {
        // A failed init procedure still leads to the item's destroy procedure, if it had set one
        // by then.
        DestroyItem(item);
        return 0;
    }
    return item;
}

void DialogDestroyItem(ADMDialogRef dialog, ADMItemRef item) {
    // Raises on an unknown item. The item knows its own dialog, so the dialog argument is not
    // looked at.
    I(item);
    DestroyItem(item);
}

void* DialogGetUserData(ADMDialogRef dialog) { return D(dialog).userData; }
void DialogSetUserData(ADMDialogRef dialog, void* userData) { D(dialog).userData = userData; }
void DialogSetNotifyProc(ADMDialogRef dialog, ADMDialogNotifyProc proc) { D(dialog).notify = proc; }
void DialogSetTrackProc(ADMDialogRef dialog, ADMDialogTrackProc proc) { D(dialog).track = proc; }
void DialogSetDrawProc(ADMDialogRef dialog, ADMDialogDrawProc proc) { D(dialog).draw = proc; }
void DialogSetDestroyProc(ADMDialogRef dialog, ADMDialogDestroyProc proc) { D(dialog).destroy = proc; }
// Answering 1 lets the action through, so a press handled by default goes on to its notification.
ASBool DialogDefaultTrack(ADMDialogRef dialog, ADMTrackerRef tracker) { return 1; }
void DialogDefaultDraw(ADMDialogRef dialog, ADMDrawerRef drawer) { Record(drawer, "default"); }
void DialogGetBoundsRect(ADMDialogRef dialog, ADMRect* bounds) {
    if (bounds) *bounds = D(dialog).bounds;
}
// New bounds of a dialog: its window follows, and the dialog is notified
// when they differ from the old ones (as a window that was moved or sized).
void SetDialogBounds(ADMDialogRef dialog, const ADMRect& bounds) {
    Dialog& d = D(dialog);
    // Copied, since the reference would show the new bounds after the next line.
    const ADMRect old = d.bounds;
    d.bounds = bounds;
    // Bounds and window are both in place before the notification, so the procedure sees the new
    // size. If it sets the same bounds again, nothing differs and no further notification follows.
    MoveWindowTo(d);
    if (old.left != bounds.left || old.top != bounds.top || old.right != bounds.right || old.bottom != bounds.bottom)
        Notify(dialog, 0, kADMBoundsChangedNotifier);
}
void DialogSetBoundsRect(ADMDialogRef dialog, const ADMRect* bounds) {
    if (bounds) SetDialogBounds(dialog, *bounds);
}
// Moves the top-left corner and keeps the size: {100, 50, 400, 250} moved to 10,20 becomes {10,
// 20, 310, 220}.
void DialogMove(ADMDialogRef dialog, ASInt32 h, ASInt32 v) {
    const Dialog& d = D(dialog);
    SetDialogBounds(dialog, ADMRect{h, v, h + d.bounds.right - d.bounds.left, v + d.bounds.bottom - d.bounds.top});
}
void DialogGetLocalRect(ADMDialogRef dialog, ADMRect* local) {
    const Dialog& d = D(dialog);
    if (local) *local = ADMRect{0, 0, d.bounds.right - d.bounds.left, d.bounds.bottom - d.bounds.top};
}
ASInt32 DialogGetMinWidth(ADMDialogRef dialog) { return D(dialog).minWidth; }
ASInt32 DialogGetMinHeight(ADMDialogRef dialog) { return D(dialog).minHeight; }
// Does not resize a dialog that is now smaller; the new minimum counts at the next "size" step.
void DialogSetMinWidth(ADMDialogRef dialog, ASInt32 width) { D(dialog).minWidth = width; }
void DialogSetMinHeight(ADMDialogRef dialog, ASInt32 height) { D(dialog).minHeight = height; }
HWND DialogGetWindowRef(ADMDialogRef dialog) { return D(dialog).window; }
void DialogShow(ADMDialogRef dialog, ASBool show) {
    Dialog& d = D(dialog);
    // The watcher hears of changes alone: showing a dialog that is already visible calls
    // ShowWindow again but tells nothing.
    const bool changed = d.visible != (show != 0);
    d.visible = show != 0;
    if (d.window) ShowWindow(d.window, show ? SW_SHOW : SW_HIDE);
    if (changed) Tell(show ? UI_ADM::Event::Shown : UI_ADM::Event::Hidden, dialog);
}
ASBool DialogIsVisible(ADMDialogRef dialog) { return D(dialog).visible ? 1 : 0; }
// Checks the handle and keeps no mark, because DialogUpdate draws the dialog in any case, unlike
// ItemUpdate.
void DialogInvalidate(ADMDialogRef dialog) { D(dialog); }
void DialogUpdate(ADMDialogRef dialog) { Draw(dialog, 0); }
// The id is not checked against the items. It decides what RunModal presses by default and which
// item ends a modal dialog.
void DialogSetDefaultItemID(ADMDialogRef dialog, ASInt32 itemID) { D(dialog).defaultItem = itemID; }
ASInt32 DialogGetDefaultItemID(ADMDialogRef dialog) { return D(dialog).defaultItem; }
void DialogSetCancelItemID(ADMDialogRef dialog, ASInt32 itemID) { D(dialog).cancelItem = itemID; }
ASInt32 DialogGetCancelItemID(ADMDialogRef dialog) { return D(dialog).cancelItem; }
ASInt32 DialogGetID(ADMDialogRef dialog) { return D(dialog).id; }
// The text belongs to the dialog, so the pointer is good until the dialog is destroyed.
const char* DialogGetName(ADMDialogRef dialog) { return D(dialog).name.c_str(); }

// ---- item suite --------------------------------------------------------------------

void* ItemGetUserData(ADMItemRef item) { return I(item).userData; }
void ItemSetUserData(ADMItemRef item, void* userData) { I(item).userData = userData; }
void ItemSetNotifyProc(ADMItemRef item, ADMItemNotifyProc proc) { I(item).notify = proc; }
// Setting a procedure also changes how a "press" step works: the procedure, and no longer the
// built-in switching of check boxes and radio buttons, decides the outcome.
void ItemSetTrackProc(ADMItemRef item, ADMItemTrackProc proc) { I(item).track = proc; }
void ItemSetDrawProc(ADMItemRef item, ADMItemDrawProc proc) { I(item).draw = proc; }
void ItemSetDestroyProc(ADMItemRef item, ADMItemDestroyProc proc) { I(item).destroy = proc; }
ASBool ItemDefaultTrack(ADMItemRef item, ADMTrackerRef tracker) { return 1; }
void ItemDefaultDraw(ADMItemRef item, ADMDrawerRef drawer) { Record(drawer, "default"); }
void ItemGetBoundsRect(ADMItemRef item, ADMRect* bounds) {
    if (bounds) *bounds = I(item).bounds;
}
// Stores the bounds without a notification, unlike the bounds of a dialog.
void ItemSetBoundsRect(ADMItemRef item, const ADMRect* bounds) {
    if (bounds) I(item).bounds = *bounds;
}
void ItemGetLocalRect(ADMItemRef item, ADMRect* local) {
    const Item& i = I(item);
    if (local) *local = ADMRect{0, 0, i.bounds.right - i.bounds.left, i.bounds.bottom - i.bounds.top};
}
void ItemGetBestSize(ADMItemRef item, ADMPoint* size) {
    const Item& i = I(item);
    // An estimate without measuring a font: 6 pixels per byte of text plus 4, 16 high, so "Cancel"
    // gives 40 by 16.
    if (size) *size = ADMPoint{static_cast<ASInt32>(i.text.size()) * 6 + 4, 16};
}
void ItemEnable(ADMItemRef item, ASBool enable) { I(item).enabled = enable != 0; }
ASBool ItemIsEnabled(ADMItemRef item) { return I(item).enabled ? 1 : 0; }
void ItemShow(ADMItemRef item, ASBool show) { I(item).visible = show != 0; }
ASBool ItemIsVisible(ADMItemRef item) { return I(item).visible ? 1 : 0; }
void ItemInvalidate(ADMItemRef item) { I(item).invalid = true; }
void ItemUpdate(ADMItemRef item) {
    // An item that was not invalidated since its last drawing is not drawn again, and its record
    // does not grow.
    if (I(item).invalid) Draw(I(item).dialog, item);
}
void ItemSetText(ADMItemRef item, const char* text) { I(item).text = text ? text : ""; }
void ItemGetText(ADMItemRef item, char* buffer, ASInt32 size) { CopyText(I(item).text, buffer, size); }
// The terminator is not counted; a buffer for ItemGetText needs one byte more.
ASInt32 ItemGetTextLength(ADMItemRef item) { return static_cast<ASInt32>(I(item).text.size()); }
void ItemSetBooleanValue(ADMItemRef item, ASBool value) { I(item).boolean = value ? 1 : 0; }
ASBool ItemGetBooleanValue(ADMItemRef item) { return I(item).boolean; }
void ItemSetFloatValue(ADMItemRef item, float value) {
    Item& i = I(item);
    i.value = std::min(std::max(value, i.minimum), i.maximum);
    char text[64];
    // Places are held to 0-10, so the longest float, with 39 digits, a sign, a point and 10
    // places, takes 51 characters and fits.
    std::snprintf(text, sizeof text, "%.*f", std::max(0, std::min(i.precision, 10)), static_cast<double>(i.value));
    i.text = text;
    // Values set while the dialog is hidden, such as those from a modal dialog's init procedure,
    // are not reported.
    if (const Dialog* d = S().dialogs.Find(i.dialog); d && d->visible) Tell(UI_ADM::Event::ValueSet, i.dialog, item);
}
// Takes the number at the start of the text, since typed text may be newer than the stored value:
// "12.5 pt" gives 12.5. Text that does not start with a number gives the stored value.
float ItemGetFloatValue(ADMItemRef item) {
    Item& i = I(item);
    char* end = nullptr;
    double v = std::strtod(i.text.c_str(), &end);
    return end != i.text.c_str() ? static_cast<float>(v) : i.value;
}
void ItemSetIntValue(ADMItemRef item, ASInt32 value) { ItemSetFloatValue(item, static_cast<float>(value)); }
// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
ASInt32 ItemGetIntValue(ADMItemRef item) { return static_cast<ASInt32>(std::lround(ItemGetFloatValue(item))); }
void ItemSetUnits(ADMItemRef item, ADMUnits units) { I(item).units = units; }
ADMUnits ItemGetUnits(ADMItemRef item) { return I(item).units; }
void ItemSetMinFloatValue(ADMItemRef item, float value) { I(item).minimum = value; }
void ItemSetMaxFloatValue(ADMItemRef item, float value) { I(item).maximum = value; }
void ItemSetPrecision(ADMItemRef item, ASInt32 places) { I(item).precision = places; }
ADMListRef ItemGetList(ADMItemRef item) { return I(item).list; }
ASInt32 ItemGetID(ADMItemRef item) { return I(item).id; }
ADMDialogRef ItemGetDialog(ADMItemRef item) { return I(item).dialog; }
const char* ItemGetItemType(ADMItemRef item) { return I(item).type.c_str(); }
// Changes the name of the type and nothing else: a list is made in NewItem alone, so an item
// turned into a list type here has none.
void ItemSetItemType(ADMItemRef item, const char* type) { I(item).type = type ? type : ""; }
void ItemSetMask(ADMItemRef item, ASUns32 mask) {
    Item& i = I(item);
    i.mask = mask;
    // Kept apart from the mask's value, so that a mask of 0 means no action at all instead of "not
    // set".
    i.maskSet = true;
}
void ItemSetTipString(ADMItemRef item, const char* tip) { I(item).tip = tip ? tip : ""; }
void ItemEnableTip(ADMItemRef item, ASBool enable) { I(item).tipEnabled = enable != 0; }
void ItemSetPictureID(ADMItemRef item, ASInt32 picture) { I(item).picture = picture; }
// Makes the item's window the first time it is asked for, and again if that window has since been
// destroyed. It is a child of the dialog's window and takes its place, text and visibility from
// the item at that moment.
HWND ItemGetWindowRef(ADMItemRef item) {
    Item& i = I(item);
    if (!i.window || !IsWindow(i.window)) {
        const Dialog& d = D(i.dialog);
        i.window = CreateWindowExA(0, "ADM Item", i.text.c_str(), WS_CHILD | (i.visible ? WS_VISIBLE : 0), i.bounds.left,
                                   i.bounds.top, i.bounds.right - i.bounds.left, i.bounds.bottom - i.bounds.top,
                                   d.window, static_cast<std::uintptr_t>(static_cast<ASUns32>(i.id) & 0xFFFF), 0, nullptr);
    }
    return i.window;
}
void ItemActivate(ADMItemRef item, ASBool activate) {
    Item& i = I(item);
    // Taking the focus removes it from the dialog's other items, so that at most one has it;
    // giving it up passes it to no other item.
    if (activate)
        for (ADMItemRef other : D(i.dialog).items)
            if (Item* o = S().items.Find(other)) o->active = false;
    i.active = activate != 0;
}
ASBool ItemIsActive(ADMItemRef item) { return I(item).active ? 1 : 0; }

// ---- lists and entries -------------------------------------------------------------

ASInt32 ListNumberOfEntries(ADMListRef list) { return static_cast<ASInt32>(L(list).entries.size()); }
// Gives 0 for an index outside the list, so a caller can count up until it gets 0.
ADMEntryRef ListIndexEntry(ADMListRef list, ASInt32 index) {
    const List& l = L(list);
    return index >= 0 && static_cast<size_t>(index) < l.entries.size() ? l.entries[static_cast<size_t>(index)] : 0;
}
ADMEntryRef ListInsertEntry(ADMListRef list, ASInt32 index) {
    List& l = L(list);
    auto e = std::make_unique<Entry>();
    e->list = list;
    ADMEntryRef ref = S().entries.Add(std::move(e));
    // A negative index or one past the end appends: in a list of three, 1 inserts before the
    // second entry, while -1 and 9 both add at the end.
    size_t at = index < 0 ? l.entries.size() : std::min(static_cast<size_t>(index), l.entries.size());
    L(list).entries.insert(L(list).entries.begin() + static_cast<std::ptrdiff_t>(at), ref);
    return ref;
}
void ListRemoveEntry(ADMListRef list, ASInt32 index) {
    List& l = L(list);
    if (index < 0 || static_cast<size_t>(index) >= l.entries.size()) return;
    // The entry leaves its table before the index closes up, so a handle the plug-in still keeps
    // is unknown afterwards and raises when used.
    S().entries.Remove(l.entries[static_cast<size_t>(index)]);
    l.entries.erase(l.entries.begin() + index);
}
ADMEntryRef ListGetActiveEntry(ADMListRef list) {
    for (ADMEntryRef e : L(list).entries)
        if (E(e).active) return e;
    return 0;
}
ADMItemRef ListGetItem(ADMListRef list) { return L(list).item; }

// The index is searched for and not stored, so it stays right when entries before it are inserted
// or removed.
ASInt32 EntryGetIndex(ADMEntryRef entry) {
    const List& l = L(E(entry).list);
    auto it = std::find(l.entries.begin(), l.entries.end(), entry);
    return it == l.entries.end() ? -1 : static_cast<ASInt32>(it - l.entries.begin());
}
// Selecting an entry takes selection and activity away from the others. Deselecting it clears the
// selection but leaves it active, so ListGetActiveEntry can still return it.
void EntrySelect(ADMEntryRef entry, ASBool select) {
    Entry& e = E(entry);
    // A drop-down list has one selected (and active) entry.
    if (select) {
        for (ADMEntryRef other : L(e.list).entries) {
            E(other).selected = false;
            E(other).active = false;
        }
    }
    e.selected = select != 0;
    if (select) e.active = true;
}
ASBool EntryIsSelected(ADMEntryRef entry) { return E(entry).selected ? 1 : 0; }
// Moves the active mark without changing which entries are selected.
void EntryActivate(ADMEntryRef entry, ASBool activate) {
    Entry& e = E(entry);
    if (activate)
        for (ADMEntryRef other : L(e.list).entries) E(other).active = false;
    e.active = activate != 0;
}
ASBool EntryIsActive(ADMEntryRef entry) { return E(entry).active ? 1 : 0; }
// The "select" step refuses a disabled entry; a plug-in can still select one itself.
void EntryEnable(ADMEntryRef entry, ASBool enable) { E(entry).enabled = enable != 0; }
ASBool EntryIsEnabled(ADMEntryRef entry) { return E(entry).enabled ? 1 : 0; }
void EntrySetText(ADMEntryRef entry, const char* text) { E(entry).text = text ? text : ""; }
void EntryGetText(ADMEntryRef entry, char* buffer, ASInt32 size) { CopyText(E(entry).text, buffer, size); }
void EntrySetUserData(ADMEntryRef entry, void* data) { E(entry).userData = data; }
void* EntryGetUserData(ADMEntryRef entry) { return E(entry).userData; }
ADMListRef EntryGetList(ADMEntryRef entry) { return E(entry).list; }

// ---- icons, images, drawers, notifiers, trackers ---------------------------------------

ADMIconRef IconGetFromResource(SPPluginRef plugin, ASInt32 id, ASInt32 index) {
    HICON icon = LoadIconA(AccessOf(plugin), MAKEINTRESOURCEA(static_cast<unsigned>(id)));
    if (!icon) return 0;
    auto i = std::make_unique<Icon>();
    i->icon = icon;
    WIN32_GetIconSize(icon, i->width, i->height);
    return S().icons.Add(std::move(i));
}
void IconDestroy(ADMIconRef icon) {
    // The Win32 icon is released before the record that holds its handle goes; afterwards it could
    // no longer be reached.
    if (Icon* i = S().icons.Find(icon)) DestroyIcon(i->icon);
    S().icons.Remove(icon);
}
ASInt32 IconGetWidth(ADMIconRef icon) { return Get(S().icons, icon, "icon").width; }
ASInt32 IconGetHeight(ADMIconRef icon) { return Get(S().icons, icon, "icon").height; }

ADMImageRef ImageCreate(ASInt32 width, ASInt32 height, ASInt32 options) {
    auto i = std::make_unique<Image>();
    i->width = width;
    i->height = height;
    return S().images.Add(std::move(i));
}
void ImageDestroy(ADMImageRef image) { S().images.Remove(image); }
ASInt32 ImageGetWidth(ADMImageRef image) { return Get(S().images, image, "image").width; }
ASInt32 ImageGetHeight(ADMImageRef image) { return Get(S().images, image, "image").height; }

ADMErr DialogGroupGetDialogName(ADMDialogRef dialog, const char** name) {
    // The pointer belongs to the dialog and is good until the dialog is destroyed.
    if (name) *name = D(dialog).name.c_str();
    return kADMNoErr;
}
// A hierarchy list is an ordinary list here, so its count is the number of entries directly in it.
ASInt32 HierarchyNumberOfEntries(ADMListRef list) { return ListNumberOfEntries(list); }
ASInt32 ListEntryGetIndex(ADMEntryRef entry) { return EntryGetIndex(entry); }

// The drawer calls paint nothing: each becomes a line of text in the record that GetDrawing and
// GetDialogDrawing return. A null rectangle is written as 0,0,0,0.
void DrawerClearRect(ADMDrawerRef drawer, const ADMRect* rect) { Record(drawer, "ClearRect " + RectText(rect ? *rect : ADMRect{})); }
void DrawerDrawIcon(ADMDrawerRef drawer, ADMIconRef icon, const ADMPoint* point, ASInt32 style) {
    char text[96];
    std::snprintf(text, sizeof text, "DrawIcon %u at %d,%d style %d", static_cast<unsigned>(icon), point ? point->h : 0,
                  point ? point->v : 0, style);
    Record(drawer, text);
}
void DrawerSetRGBColor(ADMDrawerRef drawer, const ADMRGBColor* color) {
    char text[64];
    // The channels are written as 16-bit numbers, so full red reads "SetRGBColor 65535,0,0".
    std::snprintf(text, sizeof text, "SetRGBColor %u,%u,%u", color ? color->red : 0u, color ? color->green : 0u,
                  color ? color->blue : 0u);
    Record(drawer, text);
}
void DrawerDrawLine(ADMDrawerRef drawer, const ADMPoint* start, const ADMPoint* end) {
    char text[96];
    std::snprintf(text, sizeof text, "DrawLine %d,%d-%d,%d", start ? start->h : 0, start ? start->v : 0,
                  end ? end->h : 0, end ? end->v : 0);
    Record(drawer, text);
}
void DrawerDrawRect(ADMDrawerRef drawer, const ADMRect* rect) { Record(drawer, "DrawRect " + RectText(rect ? *rect : ADMRect{})); }
void DrawerFillRect(ADMDrawerRef drawer, const ADMRect* rect) { Record(drawer, "FillRect " + RectText(rect ? *rect : ADMRect{})); }
void DrawerGetBoundsRect(ADMDrawerRef drawer, ADMRect* bounds) {
    if (bounds) *bounds = Get(S().drawers, drawer, "drawer").bounds;
}

ASBool NotifierIsType(ADMNotifierRef notifier, const char* type) {
    // Compares the characters and not the pointers, so a plug-in's own copy of the type's name
    // matches. A null type matches nothing.
    return type && Get(S().notifiers, notifier, "notifier").type == type ? 1 : 0;
}
ADMItemRef NotifierGetItem(ADMNotifierRef notifier) { return Get(S().notifiers, notifier, "notifier").item; }
ADMDialogRef NotifierGetDialog(ADMNotifierRef notifier) { return Get(S().notifiers, notifier, "notifier").dialog; }
void NotifierGetType(ADMNotifierRef notifier, char* buffer, ASInt32 size) {
    CopyText(Get(S().notifiers, notifier, "notifier").type, buffer, size);
}

// The tracker calls work while the tracking procedure runs; after that the handle is unknown and
// they raise.
ADMAction TrackerGetAction(ADMTrackerRef tracker) { return Get(S().trackers, tracker, "tracker").action; }
void TrackerGetPoint(ADMTrackerRef tracker, ADMPoint* point) {
    if (point) *point = Get(S().trackers, tracker, "tracker").point;
}
ASUns32 TrackerGetModifiers(ADMTrackerRef tracker) { return Get(S().trackers, tracker, "tracker").modifiers; }
void TrackerAbort(ADMTrackerRef tracker) { Get(S().trackers, tracker, "tracker").aborted = true; }

// The main window stands in until a plug-in sets a window, and again once it sets 0.
HWND WinHostGetPlatformAppWindow() { return S().appWindow ? S().appWindow : UI_App::GetMainWindow(); }
void WinHostSetPlatformAppWindow(HWND window) { S().appWindow = window; }
HWND WinHostGetModalParent() { return S().modalParent; }
void WinHostSetModalParent(HWND window) { S().modalParent = window; }

// ---- the suites and the SweetPea table ---------------------------------------------------

const ADMBasicSuite7 kBasic = {&GetIndexString,   &SetAppUnits,      &GetAppUnits, &GetScreenDimensions,
                               &Beep,             &ChooseFileToOpen, &ChooseFileToSave, &ChooseColor};
// Filled by position, so the order must follow the members of the suite's structure. Neighbours
// with the same signature, such as the two minimum sizes, could be swapped without an error from
// the compiler.
const ADMDialogSuite7 kDialog = {
    &Modal, &Create, &Destroy, &DialogEndModal, &DialogGetItem, &DialogCreateItem, &DialogDestroyItem,
    &DialogGetUserData, &DialogSetUserData, &DialogSetNotifyProc, &DialogSetTrackProc, &DialogSetDrawProc,
    &DialogSetDestroyProc, &DialogDefaultNotify, &DialogDefaultTrack, &DialogDefaultDraw, &DialogGetBoundsRect,
    &DialogSetBoundsRect, &DialogMove, &DialogGetLocalRect, &DialogGetMinWidth, &DialogGetMinHeight,
    &DialogSetMinWidth, &DialogSetMinHeight, &DialogGetWindowRef, &DialogShow, &DialogIsVisible, &DialogInvalidate,
    &DialogUpdate, &DialogSetDefaultItemID, &DialogGetDefaultItemID, &DialogSetCancelItemID, &DialogGetCancelItemID,
    &DialogGetID, &DialogGetName};
const ADMItemSuite6 kItem = {
    &ItemGetUserData, &ItemSetUserData, &ItemSetNotifyProc, &ItemSetTrackProc, &ItemSetDrawProc, &ItemSetDestroyProc,
    &ItemDefaultNotify, &ItemDefaultTrack, &ItemDefaultDraw, &ItemGetBoundsRect, &ItemSetBoundsRect,
    &ItemGetLocalRect, &ItemGetBestSize, &ItemEnable, &ItemIsEnabled, &ItemShow, &ItemIsVisible, &ItemInvalidate,
    &ItemUpdate, &ItemSetText, &ItemGetText, &ItemGetTextLength, &ItemSetBooleanValue, &ItemGetBooleanValue,
    &ItemSetIntValue, &ItemGetIntValue, &ItemSetFloatValue, &ItemGetFloatValue, &ItemSetUnits, &ItemGetUnits,
    &ItemSetMinFloatValue, &ItemSetMaxFloatValue, &ItemSetPrecision, &ItemGetList, &ItemGetID, &ItemGetDialog,
    &ItemGetItemType, &ItemSetItemType, &ItemSetMask, &ItemSetTipString, &ItemEnableTip, &ItemSetPictureID,
    &ItemGetWindowRef, &ItemActivate, &ItemIsActive};
const ADMListSuite3 kList = {&ListNumberOfEntries, &ListIndexEntry, &ListInsertEntry,
                             &ListRemoveEntry, &ListGetActiveEntry, &ListGetItem};
const ADMEntrySuite5 kEntry = {&EntryGetIndex, &EntrySelect, &EntryIsSelected, &EntryActivate,
                               &EntryIsActive, &EntryEnable, &EntryIsEnabled, &EntrySetText,
                               &EntryGetText, &EntrySetUserData, &EntryGetUserData, &EntryGetList};
const ADMImageSuite2 kImage = {&ImageCreate, &ImageDestroy, &ImageGetWidth, &ImageGetHeight};
const ADMIconSuite2 kIcon = {&IconGetFromResource, &IconDestroy, &IconGetWidth, &IconGetHeight};
const ADMDialogGroupSuite3 kDialogGroup = {&DialogGroupGetDialogName};
const ADMDrawerSuite4 kDrawer = {&DrawerClearRect, &DrawerDrawIcon, &DrawerSetRGBColor, &DrawerDrawLine,
                                 &DrawerDrawRect,  &DrawerFillRect, &DrawerGetBoundsRect};
const ADMNotifierSuite2 kNotifier = {&NotifierIsType, &NotifierGetItem, &NotifierGetDialog, &NotifierGetType};
const ADMTrackerSuite1 kTracker = {&TrackerGetAction, &TrackerGetPoint, &TrackerGetModifiers, &TrackerAbort};
const ADMHierarchyListSuite3 kHierarchyList = {&HierarchyNumberOfEntries};
const ADMListEntrySuite4 kListEntry = {&ListEntryGetIndex};
const ADMWinHostSuite4 kWinHost = {&WinHostGetPlatformAppWindow, &WinHostSetPlatformAppWindow,
                                   &WinHostGetModalParent, &WinHostSetModalParent};

struct SuiteEntry {
    const char* name;
    ASInt32 version;
    const void* suite;
};

// Name and version must both match an entry; there is no fallback to a nearby version.
const SuiteEntry kSuites[] = {
    {"ADM Basic Suite", 7, &kBasic},           {"ADM Dialog Suite", 7, &kDialog},
    {"ADM Item Suite", 6, &kItem},             {"ADM List Suite", 3, &kList},
    {"ADM Entry Suite", 5, &kEntry},           {"ADM Image Suite", 2, &kImage},
    {"ADM Icon Suite", 2, &kIcon},             {"ADM Dialog Group Suite", 3, &kDialogGroup},
    {"ADM Drawer Suite", 4, &kDrawer},         {"ADM Notifier Suite", 2, &kNotifier},
    {"ADM Tracker Suite", 1, &kTracker},       {"ADM Hierarchy List Suite", 3, &kHierarchyList},
    {"ADM List Entry Suite", 4, &kListEntry},  {"ADM Win Host Suite", 4, &kWinHost},
};

ADMErr AcquireSuite(const char* name, ASInt32 version, const void** suite) {
    // Cleared first, so a caller that ignores the error holds null and not an old pointer.
    if (suite) *suite = nullptr;
    if (!name) return kADMBadParameterErr;
    for (const auto& s : kSuites) {
        if (std::strcmp(s.name, name) != 0 || s.version != version) continue;
        // Ends the search with the same error as an unknown name, so the plug-in sees a host
        // without this suite.
        if (!S().winHost && std::strcmp(name, "ADM Win Host Suite") == 0) break;
        if (suite) *suite = s.suite;
        // Counted by name, so that CountAcquired can show a suite that was acquired and not given
        // back.
        ++S().acquired[name];
        return kADMNoErr;
    }
    return kADMBadParameterErr;
}

ADMErr ReleaseSuite(const char* name, ASInt32 version) {
    if (!name) return kADMBadParameterErr;
    auto it = S().acquired.find(name);
    // A release without a matching acquire is an error, and the count does not go below 0. The
    // version is not looked at.
    if (it == S().acquired.end() || it->second <= 0) return kADMBadParameterErr;
    --it->second;
    return kADMNoErr;
}

const UI_SPBasicSuite kSPBasic = {&AcquireSuite, &ReleaseSuite};

const UI_SPBasicSuite* SPGetBasicSuite() { return &kSPBasic; }
// The plug-in reference is the extension's value itself, which is what lets AccessOf find the
// registered module from it.
SPPluginRef SPGetPluginRef(ASExtension extension) { return static_cast<SPPluginRef>(extension); }
ADMErr SPGetResourceAccess(SPPluginRef plugin, SPAccessRef* access) {
    if (!access) return kADMBadParameterErr;
    *access = AccessOf(plugin);
    return kADMNoErr;
}
ADMErr SPSetResourceAccess(SPPluginRef plugin, SPAccessRef access) {
    // An access of 0 brings the registered module back, because AccessOf skips an entry that is 0.
    S().access[plugin] = access;
    return kADMNoErr;
}
ASBool SPIsADMAvailable() { return S().available ? 1 : 0; }

// Handles one event for a dialog's window: carries out its queued steps, then a cancel the user
// asked for. Gives 0 when the window belongs to no dialog, so the caller can treat the event
// otherwise.
ASBool SPProcessADMEvent(HWND window) {
    ADMDialogRef dialog = 0;
    S().dialogs.ForEach([&](ASUns32 ref, const Dialog& d) {
        if (d.window == window) dialog = ref;
    });
    if (!dialog) return 0;
    std::string step;
    // Runs the whole queue in one call, and stops early if a step destroys the dialog.
    while (S().dialogs.Find(dialog) && NextStep(dialog, step))
        if (!ApplyStep(dialog, step) && S().dialogs.Find(dialog)) NotUnderstood(dialog, step);
    // A cancel the user asked for presses the dialog's cancel item, once.
    if (Dialog* d = S().dialogs.Find(dialog); d && UI_App::IsCancelRequested() && !d->cancelPressed) {
        // Set before the notification, because a procedure may process events itself and come back
        // here.
        d->cancelPressed = true;
        if (ADMItemRef cancel = DialogGetItem(dialog, d->cancelItem)) {
            iUI_Record("dialog", std::to_string(d->id) + " press " + std::to_string(d->cancelItem), "cancel requested");
            // Goes straight to the notification, past hooks and tracking. A dialog that is not
            // modal does nothing with it by default, so the plug-in's own procedure has to act on
            // it.
            Notify(dialog, cancel, kADMUserChangedNotifier);
        }
    }
    return 1;
}

}  // namespace

// Built on the first call and shared afterwards. The entries are static because the table keeps a
// pointer to them; a selector that is not filled in stays zero.
const HOST_Table& UI_ADM::GetSweetPeaTable() {
    static HOST_Entry entries[HOST_SWEETPEA_COUNT] = {};
    static HOST_Table table = [] {
        entries[HOST_SEL_AVSweetPeaGetBasicSuite] = HOST_ToEntry(&SPGetBasicSuite);
        entries[HOST_SEL_AVSweetPeaGetPluginRef] = HOST_ToEntry(&SPGetPluginRef);
        entries[HOST_SEL_AVSweetPeaGetResourceAccess] = HOST_ToEntry(&SPGetResourceAccess);
        entries[HOST_SEL_AVSweetPeaSetResourceAccess] = HOST_ToEntry(&SPSetResourceAccess);
        entries[HOST_SEL_AVSweetPeaIsADMAvailable] = HOST_ToEntry(&SPIsADMAvailable);
        entries[HOST_SEL_AVSweetPeaProcessADMEvent] = HOST_ToEntry(&SPProcessADMEvent);
        return HOST_Table{"AcroViewSweetPea", HOST_SWEETPEA_VERSION, HOST_SWEETPEA_COUNT, entries};
    }();
    return table;
}

void UI_ADM::SetAvailable(bool available) { S().available = available; }
// Counts for later acquires; a plug-in that already holds the suite keeps its pointer.
void UI_ADM::SetWinHostAvailable(bool available) { S().winHost = available; }
void UI_ADM::SetPluginModule(ASExtension extension, HMODULE module) { S().modules[extension] = module; }

// If several open dialogs have this id, the last one visited is returned; 0 means there is none.
ADMDialogRef UI_ADM::FindDialog(int id) {
    ADMDialogRef found = 0;
    S().dialogs.ForEach([&](ASUns32 ref, const Dialog& d) {
        if (d.id == id) found = ref;
    });
    return found;
}

ADMItemRef UI_ADM::FindItem(ADMDialogRef dialog, int id) {
    // Tested first, because DialogGetItem raises on an unknown dialog where 0 is wanted here.
    return S().dialogs.Find(dialog) ? DialogGetItem(dialog, id) : 0;
}

// Gives false for an unknown item, but true for one without a tracking procedure or whose mask
// leaves the action out, as TrackEvent does.
bool UI_ADM::TrackItem(ADMItemRef item, ADMAction action) {
    const Item* i = S().items.Find(item);
    if (!i) return false;
    const ADMPoint centre{(i->bounds.right - i->bounds.left) / 2, (i->bounds.bottom - i->bounds.top) / 2};
    return TrackEvent(item, action, centre);
}

// Returns a copy, so it stays readable after the item has drawn again or gone; an unknown item
// gives an empty record.
std::vector<std::string> UI_ADM::GetDrawing(ADMItemRef item) {
    const Item* i = S().items.Find(item);
    return i ? i->drawing : std::vector<std::string>();
}

std::vector<std::string> UI_ADM::GetDialogDrawing(ADMDialogRef dialog) {
    const Dialog* d = S().dialogs.Find(dialog);
    return d ? d->drawing : std::vector<std::string>();
}

int UI_ADM::CountAcquired(const std::string& suite) {
    auto it = S().acquired.find(suite);
    return it == S().acquired.end() ? 0 : it->second;
}

size_t UI_ADM::CountDialogs() { return S().dialogs.Count(); }
HWND UI_ADM::GetModalParent() { return S().modalParent; }

std::string UI_ADM::GetItemText(ADMItemRef item) {
    const Item* i = S().items.Find(item);
    return i ? i->text : std::string();
}

bool UI_ADM::IsItemUsable(ADMItemRef item) {
    const Item* i = S().items.Find(item);
    return i && i->enabled && i->visible;
}

ASInt32 UI_ADM::GetItemPictureID(ADMItemRef item) {
    const Item* i = S().items.Find(item);
    return i ? i->picture : 0;
}

std::string UI_ADM::GetDialogName(ADMDialogRef dialog) {
    const Dialog* d = S().dialogs.Find(dialog);
    return d ? d->name : std::string();
}

// An empty watcher turns the reports off.
void UI_ADM::SetWatcher(Watcher watcher) { S().watcher = std::move(watcher); }

// Lists the visible progress bars of a dialog from left to right, each with its percentage and the
// text that labels it. An unknown dialog gives an empty list.
std::vector<UI_ADM::ProgressBar> UI_ADM::GetProgressBars(ADMDialogRef dialog) {
    std::vector<std::pair<ASInt32, ProgressBar>> bars;
    const Dialog* d = S().dialogs.Find(dialog);
    if (!d) return {};
    for (ADMItemRef ref : d->items) {
        const Item* bar = S().items.Find(ref);
        if (!bar || !bar->visible || bar->type != kADMProgressBarType) continue;
        ProgressBar shown;
        shown.item = ref;
        const float span = bar->maximum - bar->minimum;
        // A range of no or infinite width keeps the default percentage and avoids the division. 30
        // in 0 to 40 gives 75, and a bar with untouched limits and value gives 50, since 0 lies
        // midway between them.
        if (span > 0 && std::isfinite(span))
            shown.percent = static_cast<int>(std::lround(std::clamp((bar->value - bar->minimum) / span, 0.0f, 1.0f) * 100.0f));
        // The label: the nearest visible static text above the bar whose middle lies over it.
        ASInt32 nearest = 0;
        for (ADMItemRef other : d->items) {
            const Item* text = S().items.Find(other);
            if (!text || !text->visible || text->type != kADMTextStaticType || text->text.empty()) continue;
            const ASInt32 middle = (text->bounds.left + text->bounds.right) / 2;
            // For a bar from 10 to 110 with its top at 40, a text from 20 to 80 that ends at 30
            // counts: its middle, 50, is over the bar and it ends above it.
            if (middle < bar->bounds.left || middle > bar->bounds.right || text->bounds.bottom > bar->bounds.top) continue;
            // The lowest text above the bar is the nearest. The test for an empty label takes the
            // first candidate even when its bottom is 0 or less.
            if (shown.label.empty() || text->bounds.bottom > nearest) {
                shown.label = text->text;
                nearest = text->bounds.bottom;
            }
        }
        bars.emplace_back(bar->bounds.left, shown);
    }
    // Stable, so bars with the same left edge keep the order of the items.
    std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ProgressBar> result;
    for (const auto& b : bars) result.push_back(b.second);
    return result;
}

void UI_ADM::Reset() {
    // The handles are collected first, because DestroyDialog removes dialogs from the table that
    // ForEach walks.
    std::vector<ADMDialogRef> dialogs;
    S().dialogs.ForEach([&](ASUns32 ref, const Dialog&) { dialogs.push_back(ref); });
    for (ADMDialogRef d : dialogs) {
        // A reset frees without calling the dialogs' procedures.
        if (Dialog* dlg = S().dialogs.Find(d)) {
            dlg->destroy = nullptr;
            for (ADMItemRef i : dlg->items)
                if (Item* item = S().items.Find(i)) item->destroy = nullptr;
        }
        DestroyDialog(d);
    }
    State& s = S();
    // Comes after the dialogs are destroyed, so a watcher still hears visible ones hide. It also
    // drops the watcher, the suite counts, the units and the registered modules, which must be set
    // again.
    s = State();
}
