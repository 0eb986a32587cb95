#pragma once
// Types of the substitute host's function tables: integer widths, handles,
// the two-word Cos object, fixed-point numbers, the records that callers pass
// to the host and the procedures that the host calls back.
//
// Handles are 32-bit indices into the host's own tables, never pointers; a
// handle of 0 stands for "none". Pointer fields of records are native
// pointers, and the size word of every record holds its real size.
#include <cstddef>
#include <cstdint>

typedef int8_t ASInt8;
typedef uint8_t ASUns8;
typedef int16_t ASInt16;
typedef uint16_t ASUns16;
typedef int32_t ASInt32;
typedef uint32_t ASUns32;
typedef uint16_t ASBool;  // 16-bit flag, non-zero is true

// Atoms: 16-bit numbers for texts; 0xFFFF is the null atom.
typedef ASUns16 ASAtom;
constexpr ASAtom ASAtomNull = 0xFFFF;

// Host error codes: severity in bits 24-31, error system in bits 16-23,
// error number in bits 0-15 (see HOST_Errors).
typedef ASInt32 ASErrorCode;

// Signed 16.16 fixed-point number.
typedef ASInt32 ASFixed;
constexpr ASFixed ASFixedOne = 0x10000;
constexpr ASFixed ASFixedMax = 0x7FFFFFFF;
constexpr ASFixed ASFixedMin = static_cast<ASFixed>(0x80000000u);

// A fixed-point rectangle: left, top, right, bottom.
struct ASFixedRect {
    ASFixed left;
    ASFixed top;
    ASFixed right;
    ASFixed bottom;
};

// Handles, each a 32-bit index into a table of the host.
typedef ASUns32 ASExtension;  // a plug-in known to the host
typedef ASUns32 ASCallback;   // a procedure registered with the host
typedef ASUns32 ASFileSys;    // a file system
typedef ASUns32 ASPathName;   // a path in a file system
typedef ASUns32 ASFile;       // an open file
typedef ASUns32 ASStm;        // a byte stream
typedef ASUns32 ASText;       // a text object
typedef ASUns32 CosDoc;       // a Cos document
typedef ASUns32 PDDoc;        // a PDF document
typedef ASUns32 PDPage;       // an acquired page
typedef ASUns32 PDOCG;        // an optional-content group (layer)
typedef ASUns32 PDOCContext;  // the layer states of a document
typedef ASUns32 PDOCConfig;   // a layer configuration

// A Cos object: two 32-bit words that identify the object within its
// document. Both words 0 is the null object. The words stay valid while the
// document is open, for indirect and direct objects alike.
struct CosObj {
    ASUns32 a;
    ASUns32 b;
};

inline bool operator==(const CosObj& x, const CosObj& y) { return x.a == y.a && x.b == y.b; }
inline bool operator!=(const CosObj& x, const CosObj& y) { return !(x == y); }

// Cos type codes.
typedef ASInt32 CosType;
enum : CosType {
    CosNull = 0,
    CosInteger = 1,
    CosFixed = 2,
    CosBoolean = 3,
    CosName = 4,
    CosString = 5,
    CosDict = 6,
    CosArray = 7,
    CosStream = 8
};

// Procedures that the host calls back. Any of them may raise a host error
// (Core selector 1) or throw; the host releases what it holds and lets the
// exception continue out of the host call that led to the callback.
typedef ASBool (*CosObjEnumProc)(CosObj key, CosObj value, void* clientData);
typedef ASInt32 (*ASStmProc)(char* buffer, ASInt32 size, void* clientData);
typedef ASBool (*PDAuthProc)(PDDoc doc);
typedef ASBool (*PDAuthProcEx)(PDDoc doc, void* clientData);
typedef ASBool (*PDOCGEnumProc)(PDOCG ocg, void* clientData);
typedef void (*ASRestoreProc)(void* environment);
typedef ASBool (*ASCancelProc)(void* clientData);

// Open modes of ASFileSysOpenFile.
enum : ASInt32 {
    ASFILE_READ = 0x01,
    ASFILE_WRITE = 0x02,
    ASFILE_CREATE = 0x04
};

// Open modes of CosStreamOpenStm.
enum : ASInt32 {
    CosStreamRaw = 0,        // the bytes as stored (decrypted in an encrypted file)
    CosStreamUnfiltered = 1, // decrypted, the filters still applied
    CosStreamDecoded = 2     // the filters applied
};

// Flags of PDDocGetFlags / PDDocSetFlags.
enum : ASInt32 {
    PDDocNeedsSave = 0x01,      // changed since it was opened or saved
    PDDocRequiresFullSave = 0x02,
    PDDocIsModified = 0x04,
    PDDocDeleteOnClose = 0x08,  // the file is removed when the document closes
    PDDocWasRepaired = 0x10,
    PDDocNewMajorVersion = 0x20,
    PDDocNewMinorVersion = 0x40,
    PDDocOldVersion = 0x80
};

// Permission bits of PDDocGetPermissions and PDDocAuthorize.
enum : ASInt32 {
    pdPermOpen = 0x01,
    pdPermSecure = 0x02,  // change the security (owner)
    pdPermPrint = 0x04,
    pdPermEdit = 0x08,
    pdPermCopy = 0x10,
    pdPermEditNotes = 0x20,
    pdPermAll = 0x3F
};

// Save flags of PDDocSaveWithParams.
enum : ASUns16 {
    PDSaveIncremental = 0x00,
    PDSaveFull = 0x01,
    PDSaveCollectGarbage = 0x20
};

// Text encodings of ASTextGetEncoded.
enum : ASUns32 {
    HOST_TEXT_ANSI = 0,  // Windows-1252
    HOST_TEXT_UTF8 = 1
};

// Record of PDDocSaveWithParams. Unnamed bytes are 0.
struct PDDocSaveParamsRec {
    ASUns32 size;           // sizeof(PDDocSaveParamsRec)
    ASUns16 saveFlags;      // PDSaveIncremental, or PDSaveFull | PDSaveCollectGarbage
    ASUns16 reserved0;
    ASPathName newPath;     // 0: the document's own file
    ASFileSys fileSys;      // 0: the default file system
    ASUns32 reserved1[8];
    ASInt16 major;          // version to write; 0 and 0 keep the document's
    ASInt16 minor;
    ASUns32 reserved2[6];
};
static_assert(offsetof(PDDocSaveParamsRec, newPath) == 8);
static_assert(offsetof(PDDocSaveParamsRec, major) == 48);
static_assert(sizeof(PDDocSaveParamsRec) == 76);

// Record of CosDocOpenWithParams.
struct CosDocOpenParamsRec {
    ASUns32 size;             // sizeof(CosDocOpenParamsRec)
    ASUns32 openFlags;        // bit 0: repair a damaged file
    ASFileSys fileSys;
    ASPathName pathName;
    const char* headerString; // the header prefix the file must begin with, e.g. "%PDF-"
};

// Record of CosDocSaveToFile and CosDocSaveWithParams.
struct CosDocSaveParamsRec {
    ASUns32 size;             // sizeof(CosDocSaveParamsRec)
    const char* header;       // the header line to write, never null
};

// Flags of CosDocCreate.
enum : ASUns32 {
    cosDocCreateInfoDict = 0x01
};

// Security data of the standard security handler, filled by the caller of
// PDDocNewSecurityData. A password must end with a NUL within its 256 bytes;
// a longer one is refused, never cut.
struct StdSecurityDataRec {
    ASUns32 size;               // sizeof(StdSecurityDataRec)
    ASBool newUserPW;
    ASBool hasUserPW;
    char userPW[256];
    ASBool newOwnerPW;
    ASBool hasOwnerPW;
    char ownerPW[256];
    ASUns32 perms;              // permission bits as in the PDF P entry
    ASInt32 keyLength;          // 0: the host's default (AES-256)
    ASInt32 revision;           // 0: the host's default
    ASUns32 reserved[3];
};
static_assert(offsetof(StdSecurityDataRec, userPW) == 8);
static_assert(offsetof(StdSecurityDataRec, newOwnerPW) == 264);
static_assert(offsetof(StdSecurityDataRec, ownerPW) == 268);
static_assert(offsetof(StdSecurityDataRec, perms) == 524);
static_assert(sizeof(StdSecurityDataRec) == 548);

// A time of a file, as ASFileSysGetItemProps reports it.
struct ASTimeRec {
    ASInt16 year;
    ASInt16 month;   // 1-12
    ASInt16 date;    // 1-31
    ASInt16 hour;
    ASInt16 minute;
    ASInt16 second;
    ASInt16 millisecond;
    ASInt16 day;     // day of the week, 0 = Sunday
    ASInt16 gmtOffset;  // minutes
};

enum : ASInt16 {
    kASFileObjTypeFile = 0,
    kASFileObjTypeFolder = 1,
    kASFileObjTypeOther = 2
};

// Record of ASFileSysGetItemProps; the caller sets size first.
struct ASFileSysItemPropsRec {
    ASUns32 size;               // 72
    ASBool isThere;
    ASInt16 type;
    ASBool isHidden;
    ASBool isReadOnly;
    ASBool creationDateKnown;
    ASTimeRec creationDate;
    ASBool modDateKnown;
    ASTimeRec modDate;
    ASUns32 fileSizeHigh;
    ASUns32 fileSizeLow;
    ASInt32 folderSize;
    ASUns32 reserved[2];
};
static_assert(sizeof(ASFileSysItemPropsRec) == 72);

// Record of the page and Cos-object draw calls.
struct PDDrawParamsRec {
    ASUns32 size;               // sizeof(PDDrawParamsRec)
    ASUns32 window;             // platform window, 0 when drawing into an image
    ASUns32 displayContext;     // the device context to draw into
    ASFixed matrix[6];          // a, b, c, d, e, f
    ASUns32 flags;
    ASFixedRect updateRect;     // left, top, right, bottom
    ASCancelProc cancelProc;
    void* cancelProcClientData;
    ASUns32 reserved;
};

// Handshake record that the host hands a plug-in.
struct HOST_HandshakeRec {
    ASUns32 handshakeVersion;   // 0x20000
    ASExtension extensionID;
    const struct HOST_Table* coreTable;
    ASCallback handshakeCallback;  // filled by the plug-in
};
