/*
 * Declares std::string objects that are defined once elsewhere and shared by every source that
 * includes them, so a name's text can change without recompiling its users. The nested namespaces
 * keep equal identifiers apart: Subtype in Font and Subtype in XObject are separate objects, to be
 * compared by value and not by address. Keys and the values stored under them stand side by side
 * in many groups, so the reader of a dictionary has to know which role a name plays. Since these
 * are objects built at run time, the static initialisers of other translation units must not read
 * them, as the order between units is not fixed.
 */
#pragma once
// The names and keys of PDF objects that the document model looks up, tests,
// writes and compares, one constant each, grouped by the kind of object they
// belong to. Each constant holds the name without its slash, exactly as it is
// written in a file; comparisons with them are byte-exact. A text can be a
// constant of several groups (and twice within one group, then with a numbered
// identifier); code takes the constant of the group it works on.
//
// The constants are built by static initialisation in the order of this
// table and live until the library is unloaded.
#include <string>

namespace CPDF_NameConstants {

// Keys common to many dictionaries.
namespace Common {
// The extern keyword matters: a const object at namespace scope otherwise has internal linkage,
// and the definition would not link with its users unless it also sees this declaration.
extern const std::string Contents;
extern const std::string Resources;
extern const std::string Subtype;
extern const std::string Type;
}  // namespace Common

// Document catalog and its open action.
namespace Catalog {
// Catalog is the value found under Type in the root dictionary, while AcroForm and most of the
// names below are keys of that dictionary.
extern const std::string Catalog;
extern const std::string AcroForm;
// Named destinations can sit in a dictionary under this catalog key or in a name tree reached
// through Names, so a full lookup covers both places.
extern const std::string Dests;
extern const std::string JavaScript;
extern const std::string Names;
extern const std::string OpenAction;
extern const std::string S;
extern const std::string GoTo;
extern const std::string D;
extern const std::string Fit;
extern const std::string Outlines;
extern const std::string PageLabels;
extern const std::string PageLayout;
extern const std::string PageMode;
extern const std::string UseOC;
extern const std::string Pages;
extern const std::string SpiderInfo;
extern const std::string StructTreeRoot;
extern const std::string Threads;
extern const std::string URI;
extern const std::string ViewerPreferences;
extern const std::string OCProperties;
extern const std::string AA;
extern const std::string MarkInfo;
extern const std::string Metadata;
}  // namespace Catalog

// Number trees.
namespace NumberTree {
// Holds a flat array of alternating integer keys and values, sorted by key. In [0 a 5 b] the keys
// are at indexes 0 and 2, so a reader steps by two and needs an even length.
extern const std::string Nums;
extern const std::string Kids;
// Gives the least and greatest key below a node, which lets a search skip whole subtrees. The root
// node has no such entry, so its absence there is normal; an edit that adds or removes an end key
// must update the ancestors too.
extern const std::string Limits;
}  // namespace NumberTree

// Page labels.
namespace PageLabel {
extern const std::string PageLabel;
extern const std::string S;
extern const std::string S_2;
extern const std::string P;
extern const std::string P_2;
extern const std::string St;
extern const std::string St_2;
extern const std::string D;
extern const std::string R;
// Differs from R above in case alone. The two are distinct names, as are A and a, so a comparison
// that folds case would mix up the numbering styles.
extern const std::string r;
extern const std::string A;
extern const std::string a;
}  // namespace PageLabel

// Font dictionaries.
namespace Font {
extern const std::string Font;
extern const std::string Subtype;
extern const std::string Name;
extern const std::string CharProcs;
extern const std::string Length;
// An array holding a single CIDFont, even though the key is plural; the composite font takes its
// glyph widths from that descendant and not from Widths.
extern const std::string DescendantFonts;
extern const std::string FontDescriptor;
extern const std::string BaseFont;
extern const std::string Encoding;
extern const std::string ToUnicode;
extern const std::string FirstChar;
extern const std::string LastChar;
// Indexed from FirstChar, not from zero, with LastChar - FirstChar + 1 entries. With FirstChar 32
// and LastChar 126 there are 95 widths, and code 65 is at index 33; codes outside the range take
// MissingWidth from the font descriptor.
extern const std::string Widths;
extern const std::string FontBBox;
extern const std::string FontMatrix;
extern const std::string Resources;
extern const std::string CIDSystemInfo;
extern const std::string DW;
extern const std::string W;
extern const std::string DW2;
extern const std::string W2;
extern const std::string Registry;
extern const std::string Ordering;
extern const std::string Supplement;
// The value is either the name Identity or a stream with two bytes for each CID, high byte first.
// In the stream form the glyph index of CID 10 is read from offsets 20 and 21.
extern const std::string CIDToGIDMap;
extern const std::string Identity;
}  // namespace Font

// Font subtypes.
namespace FontSubtype {
// A composite font. CIDFontType0 and CIDFontType2 below are found on its descendant, not on a font
// that a content stream selects directly.
extern const std::string Type0;
extern const std::string Type1;
extern const std::string Type3;
extern const std::string TrueType;
extern const std::string MMType1;
extern const std::string CIDFontType0;
extern const std::string CIDFontType2;
}  // namespace FontSubtype

// Font descriptors and embedded font files.
namespace FontDescriptor {
extern const std::string FontDescriptor;
extern const std::string Ascent;
extern const std::string CapHeight;
extern const std::string Descent;
extern const std::string Flags;
extern const std::string FontBBox;
extern const std::string FontName;
extern const std::string ItalicAngle;
extern const std::string StemV;
extern const std::string AvgWidth;
// The three FontFile keys are alternatives chosen by the program format: this one for Type 1,
// FontFile2 for TrueType, and FontFile3 for formats named by the stream's own Subtype, such as
// Type1C.
extern const std::string FontFile;
extern const std::string FontFile2;
extern const std::string FontFile3;
extern const std::string Leading;
extern const std::string MaxWidth;
extern const std::string MissingWidth;
extern const std::string StemH;
extern const std::string XHeight;
extern const std::string CharSet;
extern const std::string Subtype;
extern const std::string Type1C;
extern const std::string CIDFontType0C;
}  // namespace FontDescriptor

// Encodings and writing mode.
namespace Encoding {
extern const std::string Encoding;
extern const std::string BaseEncoding;
// Numbers and names are mixed in one array: a number sets the current code and each following name
// takes the next one. [65 /A /B 97 /a] sets codes 65, 66 and 97; codes not listed keep their
// BaseEncoding glyph.
extern const std::string Differences;
extern const std::string MacRomanEncoding;
extern const std::string MacExpertEncoding;
extern const std::string WinAnsiEncoding;
extern const std::string WMode;
}  // namespace Encoding

// Page objects.
namespace Page {
extern const std::string Page;
extern const std::string Parent;
extern const std::string Annots;
extern const std::string ArtBox;
extern const std::string BleedBox;
extern const std::string Contents;
// The boxes fall back on one another: CropBox defaults to MediaBox, and BleedBox, TrimBox and
// ArtBox default to CropBox. Changing an outer box therefore also moves those that are absent.
extern const std::string CropBox;
// Inheritable, like CropBox, Resources and Rotate. When the page lacks the key, the search has to
// continue upwards through Parent before the entry counts as missing.
extern const std::string MediaBox;
extern const std::string Resources;
// A clockwise angle that must be a multiple of 90. At 90 or 270 the shown width and height are
// exchanged relative to the box.
extern const std::string Rotate;
extern const std::string SeparationInfo;
extern const std::string Thumb;
extern const std::string TrimBox;
extern const std::string Group;
}  // namespace Page

// Page tree nodes.
namespace PageTree {
extern const std::string Pages;
// Counts the leaf pages below a node, not its direct Kids. A root with two Kids of three pages
// each has Count 6, so inserting one page raises the count in every ancestor.
extern const std::string Count;
extern const std::string Kids;
extern const std::string Parent;
}  // namespace PageTree

// Procedure sets.
namespace ProcSet {
extern const std::string ImageB;
extern const std::string ImageC;
extern const std::string ImageI;
extern const std::string Text;
extern const std::string PDF;
}  // namespace ProcSet

// Identity CMaps.
namespace IdentityCMap {
// The name in the file has a hyphen, which a C++ identifier cannot hold. This CMap reads two-byte
// codes, high byte first, as CIDs: bytes 01 02 give CID 258. Identity_V maps codes the same way
// but selects vertical writing.
extern const std::string Identity_H;
extern const std::string Identity_V;
}  // namespace IdentityCMap

// XObjects.
namespace XObject {
extern const std::string XObject;
extern const std::string Subtype;
extern const std::string ColorSpace;
extern const std::string Image;
extern const std::string Form;
extern const std::string PS;
extern const std::string Name;
extern const std::string OPI;
extern const std::string ImageMask;
extern const std::string Level1;
extern const std::string Vorn_ICCProfileFromFile;
extern const std::string Alternates;
}  // namespace XObject

// Image XObjects.
namespace Image {
// Each row of samples is padded to a whole byte: a row of 10 one-component samples at 1 bit takes
// 2 bytes. An image with ImageMask true has 1 bit per component and no ColorSpace.
extern const std::string BitsPerComponent;
extern const std::string ColorSpace;
extern const std::string Decode;
extern const std::string Height;
extern const std::string ID;
extern const std::string ImageMask;
extern const std::string Intent;
extern const std::string Interpolate;
// Either a stream, used as a stencil mask, or an array with a minimum and maximum for each colour
// component, so the type must be checked before use. An SMask in the same image overrides it.
extern const std::string Mask;
extern const std::string Name;
extern const std::string OPI;
extern const std::string PZ;
extern const std::string Width;
extern const std::string SMask;
// Belongs in the dictionary of the soft-mask image, not in the image that refers to it.
extern const std::string Matte;
// Found in an entry of the XObject group's Alternates array, not in the image dictionary itself.
extern const std::string DefaultForPrinting;
extern const std::string Metadata;
}  // namespace Image

// Inline-image abbreviations.
namespace InlineImage {
extern const std::string AHx;
extern const std::string A85;
// The short spellings are meant for inline images in a content stream. Image XObjects use the full
// names of the Image group, so a dictionary converted from one form to the other needs its keys
// and values translated.
extern const std::string BPC;
extern const std::string CCF;
extern const std::string CMYK;
extern const std::string CS;
extern const std::string DCT;
extern const std::string D;
extern const std::string DP;
extern const std::string F;
extern const std::string Fl;
extern const std::string G;
extern const std::string H;
extern const std::string I;
extern const std::string IM;
extern const std::string Intent;
extern const std::string LZW;
extern const std::string RGB;
extern const std::string RL;
extern const std::string W;
}  // namespace InlineImage

// Form XObjects.
namespace Form {
// Given in form space and used to clip the form, so it must be transformed by Matrix before being
// compared with page coordinates.
extern const std::string BBox;
extern const std::string FormType;
extern const std::string Matrix;
extern const std::string Name;
extern const std::string Resources;
extern const std::string XUID;
extern const std::string OPI;
// Leads to one dictionary per application, and Private lies inside that one. A form with PieceInfo
// also needs LastModified.
extern const std::string PieceInfo;
extern const std::string Private;
extern const std::string LastModified;
extern const std::string Ref;
extern const std::string Group;
}  // namespace Form

// Transparency groups.
namespace TransparencyGroup {
extern const std::string Transparency;
extern const std::string S;
extern const std::string CS;
extern const std::string I;
extern const std::string K;
}  // namespace TransparencyGroup

// OPI dictionaries.
namespace OPI {
extern const std::string Version;
// The file's key for this OPI version is 1.3, with a period; the identifier has to differ because
// C++ names can neither start with a digit nor contain a period.
extern const std::string V1_3;
extern const std::string V2_0;
extern const std::string F;
extern const std::string ID;
extern const std::string Comments;
extern const std::string Size;
extern const std::string CropRect;
// Gives the same crop as CropRect but with real numbers. When both are present this one takes
// precedence, so code that changes the crop must keep the two in step.
extern const std::string CropFixed;
extern const std::string Position;
extern const std::string Resolution;
extern const std::string ColorType;
extern const std::string Color;
extern const std::string Tint;
extern const std::string Overprint;
extern const std::string ImageType;
extern const std::string GrayMap;
extern const std::string Transparency;
extern const std::string Tags;
extern const std::string MainImage;
extern const std::string Inks;
extern const std::string IncludedImageDimensions;
extern const std::string IncludedImageQuality;
}  // namespace OPI

// Rendering intents.
namespace RenderingIntent {
// Also the intent to use when a file names one that is not recognised.
extern const std::string RelativeColorimetric;
extern const std::string AbsoluteColorimetric;
extern const std::string Perceptual;
extern const std::string Saturation;
}  // namespace RenderingIntent

// Patterns.
namespace Pattern {
extern const std::string Pattern;
extern const std::string BBox;
extern const std::string ExtGState;
// Maps pattern space to the default space of the content stream that uses the pattern, not to the
// transformation current when it is painted.
extern const std::string Matrix;
extern const std::string PatternType;
extern const std::string PaintType;
extern const std::string Resources;
extern const std::string Shading;
extern const std::string Subtype;
extern const std::string TilingType;
// Spacing between tiles, which can differ from the BBox size and be negative, but must not be
// zero. Code that divides by it has to check first.
extern const std::string XStep;
extern const std::string YStep;
extern const std::string XUID;
}  // namespace Pattern

// Separation information.
namespace SeparationInfo {
extern const std::string DeviceColorant;
extern const std::string ColorSpace;
// An array of page objects that are separations of the same page, unlike the catalog's key of the
// same spelling, which leads to the page tree.
extern const std::string Pages;
}  // namespace SeparationInfo

// Shadings.
namespace Shading {
extern const std::string AntiAlias;
extern const std::string BBox;
extern const std::string Background;
extern const std::string BitsPerFlag;
extern const std::string BitsPerComponent;
extern const std::string BitsPerCoordinate;
extern const std::string ColorSpace;
extern const std::string Coords;
extern const std::string Decode;
// The length depends on ShadingType: four numbers for the function-based type 1, two for axial and
// radial shadings.
extern const std::string Domain;
extern const std::string Extend;
extern const std::string Function;
extern const std::string Matrix;
extern const std::string ShadingType;
extern const std::string VerticesPerRow;
}  // namespace Shading

// Resource categories.
namespace ResourceCategory {
extern const std::string ColorSpace;
extern const std::string Font;
extern const std::string ExtGState;
extern const std::string Shading;
extern const std::string Pattern;
extern const std::string ProcSet;
extern const std::string Properties;
extern const std::string XObject;
}  // namespace ResourceCategory

// Colour spaces.
namespace ColorSpace {
extern const std::string Alternate;
extern const std::string BlackPoint;
extern const std::string CalGray;
extern const std::string CalRGB;
extern const std::string DeviceCMYK;
extern const std::string DeviceGray;
extern const std::string DeviceN;
extern const std::string DeviceRGB;
extern const std::string Gamma;
extern const std::string ICCBased;
extern const std::string Indexed;
extern const std::string Lab;
extern const std::string Matrix;
extern const std::string N;
extern const std::string Range;
extern const std::string Separation;
extern const std::string Pattern;
extern const std::string WhitePoint;
extern const std::string Colorants;
// A key of the ColorSpace resource dictionary, not a colour space family. When present, it
// redirects DeviceGray to the space stored there; the next two do so for DeviceRGB and DeviceCMYK.
extern const std::string DefaultGray;
extern const std::string DefaultRGB;
extern const std::string DefaultCMYK;
extern const std::string N_2;
extern const std::string Range_2;
extern const std::string Range_3;
}  // namespace ColorSpace

// Special colorant names.
namespace Colorant {
extern const std::string Gray;
extern const std::string Red;
extern const std::string Green;
extern const std::string Blue;
extern const std::string Cyan;
extern const std::string Magenta;
extern const std::string Yellow;
extern const std::string Black;
// Reserved as a Separation colorant: it addresses all colorants of the device at once, while None
// produces no visible output. Neither should be treated as the name of an ink.
extern const std::string All;
extern const std::string None;
}  // namespace Colorant

// Functions.
namespace Function {
extern const std::string BitsPerSample;
// The lengths here depend on Functions: with k functions there are k - 1 bounds and 2k Encode
// numbers. Three functions thus need two bounds and six encode values.
extern const std::string Bounds;
extern const std::string Decode;
extern const std::string Domain;
extern const std::string C0;
extern const std::string C1;
extern const std::string Encode;
extern const std::string FunctionType;
extern const std::string Functions;
extern const std::string N;
extern const std::string Order;
extern const std::string Range;
// Samples per input dimension. Size [4 3] with two outputs means 4 x 3 x 2 = 24 values of
// BitsPerSample bits each.
extern const std::string Size;
}  // namespace Function

// Graphics state parameter dictionaries.
namespace ExtGState {
extern const std::string Type;
extern const std::string Type_2;
extern const std::string BG;
extern const std::string BG2;
extern const std::string D;
extern const std::string Font;
extern const std::string FL;
extern const std::string HT;
extern const std::string HT2;
extern const std::string HTP;
extern const std::string LC;
extern const std::string LJ;
extern const std::string LW;
extern const std::string ML;
extern const std::string OP;
extern const std::string OPM;
// Differs from OP in case alone, as ca does from CA; both members of each pair can occur in one
// dictionary, so lookups must keep them apart.
extern const std::string op;
extern const std::string RI;
extern const std::string SA;
extern const std::string SM;
extern const std::string TR;
extern const std::string TR2;
extern const std::string UCR;
extern const std::string UCR2;
extern const std::string ca;
extern const std::string CA;
// Here the value is a soft-mask dictionary or the name None, whereas the Image group's SMask
// refers to an image stream.
extern const std::string SMask;
extern const std::string AIS;
extern const std::string BM;
extern const std::string TK;
}  // namespace ExtGState

// Soft masks and their values.
namespace SoftMask {
extern const std::string S;
extern const std::string G;
extern const std::string BC;
extern const std::string TR;
extern const std::string Default;
extern const std::string Identity;
}  // namespace SoftMask

// Blend modes.
namespace BlendMode {
extern const std::string Normal;
// An older equivalent of Normal; code that tests for plain painting should accept both.
extern const std::string Compatible;
extern const std::string Multiply;
extern const std::string Screen;
extern const std::string Overlay;
extern const std::string SoftLight;
extern const std::string HardLight;
extern const std::string ColorDodge;
extern const std::string ColorBurn;
extern const std::string Darken;
extern const std::string Lighten;
extern const std::string Difference;
extern const std::string Exclusion;
// Hue, Saturation, Color and Luminosity work on all colour components together; the modes above
// blend each component by itself, for example Multiply of 0.5 and 0.5 gives 0.25.
extern const std::string Hue;
extern const std::string Saturation;
extern const std::string Color;
extern const std::string Luminosity;
}  // namespace BlendMode

// Halftones.
namespace Halftone {
extern const std::string Halftone;
extern const std::string HalftoneType;
extern const std::string Default;
extern const std::string HalftoneName;
extern const std::string HalftoneGrainExName;
extern const std::string Frequency;
extern const std::string Angle;
extern const std::string SpotFunction;
extern const std::string TransferFunction;
extern const std::string AccurateScreens;
}  // namespace Halftone

// Annotation types.
namespace AnnotType {
extern const std::string Annot;
extern const std::string Subtype;
// A Subtype value here, but a key in the Annot group, where it links an annotation to its pop-up
// window.
extern const std::string Popup;
extern const std::string FreeText;
extern const std::string Text;
extern const std::string Ink;
extern const std::string Circle;
extern const std::string Square;
extern const std::string Line;
extern const std::string Stamp;
extern const std::string StrikeOut;
extern const std::string Underline;
extern const std::string Highlight;
extern const std::string Link;
extern const std::string Movie;
extern const std::string Sound;
extern const std::string FileAttachment;
extern const std::string Widget;
extern const std::string TrapNet;
extern const std::string PrinterMark;
}  // namespace AnnotType

// Annotation keys and values.
namespace Annot {
// Two opposite corners, not necessarily lower left first, so normalise them before computing a
// width or height.
extern const std::string Rect;
extern const std::string Contents;
extern const std::string Popup;
extern const std::string Parent;
extern const std::string Open;
extern const std::string C;
extern const std::string T;
extern const std::string F;
// Eight numbers for each quadrilateral: 16 numbers describe two marked regions, and a count that
// is not a multiple of eight leaves an incomplete one.
extern const std::string QuadPoints;
extern const std::string AA;
extern const std::string Name;
extern const std::string BS;
extern const std::string L;
extern const std::string AP;
extern const std::string AS;
extern const std::string N;
extern const std::string R;
extern const std::string D;
extern const std::string H;
extern const std::string I;
extern const std::string N_2;
extern const std::string O;
extern const std::string P;
extern const std::string M;
extern const std::string Dest;
extern const std::string A;
}  // namespace Annot

// Actions.
namespace Action {
extern const std::string Action;
extern const std::string S;
extern const std::string GoTo;
extern const std::string GoToR;
extern const std::string Launch;
extern const std::string Thread;
extern const std::string URI;
extern const std::string Sound;
extern const std::string Movie;
extern const std::string SetState;
extern const std::string Hide;
extern const std::string Named;
extern const std::string SubmitForm;
extern const std::string ResetForm;
extern const std::string ImportData;
extern const std::string JavaScript;
// Holds one action or an array of them, and each may have its own Next, so following it walks a
// tree.
extern const std::string Next;
extern const std::string T;
extern const std::string H;
extern const std::string AS;
extern const std::string D;
extern const std::string D_2;
extern const std::string E;
extern const std::string X;
extern const std::string D_3;
extern const std::string U;
extern const std::string JS;
}  // namespace Action

// Border styles.
namespace BorderStyle {
extern const std::string S;
extern const std::string Border;
extern const std::string S_2;
extern const std::string S_3;
extern const std::string D;
extern const std::string B;
extern const std::string I;
extern const std::string U;
extern const std::string W;
extern const std::string D_2;
}  // namespace BorderStyle

// Interactive forms and marking.
namespace AcroForm {
extern const std::string AcroForm;
// Lists the root fields; the others are reached through Kids, whose entries can be child fields or
// widget annotations.
extern const std::string Fields;
extern const std::string CO;
extern const std::string SigFlags;
extern const std::string FT;
extern const std::string Btn;
extern const std::string Tx;
extern const std::string Ch;
extern const std::string Sig;
extern const std::string T;
extern const std::string Ff;
extern const std::string Kids;
extern const std::string Parent;
extern const std::string Marked;
}  // namespace AcroForm

// Outlines.
namespace Outline {
extern const std::string First;
extern const std::string Last;
// The sign carries the open state: 3 means an open item with three visible descendants, and -3 a
// closed one that would show three. Use the absolute value as the number, and update the ancestors
// when items are added.
extern const std::string Count;
extern const std::string Title;
extern const std::string Parent;
extern const std::string Prev;
extern const std::string Next;
extern const std::string First_2;
extern const std::string Last_2;
extern const std::string Count_2;
extern const std::string Dest;
extern const std::string A;
extern const std::string SE;
extern const std::string C;
extern const std::string F;
}  // namespace Outline

// Optional-content groups and membership.
namespace OCGroup {
extern const std::string OC;
extern const std::string Intent;
extern const std::string View;
extern const std::string Design;
extern const std::string All;
extern const std::string ON;
extern const std::string OFF;
extern const std::string Creator;
extern const std::string OCGs;
extern const std::string OCG;
extern const std::string Name;
extern const std::string Usage;
extern const std::string OCMD;
extern const std::string P;
// The four policies test the groups in OCGs. With one group on and one off, AnyOn and AnyOff make
// the content visible while AllOn and AllOff hide it. AnyOn is the default.
extern const std::string AllOn;
extern const std::string AnyOn;
extern const std::string AnyOff;
extern const std::string AllOff;
}  // namespace OCGroup

// Optional-content usage.
namespace OCUsage {
extern const std::string CreatorInfo;
extern const std::string Subtype;
extern const std::string Artwork;
extern const std::string Technical;
extern const std::string Language;
extern const std::string Lang;
extern const std::string Preferred;
extern const std::string Export;
extern const std::string ExportState;
extern const std::string Zoom;
// Exclusive upper limit, while min is inclusive: with min 1 and max 2, a magnification of 2 is
// already outside. A missing max means no upper limit and a missing min means 0.
extern const std::string max;
extern const std::string min;
extern const std::string Print;
extern const std::string Subtype_2;
extern const std::string PrintState;
extern const std::string View;
extern const std::string ViewState;
extern const std::string User;
extern const std::string Name;
extern const std::string Type;
extern const std::string Ind;
extern const std::string Ttl;
extern const std::string Org;
extern const std::string PageElement;
extern const std::string Subtype_3;
extern const std::string HF;
extern const std::string FG;
extern const std::string BG;
extern const std::string L;
extern const std::string AS;
}  // namespace OCUsage

// Optional-content usage application.
namespace OCUsageApplication {
extern const std::string Event;
extern const std::string View;
extern const std::string Print;
extern const std::string Export;
extern const std::string Zoom;
extern const std::string User;
extern const std::string Language;
extern const std::string Category;
}  // namespace OCUsageApplication

// Optional-content configurations.
namespace OCConfig {
extern const std::string D;
extern const std::string Configs;
extern const std::string Name;
// Applied to all groups first; the ON and OFF lists then adjust single groups, so the order of
// these steps matters.
extern const std::string BaseState;
extern const std::string Unchanged;
extern const std::string Order;
extern const std::string ListMode;
extern const std::string AllPages;
extern const std::string VisiblePages;
// An array of arrays of groups; within each inner array at most one group should be on, so turning
// one on turns the others off.
extern const std::string RBGroups;
extern const std::string D_2;
extern const std::string Configs_2;
}  // namespace OCConfig

// Name trees.
namespace NameTree {
extern const std::string Kids;
// Alternates string keys and values as Nums does in a number tree, but the keys are ordered as
// strings: 10 sorts before 9.
extern const std::string Names;
extern const std::string Limits;
}  // namespace NameTree

// Destinations.
namespace Destination {
// Followed by left, top and zoom, where null keeps the current value and a zoom of 0 means the
// same as null.
extern const std::string XYZ;
extern const std::string Fit;
extern const std::string FitH;
extern const std::string FitV;
extern const std::string FitR;
extern const std::string FitB;
extern const std::string FitBH;
extern const std::string FitBV;
extern const std::string D;
extern const std::string F;
}  // namespace Destination

// Private keys, first block.
namespace PrivateKey {
// Documents already written hold these exact bytes, so changing the text of a constant would make
// existing entries impossible to find.
extern const std::string VORN_Recipe;
extern const std::string VORN_Flag;
extern const std::string VORN_Preflight;
extern const std::string VORN_ViewAlternatesExist;
extern const std::string VORN_ViewAlternate;
extern const std::string VORN_CompositeOnlyViewAlternate;
extern const std::string VORN_AlternateDocSize;
extern const std::string VORN_FluxidVer;
extern const std::string VORN_Recombined;
extern const std::string MorvantaBypassProxyVersion;
extern const std::string MorvantaBypassProxyName;
extern const std::string MorvantaBypassProxyOPIFlag;
extern const std::string VORN_MissingImages;
extern const std::string VORN_PageMissingFontList;
extern const std::string VORN_BadOPIEntries;
extern const std::string VORN_RefinedWithErrors;
extern const std::string VORN_SubPageElementId;
extern const std::string VORN_DMLastModified;
extern const std::string VORN_Tools;
extern const std::string Geometry;
// Also the spelling of a standard key in the document information dictionary, so finding it does
// not by itself mark a dictionary as private data.
extern const std::string ModDate;
}  // namespace PrivateKey

// Prefixes of generated resource names.
namespace ResourcePrefix {
extern const std::string GS;
extern const std::string CS;
extern const std::string F;
// The start of a resource name, not a whole one: equality fails for a longer name such as Pat7. A
// new name must be unused in its resource category, or it would replace the existing entry.
extern const std::string Pat;
extern const std::string Prop;
extern const std::string Sh;
extern const std::string XObj;
extern const std::string Fm;
extern const std::string Im;
}  // namespace ResourcePrefix

// Private keys, second block.
namespace PrivateKey2 {
extern const std::string VORN_Orientation;
extern const std::string VORN_ScaleFactor;
extern const std::string HDAG_Tools;
extern const std::string SaveContents;
extern const std::string SaveResource;
extern const std::string RefineStatus;
extern const std::string Messages;
extern const std::string Id;
extern const std::string Text;
extern const std::string Severity;
extern const std::string Originator;
// Starts with Vorn and not VORN_, so a case-sensitive scan for the upper-case prefix does not find
// this key or the next.
extern const std::string VornImages;
extern const std::string VornMissingImages;
extern const std::string VORN_RasterImage;
extern const std::string Colors;
extern const std::string Name;
extern const std::string VORN_CepsData;
extern const std::string PageletContainer;
extern const std::string Attributes;
extern const std::string IsAMScreened;
extern const std::string VORN_StartCepsData;
extern const std::string VORN_EndCepsData;
extern const std::string CepsDataValidation;
extern const std::string QTX_LineworkLayer;
extern const std::string QTX_ContoneLayer;
}  // namespace PrivateKey2

// PDF/X identification and output intents.
namespace PDFX {
extern const std::string GTS_PDFXVersion;
extern const std::string GTS_PDFXConformance;
extern const std::string GTS_PDFX;
// The catalog key, holding an array; OutputIntent, one letter shorter, is the Type of each
// dictionary in it.
extern const std::string OutputIntents;
extern const std::string OutputIntent;
extern const std::string OutputConditionIdentifier;
extern const std::string OutputCondition;
extern const std::string RegistryName;
extern const std::string DestOutputProfile;
}  // namespace PDFX

// PDF/X version values.
namespace PDFXVersion {
extern const std::string PDF_X_1_2001;
// A PDF/X-1a:2001 file states this under GTS_PDFXConformance, while its GTS_PDFXVersion reads
// PDF/X-1:2001. Testing the version alone therefore does not tell the two apart.
extern const std::string PDF_X_1a_2001;
extern const std::string PDF_X_3_2002;
}  // namespace PDFXVersion

// Key-access message prefixes and one value.
namespace KeyAccess {
// Text for messages rather than a PDF name, so it is no use as a dictionary key; the same goes for
// the next constant.
extern const std::string ErrorReadingFromKey;
extern const std::string ErrorWritingToKey;
extern const std::string None;
}  // namespace KeyAccess

}  // namespace CPDF_NameConstants
