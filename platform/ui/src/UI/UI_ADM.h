#pragma once
// The dialog manager (ADM) without a screen: the suites that plug-ins
// acquire through the "AcroViewSweetPea" table, over dialogs and items made
// from the dialog templates of the plug-in's resources.
//
// A modal dialog runs its initialisation, then the steps that the script
// (UI_Script kind "dialog") addresses to it by resource id or name, one after
// another, until it ends. A step is "press ITEM", "check ITEM", "uncheck
// ITEM", "set ITEM=TEXT", "value ITEM=NUMBER", "select ITEM=INDEX|TEXT",
// "size W,H", "close" or "end N"; ITEM is an item id or the item's text. A
// press of an item that has a tracking procedure goes through it as the
// mouse would: the button goes down and up at the item's centre, and the
// item is notified when tracking the release answers true. Text set into
// an item that has a tracking procedure goes through it as typing
// (kADMTextTypedAction): when the tracking answers false the text stays as
// it was; an item of the read-only multi-line type takes no text at all.
// The lines of a modal dialog's read-only multi-line items are written to
// the transcript when it is shown. "size" gives a dialog of a resizing style a new width and height in
// pixels (not below its minimum size); the dialog is notified of the bounds
// change, and its items' bounds after it are written to the transcript. Without a step
// left the dialog's default item is pressed, then its cancel item, then its
// close box, and at last it is ended with its cancel item. Steps addressed
// to a modeless dialog are carried out when its window's events are
// processed (AcroViewSweetPea entry 6), and so is a cancel the user asked
// for (Ctrl-C in the host program): it presses the dialog's cancel item.
// Every drawer records what is drawn with it, by item or dialog.
#include <functional>
#include <string>
#include <vector>

#include "HOST/HOST_Table.h"
#include "UI/UI_Types.h"

typedef ASUns32 ADMDialogRef;
typedef ASUns32 ADMItemRef;
typedef ASUns32 ADMListRef;
typedef ASUns32 ADMEntryRef;
typedef ASUns32 ADMIconRef;
typedef ASUns32 ADMImageRef;
typedef ASUns32 ADMDrawerRef;
typedef ASUns32 ADMNotifierRef;
typedef ASUns32 ADMTrackerRef;
typedef ASUns32 SPPluginRef;
typedef HMODULE SPAccessRef;
typedef ASInt32 ADMErr;
typedef ASInt32 ADMDialogStyle;
typedef ASInt32 ADMUnits;
typedef ASInt32 ADMAction;

constexpr ADMErr kADMNoErr = 0;
constexpr ADMErr kADMBadParameterErr = 0x50524D3F;   // 'PRM?'
constexpr ADMErr kADMResourceNotFoundErr = 0x21525352;  // '!RSR'

struct ADMRect {
    ASInt32 left;
    ASInt32 top;
    ASInt32 right;
    ASInt32 bottom;
};

struct ADMPoint {
    ASInt32 h;
    ASInt32 v;
};

struct ADMRGBColor {
    ASUns16 red;
    ASUns16 green;
    ASUns16 blue;
};

// Dialog styles.
enum : ADMDialogStyle {
    kADMModalDialogStyle = 0,
    kADMAlertDialogStyle = 1,
    kADMFloatingDialogStyle = 2,
    kADMTabbedFloatingDialogStyle = 3,
    kADMResizingFloatingDialogStyle = 4,
    kADMTabbedResizingFloatingDialogStyle = 5,
    kADMPopupDialogStyle = 6,
    kADMNoCloseFloatingDialogStyle = 7,
    kADMSystemAlertDialogStyle = 8,
    kADMPopupControlDialogStyle = 9,
    kADMResizingModalDialogStyle = 10,
    kADMPopupFloatingDialogStyle = 0x10000
};

// Units of numeric items.
enum : ADMUnits {
    kADMNoUnits = 0,
    kADMPointUnits = 1,
    kADMInchUnits = 2,
    kADMMillimeterUnits = 3,
    kADMCentimeterUnits = 4,
    kADMPicaUnits = 5,
    kADMPercentUnits = 6,
    kADMDegreeUnits = 7,
    kADMAppUnits1 = 101
};

// Item types.
#define kADMFrameType "ADM Frame Type"
#define kADMListBoxType "ADM List Box Type"
#define kADMPictureStaticType "ADM Picture Static Type"
#define kADMPopupListType "ADM Popup List Type"
#define kADMProgressBarType "ADM Progress Bar Type"
#define kADMTextCheckBoxType "ADM Text Check Box Type"
#define kADMTextEditType "ADM Text Edit Type"
#define kADMTextEditMultiLineType "ADM Text Edit Multi Line Type"
#define kADMTextEditMultiLineReadOnlyType "ADM Text Edit Multi Line Read-only Type"
#define kADMTextPushButtonType "ADM Text Push Button Type"
#define kADMTextRadioButtonType "ADM Text Radio Button Type"
#define kADMTextStaticType "ADM Text Static Type"
#define kADMUserType "ADM User Type"

// Notifier types.
#define kADMUserChangedNotifier "ADM User Changed Notifier"
#define kADMCloseHitNotifier "ADM Close Hit Notifier"
#define kADMBoundsChangedNotifier "ADM Bounds Changed Notifier"

// Tracker actions: what happened to the item being tracked.
enum : ADMAction {
    kADMButtonDownAction = 2,
    kADMButtonUpAction = -2,
    kADMEnterAction = 11,
    kADMLeaveAction = -11,
    // Text typed into the item (the script's "set" step on an item that has
    // a tracking procedure).
    kADMTextTypedAction = -15
};

// The bit of an action in an item's tracking mask (ADM item suite SetMask):
// action a >= 0 is bit a, action a < 0 is bit 16 - a. An item whose mask was
// never set is tracked for every action.
constexpr ASUns32 ADMActionMask(ADMAction action) {
    return action >= 0 ? (1u << action) : (1u << (16 - action));
}

// Procedures the dialog manager calls (plain procedures, not callback handles).
typedef ADMErr (*ADMDialogInitProc)(ADMDialogRef dialog);
typedef void (*ADMDialogNotifyProc)(ADMDialogRef dialog, ADMNotifierRef notifier);
typedef ASBool (*ADMDialogTrackProc)(ADMDialogRef dialog, ADMTrackerRef tracker);
typedef void (*ADMDialogDrawProc)(ADMDialogRef dialog, ADMDrawerRef drawer);
typedef void (*ADMDialogDestroyProc)(ADMDialogRef dialog);
typedef ADMErr (*ADMItemInitProc)(ADMItemRef item);
typedef void (*ADMItemNotifyProc)(ADMItemRef item, ADMNotifierRef notifier);
typedef ASBool (*ADMItemTrackProc)(ADMItemRef item, ADMTrackerRef tracker);
typedef void (*ADMItemDrawProc)(ADMItemRef item, ADMDrawerRef drawer);
typedef void (*ADMItemDestroyProc)(ADMItemRef item);

// The SweetPea basic suite: suites by name and version.
struct UI_SPBasicSuite {
    ADMErr (*AcquireSuite)(const char* name, ASInt32 version, const void** suite);
    ADMErr (*ReleaseSuite)(const char* name, ASInt32 version);
};

struct ADMBasicSuite7 {
    ADMErr (*GetIndexString)(SPPluginRef plugin, ASInt32 id, ASInt32 index, char* buffer, ASInt32 size);
    void (*SetAppUnits)(ADMUnits appUnits, ADMUnits actualUnits);
    ADMUnits (*GetAppUnits)(ADMUnits appUnits);
    ASBool (*GetScreenDimensions)(const ADMPoint* point, ADMRect* dimensions);
    void (*Beep)();
    // The host's file choosers, to open an existing file and to name a file
    // to save: the chooser's title, the description of its file filter
    // ("PDF Files (*.pdf)"), the folder it starts in (null: the current
    // folder) and the name it starts with, which is also the filter's
    // pattern ("*.pdf"). The chosen file's absolute path goes to path, at
    // most size bytes with the terminating 0. False when nothing was chosen
    // (path then holds an empty text).
    ASBool (*ChooseFileToOpen)(const char* title, const char* filter, const char* folder, const char* name,
                               char* path, ASInt32 size);
    ASBool (*ChooseFileToSave)(const char* title, const char* filter, const char* folder, const char* name,
                               char* path, ASInt32 size);
    // The host's colour picker, started with inColor; the chosen colour goes
    // to outColor. False when the picker was cancelled (outColor unchanged).
    // where is a screen point the picker may stand at (may be null).
    ASBool (*ChooseColor)(const ADMPoint* where, const ADMRGBColor* inColor, ADMRGBColor* outColor);
};

struct ADMDialogSuite7 {
    ASInt32 (*Modal)(SPPluginRef plugin, const char* name, ASInt32 dialogID, ADMDialogStyle style,
                     ADMDialogInitProc initProc, void* userData, ASInt32 options);
    ADMDialogRef (*Create)(SPPluginRef plugin, const char* name, ASInt32 dialogID, ADMDialogStyle style,
                           ADMDialogInitProc initProc, void* userData, ASInt32 options);
    void (*Destroy)(ADMDialogRef dialog);
    void (*EndModal)(ADMDialogRef dialog, ASInt32 modalResultID, ASBool cancelling);
    ADMItemRef (*GetItem)(ADMDialogRef dialog, ASInt32 itemID);
    ADMItemRef (*CreateItem)(ADMDialogRef dialog, ASInt32 itemID, const char* itemType, const ADMRect* bounds,
                             ADMItemInitProc initProc, void* userData, ASInt32 options);
    void (*DestroyItem)(ADMDialogRef dialog, ADMItemRef item);
    void* (*GetUserData)(ADMDialogRef dialog);
    void (*SetUserData)(ADMDialogRef dialog, void* userData);
    void (*SetNotifyProc)(ADMDialogRef dialog, ADMDialogNotifyProc proc);
    void (*SetTrackProc)(ADMDialogRef dialog, ADMDialogTrackProc proc);
    void (*SetDrawProc)(ADMDialogRef dialog, ADMDialogDrawProc proc);
    void (*SetDestroyProc)(ADMDialogRef dialog, ADMDialogDestroyProc proc);
    void (*DefaultNotify)(ADMDialogRef dialog, ADMNotifierRef notifier);
    ASBool (*DefaultTrack)(ADMDialogRef dialog, ADMTrackerRef tracker);
    void (*DefaultDraw)(ADMDialogRef dialog, ADMDrawerRef drawer);
    void (*GetBoundsRect)(ADMDialogRef dialog, ADMRect* bounds);
    void (*SetBoundsRect)(ADMDialogRef dialog, const ADMRect* bounds);
    void (*Move)(ADMDialogRef dialog, ASInt32 h, ASInt32 v);
    void (*GetLocalRect)(ADMDialogRef dialog, ADMRect* local);
    ASInt32 (*GetMinWidth)(ADMDialogRef dialog);
    ASInt32 (*GetMinHeight)(ADMDialogRef dialog);
    void (*SetMinWidth)(ADMDialogRef dialog, ASInt32 width);
    void (*SetMinHeight)(ADMDialogRef dialog, ASInt32 height);
    HWND (*GetWindowRef)(ADMDialogRef dialog);
    void (*Show)(ADMDialogRef dialog, ASBool show);
    ASBool (*IsVisible)(ADMDialogRef dialog);
    void (*Invalidate)(ADMDialogRef dialog);
    void (*Update)(ADMDialogRef dialog);
    void (*SetDefaultItemID)(ADMDialogRef dialog, ASInt32 itemID);
    ASInt32 (*GetDefaultItemID)(ADMDialogRef dialog);
    void (*SetCancelItemID)(ADMDialogRef dialog, ASInt32 itemID);
    ASInt32 (*GetCancelItemID)(ADMDialogRef dialog);
    ASInt32 (*GetID)(ADMDialogRef dialog);
    const char* (*GetDialogName)(ADMDialogRef dialog);
};

struct ADMItemSuite6 {
    void* (*GetUserData)(ADMItemRef item);
    void (*SetUserData)(ADMItemRef item, void* userData);
    void (*SetNotifyProc)(ADMItemRef item, ADMItemNotifyProc proc);
    void (*SetTrackProc)(ADMItemRef item, ADMItemTrackProc proc);
    void (*SetDrawProc)(ADMItemRef item, ADMItemDrawProc proc);
    void (*SetDestroyProc)(ADMItemRef item, ADMItemDestroyProc proc);
    void (*DefaultNotify)(ADMItemRef item, ADMNotifierRef notifier);
    ASBool (*DefaultTrack)(ADMItemRef item, ADMTrackerRef tracker);
    void (*DefaultDraw)(ADMItemRef item, ADMDrawerRef drawer);
    void (*GetBoundsRect)(ADMItemRef item, ADMRect* bounds);
    void (*SetBoundsRect)(ADMItemRef item, const ADMRect* bounds);
    void (*GetLocalRect)(ADMItemRef item, ADMRect* local);
    void (*GetBestSize)(ADMItemRef item, ADMPoint* size);
    void (*Enable)(ADMItemRef item, ASBool enable);
    ASBool (*IsEnabled)(ADMItemRef item);
    void (*Show)(ADMItemRef item, ASBool show);
    ASBool (*IsVisible)(ADMItemRef item);
    void (*Invalidate)(ADMItemRef item);
    void (*Update)(ADMItemRef item);
    void (*SetText)(ADMItemRef item, const char* text);
    void (*GetText)(ADMItemRef item, char* buffer, ASInt32 size);
    ASInt32 (*GetTextLength)(ADMItemRef item);
    void (*SetBooleanValue)(ADMItemRef item, ASBool value);
    ASBool (*GetBooleanValue)(ADMItemRef item);
    void (*SetIntValue)(ADMItemRef item, ASInt32 value);
    ASInt32 (*GetIntValue)(ADMItemRef item);
    void (*SetFloatValue)(ADMItemRef item, float value);
    float (*GetFloatValue)(ADMItemRef item);
    void (*SetUnits)(ADMItemRef item, ADMUnits units);
    ADMUnits (*GetUnits)(ADMItemRef item);
    void (*SetMinFloatValue)(ADMItemRef item, float value);
    void (*SetMaxFloatValue)(ADMItemRef item, float value);
    void (*SetPrecision)(ADMItemRef item, ASInt32 places);
    ADMListRef (*GetList)(ADMItemRef item);
    ASInt32 (*GetID)(ADMItemRef item);
    ADMDialogRef (*GetDialog)(ADMItemRef item);
    const char* (*GetItemType)(ADMItemRef item);
    void (*SetItemType)(ADMItemRef item, const char* type);
    void (*SetMask)(ADMItemRef item, ASUns32 mask);
    void (*SetTipString)(ADMItemRef item, const char* tip);
    void (*EnableTip)(ADMItemRef item, ASBool enable);
    void (*SetPictureID)(ADMItemRef item, ASInt32 pictureID);
    // The item's own window, a child of its dialog's window (made when it is
    // first asked for).
    HWND (*GetWindowRef)(ADMItemRef item);
    // Gives the item the keyboard focus, taking it from the dialog's other
    // items, or takes it away.
    void (*Activate)(ADMItemRef item, ASBool activate);
    ASBool (*IsActive)(ADMItemRef item);
};

// The size grip of a dialog of a resizing style: an item of this id at the
// dialog's bottom-right corner.
constexpr ASInt32 kADMSizeGripItemID = -6;

struct ADMListSuite3 {
    ASInt32 (*NumberOfEntries)(ADMListRef list);
    ADMEntryRef (*IndexEntry)(ADMListRef list, ASInt32 index);
    ADMEntryRef (*InsertEntry)(ADMListRef list, ASInt32 index);
    void (*RemoveEntry)(ADMListRef list, ASInt32 index);
    ADMEntryRef (*GetActiveEntry)(ADMListRef list);
    ADMItemRef (*GetItem)(ADMListRef list);
};

struct ADMEntrySuite5 {
    ASInt32 (*GetIndex)(ADMEntryRef entry);
    void (*Select)(ADMEntryRef entry, ASBool select);
    ASBool (*IsSelected)(ADMEntryRef entry);
    void (*Activate)(ADMEntryRef entry, ASBool activate);
    ASBool (*IsActive)(ADMEntryRef entry);
    void (*Enable)(ADMEntryRef entry, ASBool enable);
    ASBool (*IsEnabled)(ADMEntryRef entry);
    void (*SetText)(ADMEntryRef entry, const char* text);
    void (*GetText)(ADMEntryRef entry, char* buffer, ASInt32 size);
    void (*SetUserData)(ADMEntryRef entry, void* userData);
    void* (*GetUserData)(ADMEntryRef entry);
    ADMListRef (*GetList)(ADMEntryRef entry);
};

struct ADMImageSuite2 {
    ADMImageRef (*Create)(ASInt32 width, ASInt32 height, ASInt32 options);
    void (*Destroy)(ADMImageRef image);
    ASInt32 (*GetWidth)(ADMImageRef image);
    ASInt32 (*GetHeight)(ADMImageRef image);
};

struct ADMIconSuite2 {
    ADMIconRef (*GetFromResource)(SPPluginRef plugin, ASInt32 id, ASInt32 index);
    void (*Destroy)(ADMIconRef icon);
    ASInt32 (*GetWidth)(ADMIconRef icon);
    ASInt32 (*GetHeight)(ADMIconRef icon);
};

// Suites that the framework acquires and the plug-ins do not call.
struct ADMDialogGroupSuite3 {
    ADMErr (*GetDialogName)(ADMDialogRef dialog, const char** name);
};
struct ADMHierarchyListSuite3 {
    ASInt32 (*NumberOfEntries)(ADMListRef list);
};
struct ADMListEntrySuite4 {
    ASInt32 (*GetIndex)(ADMEntryRef entry);
};

struct ADMDrawerSuite4 {
    void (*ClearRect)(ADMDrawerRef drawer, const ADMRect* rect);
    void (*DrawIcon)(ADMDrawerRef drawer, ADMIconRef icon, const ADMPoint* point, ASInt32 recolorStyle);
    void (*SetRGBColor)(ADMDrawerRef drawer, const ADMRGBColor* color);
    void (*DrawLine)(ADMDrawerRef drawer, const ADMPoint* start, const ADMPoint* end);
    void (*DrawRect)(ADMDrawerRef drawer, const ADMRect* rect);
    void (*FillRect)(ADMDrawerRef drawer, const ADMRect* rect);
    void (*GetBoundsRect)(ADMDrawerRef drawer, ADMRect* bounds);
};

struct ADMNotifierSuite2 {
    ASBool (*IsNotifierType)(ADMNotifierRef notifier, const char* type);
    ADMItemRef (*GetItem)(ADMNotifierRef notifier);
    ADMDialogRef (*GetDialog)(ADMNotifierRef notifier);
    void (*GetNotifierType)(ADMNotifierRef notifier, char* buffer, ASInt32 size);
};

struct ADMTrackerSuite1 {
    ADMAction (*GetAction)(ADMTrackerRef tracker);
    void (*GetPoint)(ADMTrackerRef tracker, ADMPoint* point);
    ASUns32 (*GetModifiers)(ADMTrackerRef tracker);
    void (*Abort)(ADMTrackerRef tracker);
};

struct ADMWinHostSuite4 {
    HWND (*GetPlatformAppWindow)();
    void (*SetPlatformAppWindow)(HWND window);
    HWND (*GetModalParent)();
    void (*SetModalParent)(HWND window);
};

// The "AcroViewSweetPea" table.
enum : ASUns32 {
    HOST_SEL_AVSweetPeaGetBasicSuite = 1,
    HOST_SEL_AVSweetPeaGetPluginRef = 2,
    HOST_SEL_AVSweetPeaGetResourceAccess = 3,
    HOST_SEL_AVSweetPeaSetResourceAccess = 4,
    HOST_SEL_AVSweetPeaIsADMAvailable = 5,
    HOST_SEL_AVSweetPeaProcessADMEvent = 6,
    HOST_SWEETPEA_COUNT = 7
};
constexpr ASUns32 HOST_SWEETPEA_VERSION = 0x50000;

typedef const UI_SPBasicSuite* (*HOST_PROC_AVSweetPeaGetBasicSuite)();
// The plug-in reference of the extension.
typedef SPPluginRef (*HOST_PROC_AVSweetPeaGetPluginRef)(ASExtension extension);
typedef ADMErr (*HOST_PROC_AVSweetPeaGetResourceAccess)(SPPluginRef plugin, SPAccessRef* access);
typedef ADMErr (*HOST_PROC_AVSweetPeaSetResourceAccess)(SPPluginRef plugin, SPAccessRef access);
typedef ASBool (*HOST_PROC_AVSweetPeaIsADMAvailable)();
// Processes the events of a dialog's window; true when it was a dialog's.
typedef ASBool (*HOST_PROC_AVSweetPeaProcessADMEvent)(HWND window);

class UI_ADM {
public:
    static const HOST_Table& GetSweetPeaTable();
    // Offers the table (the host does by default) or not.
    static void SetAvailable(bool available);
    // Whether the Win Host suite is offered (default true).
    static void SetWinHostAvailable(bool available);

    // The plug-in module behind an extension (its default resource access).
    static void SetPluginModule(ASExtension extension, HMODULE module);

    // For tests and the host program.
    static ADMDialogRef FindDialog(int id);
    static ADMItemRef FindItem(ADMDialogRef dialog, int id);
    // What the item drew, oldest first: the latest operations, at most
    // kDrawingKept of them.
    static constexpr std::size_t kDrawingKept = 4096;
    static std::vector<std::string> GetDrawing(ADMItemRef item);
    // One tracker event for an item at its centre, as the mouse makes it
    // (down, up, enter, leave); the answer of the item's tracking.
    static bool TrackItem(ADMItemRef item, ADMAction action);
    static std::vector<std::string> GetDialogDrawing(ADMDialogRef dialog);
    static int CountAcquired(const std::string& suite);
    static size_t CountDialogs();
    static HWND GetModalParent();
    static std::string GetItemText(ADMItemRef item);
    // Whether a user can press the item: enabled and shown (false for no item).
    static bool IsItemUsable(ADMItemRef item);
    // The picture resource an item shows (ADM item suite SetPictureID), 0 without one.
    static ASInt32 GetItemPictureID(ADMItemRef item);
    static std::string GetDialogName(ADMDialogRef dialog);

    // What a watcher of the dialogs is told (the host program shows a
    // progress dialog's bars on its terminal and prints what a dialog lists):
    // a dialog was shown or hidden (a visible one destroyed is hidden first),
    // an item of a visible dialog got a new value (item), a modal dialog
    // ended and is about to go. The watcher reads; it does not change a
    // dialog. An exception it throws is dropped.
    enum class Event { Shown, Hidden, ValueSet, Ended };
    using Watcher = std::function<void(Event event, ADMDialogRef dialog, ADMItemRef item)>;
    static void SetWatcher(Watcher watcher);

    // The visible progress bars of a dialog from left to right: the bar, the
    // text of the static text above it (the nearest whose middle lies over
    // the bar) and how far the bar stands, 0 to 100.
    struct ProgressBar {
        ADMItemRef item = 0;
        std::string label;
        int percent = 0;
    };
    static std::vector<ProgressBar> GetProgressBars(ADMDialogRef dialog);

    static void Reset();
};
