/*
 * Defines the names found in PDF files as shared strings, grouped by the dictionary or set of
 * values they belong to. Within this unit initialisation follows the order of definition, so the
 * factory and the scratch document come before the strings. Static initialisers in other units
 * cannot count on the strings being built yet. PDF names are case-sensitive and are held here
 * without their leading slash, so the quoted text is what matters and the C++ identifier may
 * differ from it. A suffix such as _2 separates identifiers within a group and is not part of the
 * text.
 */
#include "CPDF/CPDF_NameConstants.h"

#include "GLOB/GLOB_ObjectFactory.h"

namespace CPDF_NameConstants {

// The unit that holds the table also holds a reference on the scratch
// document for the library's lifetime, as every unit that uses it does.
static GLOB_ObjectFactory s_objectFactory;
// The scratch document itself is made now too, so that it exists from the
// library's initialisation on.
static const bool s_scratchReady = GLOB_ObjectFactory::GetScratchDoc().IsValid();

namespace Common {
// Several of these recur in later groups, Subtype in Font and XObject for example. The copies are
// separate objects with equal text, so compare them by value and not by address.
const std::string Contents("Contents");
const std::string Resources("Resources");
const std::string Subtype("Subtype");
const std::string Type("Type");
}  // namespace Common

namespace Catalog {
// Inside this namespace the plain word Catalog means the string and hides the namespace of that
// name; from outside it is Catalog::Catalog. Other groups, such as Font and Page, have the same
// pattern.
const std::string Catalog("Catalog");
const std::string AcroForm("AcroForm");
const std::string Dests("Dests");
const std::string JavaScript("JavaScript");
const std::string Names("Names");
const std::string OpenAction("OpenAction");
const std::string S("S");
const std::string GoTo("GoTo");
const std::string D("D");
const std::string Fit("Fit");
const std::string Outlines("Outlines");
const std::string PageLabels("PageLabels");
const std::string PageLayout("PageLayout");
const std::string PageMode("PageMode");
// A value for PageMode, not a key of the catalog, although it stands among the keys.
const std::string UseOC("UseOC");
const std::string Pages("Pages");
const std::string SpiderInfo("SpiderInfo");
const std::string StructTreeRoot("StructTreeRoot");
const std::string Threads("Threads");
const std::string URI("URI");
const std::string ViewerPreferences("ViewerPreferences");
const std::string OCProperties("OCProperties");
const std::string AA("AA");
const std::string MarkInfo("MarkInfo");
const std::string Metadata("Metadata");
}  // namespace Catalog

namespace NumberTree {
// Leaves carry Nums, a flat run of number and value pairs, while inner nodes carry Kids. Limits
// gives the lowest and highest key below a node: pairs for 0 and 5 need Limits 0 and 5, and must
// be updated when a key is added outside them.
const std::string Nums("Nums");
const std::string Kids("Kids");
const std::string Limits("Limits");
}  // namespace NumberTree

namespace PageLabel {
const std::string PageLabel("PageLabel");
const std::string S("S");
// Same text as S above. Writing the identifier's spelling, S_2, into a file would produce an
// unknown key.
const std::string S_2("S");
const std::string P("P");
const std::string P_2("P");
const std::string St("St");
const std::string St_2("St");
const std::string D("D");
// R and r, like A and a below, differ in case alone and are different names, so a comparison that
// ignores case would merge two numbering styles.
const std::string R("R");
const std::string r("r");
const std::string A("A");
const std::string a("a");
}  // namespace PageLabel

namespace Font {
const std::string Font("Font");
const std::string Subtype("Subtype");
const std::string Name("Name");
// CharProcs, like FontMatrix, belongs to Type 3 fonts, and DescendantFonts to Type 0 fonts. The
// group covers the keys of several font kinds, so no single font dictionary is expected to have
// them all.
const std::string CharProcs("CharProcs");
const std::string Length("Length");
const std::string DescendantFonts("DescendantFonts");
const std::string FontDescriptor("FontDescriptor");
const std::string BaseFont("BaseFont");
const std::string Encoding("Encoding");
const std::string ToUnicode("ToUnicode");
// FirstChar, LastChar and Widths have to agree: the array holds LastChar - FirstChar + 1 entries,
// so codes 32 to 126 need 95 widths. Changing one end of the range means resizing the array.
const std::string FirstChar("FirstChar");
const std::string LastChar("LastChar");
const std::string Widths("Widths");
const std::string FontBBox("FontBBox");
const std::string FontMatrix("FontMatrix");
const std::string Resources("Resources");
const std::string CIDSystemInfo("CIDSystemInfo");
const std::string DW("DW");
const std::string W("W");
const std::string DW2("DW2");
const std::string W2("W2");
// Registry, Ordering and Supplement are looked up in the CIDSystemInfo dictionary, not in the font
// itself. The first two identify a character collection and must match between a CID font and the
// CMap used with it, apart from the identity CMaps.
const std::string Registry("Registry");
const std::string Ordering("Ordering");
const std::string Supplement("Supplement");
const std::string CIDToGIDMap("CIDToGIDMap");
// A value for CIDToGIDMap, which can also be a stream. Code reading that entry has to check the
// object's type before it compares names.
const std::string Identity("Identity");
}  // namespace Font

namespace FontSubtype {
// A Type0 font draws its glyphs through a descendant, and CIDFontType0 and CIDFontType2 are the
// subtypes of such descendants. They do not appear as fonts that a content stream selects
// directly.
const std::string Type0("Type0");
const std::string Type1("Type1");
const std::string Type3("Type3");
const std::string TrueType("TrueType");
const std::string MMType1("MMType1");
const std::string CIDFontType0("CIDFontType0");
const std::string CIDFontType2("CIDFontType2");
}  // namespace FontSubtype

namespace FontDescriptor {
const std::string FontDescriptor("FontDescriptor");
const std::string Ascent("Ascent");
const std::string CapHeight("CapHeight");
const std::string Descent("Descent");
const std::string Flags("Flags");
const std::string FontBBox("FontBBox");
const std::string FontName("FontName");
const std::string ItalicAngle("ItalicAngle");
const std::string StemV("StemV");
const std::string AvgWidth("AvgWidth");
// The key tells the kind of embedded program: FontFile for Type 1, FontFile2 for TrueType,
// FontFile3 for formats named by the stream's own Subtype. A descriptor has at most one of the
// three, so replacing a program with another kind also means removing the old key.
const std::string FontFile("FontFile");
const std::string FontFile2("FontFile2");
const std::string FontFile3("FontFile3");
const std::string Leading("Leading");
const std::string MaxWidth("MaxWidth");
const std::string MissingWidth("MissingWidth");
const std::string StemH("StemH");
const std::string XHeight("XHeight");
const std::string CharSet("CharSet");
const std::string Subtype("Subtype");
// Type1C and CIDFontType0C are Subtype values of a FontFile3 stream. They are not font subtypes
// and do not belong in the FontSubtype set.
const std::string Type1C("Type1C");
const std::string CIDFontType0C("CIDFontType0C");
}  // namespace FontDescriptor

namespace Encoding {
const std::string Encoding("Encoding");
const std::string BaseEncoding("BaseEncoding");
// The array mixes numbers and names: a number sets the code and each following name takes the next
// one, so 65, A, B assigns A to 65 and B to 66. Dropping a name shifts those after it.
const std::string Differences("Differences");
const std::string MacRomanEncoding("MacRomanEncoding");
const std::string MacExpertEncoding("MacExpertEncoding");
const std::string WinAnsiEncoding("WinAnsiEncoding");
// Belongs to a CMap stream, whereas BaseEncoding and Differences belong to the encoding dictionary
// of a simple font.
const std::string WMode("WMode");
}  // namespace Encoding

namespace Page {
const std::string Page("Page");
// MediaBox, CropBox, Resources and Rotate may be inherited through Parent. A missing entry on the
// page itself therefore does not mean there is no value, and the search has to go up the page
// tree.
const std::string Parent("Parent");
const std::string Annots("Annots");
const std::string ArtBox("ArtBox");
const std::string BleedBox("BleedBox");
const std::string Contents("Contents");
const std::string CropBox("CropBox");
const std::string MediaBox("MediaBox");
const std::string Resources("Resources");
const std::string Rotate("Rotate");
const std::string SeparationInfo("SeparationInfo");
const std::string Thumb("Thumb");
const std::string TrimBox("TrimBox");
const std::string Group("Group");
}  // namespace Page

namespace PageTree {
const std::string Pages("Pages");
// Counts the leaf pages below a node and not its direct children: a node with two subtrees of 3
// and 4 pages has Count 7. Adding or removing a page changes it in each ancestor.
const std::string Count("Count");
const std::string Kids("Kids");
const std::string Parent("Parent");
}  // namespace PageTree

namespace ProcSet {
// These are values listed in a ProcSet array, not dictionary keys. A presence test has to search
// the array instead of looking up an entry.
const std::string ImageB("ImageB");
const std::string ImageC("ImageC");
const std::string ImageI("ImageI");
const std::string Text("Text");
const std::string PDF("PDF");
}  // namespace ProcSet

namespace IdentityCMap {
// A hyphen cannot stand in a C++ identifier, hence the underscore; the text must keep the hyphen,
// as these are predefined CMap names matched exactly.
const std::string Identity_H("Identity-H");
const std::string Identity_V("Identity-V");
}  // namespace IdentityCMap

namespace XObject {
const std::string XObject("XObject");
const std::string Subtype("Subtype");
const std::string ColorSpace("ColorSpace");
// Image, Form and PS are values of Subtype, mixed here with keys. The Image and Form strings are
// unrelated to the namespaces of the same names below.
const std::string Image("Image");
const std::string Form("Form");
const std::string PS("PS");
const std::string Name("Name");
const std::string OPI("OPI");
const std::string ImageMask("ImageMask");
const std::string Level1("Level1");
const std::string Vorn_ICCProfileFromFile("Vorn_ICCProfileFromFile");
const std::string Alternates("Alternates");
}  // namespace XObject

namespace Image {
const std::string BitsPerComponent("BitsPerComponent");
const std::string ColorSpace("ColorSpace");
// Holds a minimum and maximum for each colour component, so an RGB image needs six numbers. For a
// one-bit grey image, 0 1 is the default and 1 0 inverts it.
const std::string Decode("Decode");
const std::string Height("Height");
const std::string ID("ID");
const std::string ImageMask("ImageMask");
const std::string Intent("Intent");
const std::string Interpolate("Interpolate");
const std::string Mask("Mask");
const std::string Name("Name");
const std::string OPI("OPI");
const std::string PZ("PZ");
const std::string Width("Width");
// When an image has both SMask and Mask, SMask takes precedence, so adding a Mask to such an image
// has no visible effect where soft masks are supported.
const std::string SMask("SMask");
// Found in the dictionary of the soft-mask image, not in that of the image it masks.
const std::string Matte("Matte");
const std::string DefaultForPrinting("DefaultForPrinting");
const std::string Metadata("Metadata");
}  // namespace Image

namespace InlineImage {
// Short spellings such as AHx and BPC are understood in inline images and are not interchangeable
// with the full names used by image XObjects. Intent has no short form, so its text equals the one
// in Image. The group mixes keys with filter and colour space values.
const std::string AHx("AHx");
const std::string A85("A85");
const std::string BPC("BPC");
const std::string CCF("CCF");
const std::string CMYK("CMYK");
const std::string CS("CS");
const std::string DCT("DCT");
const std::string D("D");
const std::string DP("DP");
const std::string F("F");
const std::string Fl("Fl");
const std::string G("G");
const std::string H("H");
const std::string I("I");
const std::string IM("IM");
const std::string Intent("Intent");
const std::string LZW("LZW");
const std::string RGB("RGB");
const std::string RL("RL");
const std::string W("W");
}  // namespace InlineImage

namespace Form {
// BBox is given in the form's own space, before Matrix is applied. With a Matrix that scales by 2,
// a box edge at 10 lands at 20, so bounds on the page need both entries.
const std::string BBox("BBox");
const std::string FormType("FormType");
const std::string Matrix("Matrix");
const std::string Name("Name");
const std::string Resources("Resources");
const std::string XUID("XUID");
const std::string OPI("OPI");
// A form that carries PieceInfo also needs LastModified, which is compared with the date in the
// private data to tell whether that data is still current.
const std::string PieceInfo("PieceInfo");
const std::string Private("Private");
const std::string LastModified("LastModified");
const std::string Ref("Ref");
const std::string Group("Group");
}  // namespace Form

namespace TransparencyGroup {
// A value that marks a group as a transparency group; the other strings here are keys of the group
// dictionary.
const std::string Transparency("Transparency");
const std::string S("S");
const std::string CS("CS");
const std::string I("I");
const std::string K("K");
}  // namespace TransparencyGroup

namespace OPI {
const std::string Version("Version");
// The identifiers spell the dot as an underscore and start with a letter because C++ requires it.
// As text, "1.3" and "2.0" are names used as keys in an OPI dictionary, so they must not be
// written as numbers.
const std::string V1_3("1.3");
const std::string V2_0("2.0");
const std::string F("F");
const std::string ID("ID");
const std::string Comments("Comments");
const std::string Size("Size");
const std::string CropRect("CropRect");
const std::string CropFixed("CropFixed");
const std::string Position("Position");
const std::string Resolution("Resolution");
const std::string ColorType("ColorType");
const std::string Color("Color");
const std::string Tint("Tint");
const std::string Overprint("Overprint");
const std::string ImageType("ImageType");
const std::string GrayMap("GrayMap");
const std::string Transparency("Transparency");
const std::string Tags("Tags");
const std::string MainImage("MainImage");
const std::string Inks("Inks");
const std::string IncludedImageDimensions("IncludedImageDimensions");
const std::string IncludedImageQuality("IncludedImageQuality");
}  // namespace OPI

namespace RenderingIntent {
// A reader that does not recognise an intent falls back to this one, so a misspelt name changes
// the colours without raising an error.
const std::string RelativeColorimetric("RelativeColorimetric");
const std::string AbsoluteColorimetric("AbsoluteColorimetric");
const std::string Perceptual("Perceptual");
const std::string Saturation("Saturation");
}  // namespace RenderingIntent

namespace Pattern {
const std::string Pattern("Pattern");
const std::string BBox("BBox");
const std::string ExtGState("ExtGState");
const std::string Matrix("Matrix");
const std::string PatternType("PatternType");
const std::string PaintType("PaintType");
const std::string Resources("Resources");
// Used by shading patterns, as is ExtGState, whereas BBox, PaintType, TilingType and the two steps
// belong to tiling patterns. PatternType has to be read first to know which keys apply.
const std::string Shading("Shading");
const std::string Subtype("Subtype");
const std::string TilingType("TilingType");
// The steps are spacings, separate from the size of BBox: a cell 10 wide with XStep 12 leaves gaps
// of 2, and XStep 8 makes cells overlap. They may be negative but not zero.
const std::string XStep("XStep");
const std::string YStep("YStep");
const std::string XUID("XUID");
}  // namespace Pattern

namespace SeparationInfo {
const std::string DeviceColorant("DeviceColorant");
const std::string ColorSpace("ColorSpace");
// An array of page objects that are separations of one document page, unlike the Pages key of the
// catalog, which leads to the page tree.
const std::string Pages("Pages");
}  // namespace SeparationInfo

namespace Shading {
const std::string AntiAlias("AntiAlias");
const std::string BBox("BBox");
const std::string Background("Background");
// CPDF_MeshShading.cpp writes BitsPerFlag, Decode, Function and other keys as literals of its own.
// Changing the text here would not reach them, so both spellings have to stay equal.
const std::string BitsPerFlag("BitsPerFlag");
const std::string BitsPerComponent("BitsPerComponent");
const std::string BitsPerCoordinate("BitsPerCoordinate");
const std::string ColorSpace("ColorSpace");
const std::string Coords("Coords");
const std::string Decode("Decode");
const std::string Domain("Domain");
const std::string Extend("Extend");
const std::string Function("Function");
const std::string Matrix("Matrix");
const std::string ShadingType("ShadingType");
// Needed by lattice meshes, type 5, which have no flags to mark where a row ends.
const std::string VerticesPerRow("VerticesPerRow");
}  // namespace Shading

namespace ResourceCategory {
const std::string ColorSpace("ColorSpace");
const std::string Font("Font");
const std::string ExtGState("ExtGState");
const std::string Shading("Shading");
const std::string Pattern("Pattern");
// Unlike the other categories, whose entries are dictionaries keyed by resource name, this one is
// an array of names. Code that walks the categories in one loop has to treat it apart.
const std::string ProcSet("ProcSet");
const std::string Properties("Properties");
const std::string XObject("XObject");
}  // namespace ResourceCategory

namespace ColorSpace {
const std::string Alternate("Alternate");
const std::string BlackPoint("BlackPoint");
const std::string CalGray("CalGray");
const std::string CalRGB("CalRGB");
// The device spaces can stand as a bare name, while families such as ICCBased, Indexed and
// Separation are the first element of an array. Reading a colour space therefore starts with a
// check of the object's type.
const std::string DeviceCMYK("DeviceCMYK");
const std::string DeviceGray("DeviceGray");
const std::string DeviceN("DeviceN");
const std::string DeviceRGB("DeviceRGB");
const std::string Gamma("Gamma");
const std::string ICCBased("ICCBased");
const std::string Indexed("Indexed");
const std::string Lab("Lab");
const std::string Matrix("Matrix");
const std::string N("N");
const std::string Range("Range");
const std::string Separation("Separation");
const std::string Pattern("Pattern");
const std::string WhitePoint("WhitePoint");
const std::string Colorants("Colorants");
// The three Default names are keys in the ColorSpace resources. When present they replace the
// matching device space, so DeviceRGB content may be painted through another space.
const std::string DefaultGray("DefaultGray");
const std::string DefaultRGB("DefaultRGB");
const std::string DefaultCMYK("DefaultCMYK");
// Repeats the text of N, as Range_2 and Range_3 repeat Range. The suffixed constants cannot be
// told apart by comparing strings.
const std::string N_2("N");
const std::string Range_2("Range");
const std::string Range_3("Range");
}  // namespace ColorSpace

namespace Colorant {
const std::string Gray("Gray");
const std::string Red("Red");
const std::string Green("Green");
const std::string Blue("Blue");
const std::string Cyan("Cyan");
const std::string Magenta("Magenta");
const std::string Yellow("Yellow");
const std::string Black("Black");
// All and None are reserved in Separation spaces: All addresses every colorant at once and None
// leaves no marks. Neither may be treated as the name of an ordinary ink.
const std::string All("All");
const std::string None("None");
}  // namespace Colorant

namespace Function {
const std::string BitsPerSample("BitsPerSample");
// Stitching three functions needs two Bounds values and six Encode numbers, a pair for each
// function. Adding a function means extending all three arrays together.
const std::string Bounds("Bounds");
const std::string Decode("Decode");
const std::string Domain("Domain");
const std::string C0("C0");
const std::string C1("C1");
const std::string Encode("Encode");
const std::string FunctionType("FunctionType");
const std::string Functions("Functions");
const std::string N("N");
const std::string Order("Order");
const std::string Range("Range");
// One sample count per input, and the data length follows from the product: Size 4 4 with three
// outputs of 8 bits takes 4 * 4 * 3 = 48 bytes.
const std::string Size("Size");
}  // namespace Function

namespace ExtGState {
const std::string Type("Type");
// Equal in text to Type above. In BG2, HT2, TR2 and UCR2 below, by contrast, the digit has no
// underscore and is part of the key.
const std::string Type_2("Type");
const std::string BG("BG");
const std::string BG2("BG2");
const std::string D("D");
const std::string Font("Font");
const std::string FL("FL");
const std::string HT("HT");
const std::string HT2("HT2");
const std::string HTP("HTP");
const std::string LC("LC");
const std::string LJ("LJ");
const std::string LW("LW");
const std::string ML("ML");
const std::string OP("OP");
const std::string OPM("OPM");
// Differs from OP in case alone, as ca does from CA below. These are separate entries, so setting
// one must not be taken as setting the other.
const std::string op("op");
const std::string RI("RI");
const std::string SA("SA");
const std::string SM("SM");
const std::string TR("TR");
const std::string TR2("TR2");
const std::string UCR("UCR");
const std::string UCR2("UCR2");
const std::string ca("ca");
const std::string CA("CA");
const std::string SMask("SMask");
const std::string AIS("AIS");
const std::string BM("BM");
const std::string TK("TK");
}  // namespace ExtGState

namespace SoftMask {
const std::string S("S");
const std::string G("G");
const std::string BC("BC");
const std::string TR("TR");
const std::string Default("Default");
// A name that can stand where a function is otherwise expected, so the reader has to test for it
// before parsing a function object.
const std::string Identity("Identity");
}  // namespace SoftMask

namespace BlendMode {
const std::string Normal("Normal");
// Gives the same result as Normal, so a test for plain painting has to accept both names.
const std::string Compatible("Compatible");
const std::string Multiply("Multiply");
const std::string Screen("Screen");
const std::string Overlay("Overlay");
const std::string SoftLight("SoftLight");
const std::string HardLight("HardLight");
const std::string ColorDodge("ColorDodge");
const std::string ColorBurn("ColorBurn");
const std::string Darken("Darken");
const std::string Lighten("Lighten");
const std::string Difference("Difference");
const std::string Exclusion("Exclusion");
// Hue, Saturation, Color and Luminosity combine all colour components together, while the modes
// above work on one component at a time. Code that blends channel by channel cannot handle these
// four.
const std::string Hue("Hue");
const std::string Saturation("Saturation");
const std::string Color("Color");
const std::string Luminosity("Luminosity");
}  // namespace BlendMode

namespace Halftone {
const std::string Halftone("Halftone");
const std::string HalftoneType("HalftoneType");
// A key in a halftone that collects one halftone per colorant; it supplies the one for colorants
// without an entry of their own.
const std::string Default("Default");
const std::string HalftoneName("HalftoneName");
const std::string HalftoneGrainExName("HalftoneGrainExName");
const std::string Frequency("Frequency");
const std::string Angle("Angle");
const std::string SpotFunction("SpotFunction");
const std::string TransferFunction("TransferFunction");
const std::string AccurateScreens("AccurateScreens");
}  // namespace Halftone

namespace AnnotType {
const std::string Annot("Annot");
const std::string Subtype("Subtype");
// A subtype value here, but a key in the Annot group, where it leads from an annotation to its
// popup.
const std::string Popup("Popup");
const std::string FreeText("FreeText");
const std::string Text("Text");
const std::string Ink("Ink");
const std::string Circle("Circle");
const std::string Square("Square");
const std::string Line("Line");
const std::string Stamp("Stamp");
const std::string StrikeOut("StrikeOut");
const std::string Underline("Underline");
const std::string Highlight("Highlight");
const std::string Link("Link");
const std::string Movie("Movie");
const std::string Sound("Sound");
const std::string FileAttachment("FileAttachment");
const std::string Widget("Widget");
const std::string TrapNet("TrapNet");
const std::string PrinterMark("PrinterMark");
}  // namespace AnnotType

namespace Annot {
// Four numbers for two diagonally opposite corners, in no guaranteed order. They need sorting
// before a width is taken: 50 and 10 would otherwise give -40.
const std::string Rect("Rect");
const std::string Contents("Contents");
const std::string Popup("Popup");
const std::string Parent("Parent");
const std::string Open("Open");
const std::string C("C");
const std::string T("T");
const std::string F("F");
// Eight numbers for each quadrilateral, so 16 numbers describe two. A length that is not a
// multiple of eight leaves an incomplete shape.
const std::string QuadPoints("QuadPoints");
const std::string AA("AA");
const std::string Name("Name");
const std::string BS("BS");
const std::string L("L");
const std::string AP("AP");
const std::string AS("AS");
const std::string N("N");
const std::string R("R");
const std::string D("D");
const std::string H("H");
const std::string I("I");
const std::string N_2("N");
const std::string O("O");
const std::string P("P");
const std::string M("M");
const std::string Dest("Dest");
const std::string A("A");
}  // namespace Annot

namespace Action {
const std::string Action("Action");
const std::string S("S");
const std::string GoTo("GoTo");
const std::string GoToR("GoToR");
const std::string Launch("Launch");
const std::string Thread("Thread");
const std::string URI("URI");
const std::string Sound("Sound");
const std::string Movie("Movie");
const std::string SetState("SetState");
const std::string Hide("Hide");
const std::string Named("Named");
const std::string SubmitForm("SubmitForm");
const std::string ResetForm("ResetForm");
const std::string ImportData("ImportData");
const std::string JavaScript("JavaScript");
// Holds a single action or an array of actions, each of which may have a Next of its own. Code
// that follows the chain has to handle both forms and guard against loops.
const std::string Next("Next");
const std::string T("T");
const std::string H("H");
const std::string AS("AS");
const std::string D("D");
const std::string D_2("D");
const std::string E("E");
const std::string X("X");
const std::string D_3("D");
const std::string U("U");
const std::string JS("JS");
}  // namespace Action

namespace BorderStyle {
const std::string S("S");
const std::string Border("Border");
// S, S_2 and S_3 share one text, and so do D and D_2. In a chain of comparisons the first match
// wins and a branch for a suffixed twin is unreachable.
const std::string S_2("S");
const std::string S_3("S");
const std::string D("D");
const std::string B("B");
const std::string I("I");
const std::string U("U");
const std::string W("W");
const std::string D_2("D");
}  // namespace BorderStyle

namespace AcroForm {
const std::string AcroForm("AcroForm");
const std::string Fields("Fields");
const std::string CO("CO");
// A set of bits and not an enumeration: 3 has both low bits set, so test each bit with a mask
// instead of comparing the whole number.
const std::string SigFlags("SigFlags");
const std::string FT("FT");
const std::string Btn("Btn");
const std::string Tx("Tx");
const std::string Ch("Ch");
const std::string Sig("Sig");
const std::string T("T");
const std::string Ff("Ff");
const std::string Kids("Kids");
// Form fields inherit attributes through Parent, so a lookup on the last field of a chain alone
// can miss a value set higher up.
const std::string Parent("Parent");
// An entry of the catalog's MarkInfo dictionary, not of the form dictionary that this group is
// named after.
const std::string Marked("Marked");
}  // namespace AcroForm

namespace Outline {
// Items form a doubly linked list: the parent holds First and Last, the siblings Prev and Next.
// Inserting an item means updating both neighbours, and the parent too when the item goes to
// either end.
const std::string First("First");
const std::string Last("Last");
// The sign carries the state: 3 is an open item with three visible descendants, -3 a closed one
// that would show three when opened. Code that needs the number has to take the absolute value.
const std::string Count("Count");
const std::string Title("Title");
const std::string Parent("Parent");
const std::string Prev("Prev");
const std::string Next("Next");
const std::string First_2("First");
const std::string Last_2("Last");
const std::string Count_2("Count");
const std::string Dest("Dest");
const std::string A("A");
const std::string SE("SE");
const std::string C("C");
const std::string F("F");
}  // namespace Outline

namespace OCGroup {
const std::string OC("OC");
const std::string Intent("Intent");
const std::string View("View");
const std::string Design("Design");
const std::string All("All");
// State values in capitals, unlike the On and Off endings of the policy names further down.
const std::string ON("ON");
const std::string OFF("OFF");
const std::string Creator("Creator");
const std::string OCGs("OCGs");
const std::string OCG("OCG");
const std::string Name("Name");
const std::string Usage("Usage");
const std::string OCMD("OCMD");
const std::string P("P");
// Four policies for deciding visibility from several groups. With one group on and another off,
// AnyOn and AnyOff hold, while AllOn and AllOff do not.
const std::string AllOn("AllOn");
const std::string AnyOn("AnyOn");
const std::string AnyOff("AnyOff");
const std::string AllOff("AllOff");
}  // namespace OCGroup

namespace OCUsage {
const std::string CreatorInfo("CreatorInfo");
const std::string Subtype("Subtype");
const std::string Artwork("Artwork");
const std::string Technical("Technical");
const std::string Language("Language");
const std::string Lang("Lang");
const std::string Preferred("Preferred");
const std::string Export("Export");
// Takes the ON and OFF values defined in OCGroup, as do PrintState and ViewState.
const std::string ExportState("ExportState");
const std::string Zoom("Zoom");
// Lower case in the standard too. The range includes min and excludes max, so with min 1 and max 2
// a zoom of 1 matches and a zoom of 2 does not.
const std::string max("max");
const std::string min("min");
const std::string Print("Print");
const std::string Subtype_2("Subtype");
const std::string PrintState("PrintState");
const std::string View("View");
const std::string ViewState("ViewState");
const std::string User("User");
const std::string Name("Name");
const std::string Type("Type");
const std::string Ind("Ind");
const std::string Ttl("Ttl");
const std::string Org("Org");
const std::string PageElement("PageElement");
const std::string Subtype_3("Subtype");
const std::string HF("HF");
const std::string FG("FG");
const std::string BG("BG");
const std::string L("L");
const std::string AS("AS");
}  // namespace OCUsage

namespace OCUsageApplication {
// Event accepts View, Print or Export. The remaining names are usage categories, and the three
// event names can be categories as well.
const std::string Event("Event");
const std::string View("View");
const std::string Print("Print");
const std::string Export("Export");
const std::string Zoom("Zoom");
const std::string User("User");
const std::string Language("Language");
const std::string Category("Category");
}  // namespace OCUsageApplication

namespace OCConfig {
const std::string D("D");
const std::string Configs("Configs");
const std::string Name("Name");
const std::string BaseState("BaseState");
// A BaseState value that leaves groups as they are, which suits alternate configurations; the
// default configuration starts from ON.
const std::string Unchanged("Unchanged");
const std::string Order("Order");
const std::string ListMode("ListMode");
// AllPages and VisiblePages are values of ListMode, not keys.
const std::string AllPages("AllPages");
const std::string VisiblePages("VisiblePages");
// Each inner array is a set in which at most one group should be on, so turning one on turns the
// others off. A group may appear in more than one set.
const std::string RBGroups("RBGroups");
const std::string D_2("D");
const std::string Configs_2("Configs");
}  // namespace OCConfig

namespace NameTree {
// Built like a number tree, but Names holds string keys in sorted order. A lookup relies on that
// order and on Limits, so an unsorted insertion can make entries impossible to find.
const std::string Kids("Kids");
const std::string Names("Names");
const std::string Limits("Limits");
}  // namespace NameTree

namespace Destination {
// The name decides how many operands follow it in the destination array: XYZ takes left, top and
// zoom, Fit none and FitR four. A null operand of XYZ keeps the viewer's current value.
const std::string XYZ("XYZ");
const std::string Fit("Fit");
const std::string FitH("FitH");
const std::string FitV("FitV");
const std::string FitR("FitR");
const std::string FitB("FitB");
const std::string FitBH("FitBH");
const std::string FitBV("FitBV");
const std::string D("D");
const std::string F("F");
}  // namespace Destination

namespace PrivateKey {
// The prefixed keys are not part of the PDF standard, so a mistake in their spelling shows up only
// as data that is not found. Renaming one cuts off the entries in files already written.
const std::string VORN_Recipe("VORN_Recipe");
const std::string VORN_Flag("VORN_Flag");
const std::string VORN_Preflight("VORN_Preflight");
const std::string VORN_ViewAlternatesExist("VORN_ViewAlternatesExist");
const std::string VORN_ViewAlternate("VORN_ViewAlternate");
const std::string VORN_CompositeOnlyViewAlternate("VORN_CompositeOnlyViewAlternate");
const std::string VORN_AlternateDocSize("VORN_AlternateDocSize");
const std::string VORN_FluxidVer("VORN_FluxidVer");
const std::string VORN_Recombined("VORN_Recombined");
const std::string MorvantaBypassProxyVersion("MorvantaBypassProxyVersion");
const std::string MorvantaBypassProxyName("MorvantaBypassProxyName");
const std::string MorvantaBypassProxyOPIFlag("MorvantaBypassProxyOPIFlag");
const std::string VORN_MissingImages("VORN_MissingImages");
const std::string VORN_PageMissingFontList("VORN_PageMissingFontList");
const std::string VORN_BadOPIEntries("VORN_BadOPIEntries");
const std::string VORN_RefinedWithErrors("VORN_RefinedWithErrors");
const std::string VORN_SubPageElementId("VORN_SubPageElementId");
const std::string VORN_DMLastModified("VORN_DMLastModified");
const std::string VORN_Tools("VORN_Tools");
const std::string Geometry("Geometry");
const std::string ModDate("ModDate");
}  // namespace PrivateKey

namespace ResourcePrefix {
// The standard gives these no meaning as resource names: such a name is free to choose and has to
// be unique only within its category of one resource dictionary. The same name may occur under
// both Font and Pattern.
const std::string GS("GS");
const std::string CS("CS");
const std::string F("F");
const std::string Pat("Pat");
const std::string Prop("Prop");
const std::string Sh("Sh");
const std::string XObj("XObj");
const std::string Fm("Fm");
const std::string Im("Im");
}  // namespace ResourcePrefix

namespace PrivateKey2 {
const std::string VORN_Orientation("VORN_Orientation");
const std::string VORN_ScaleFactor("VORN_ScaleFactor");
const std::string HDAG_Tools("HDAG_Tools");
const std::string SaveContents("SaveContents");
const std::string SaveResource("SaveResource");
const std::string RefineStatus("RefineStatus");
const std::string Messages("Messages");
const std::string Id("Id");
const std::string Text("Text");
const std::string Severity("Severity");
const std::string Originator("Originator");
// VornImages and VornMissingImages are spelt in mixed case without an underscore, unlike the VORN_
// keys around them. Bringing them into line would change the keys.
const std::string VornImages("VornImages");
const std::string VornMissingImages("VornMissingImages");
const std::string VORN_RasterImage("VORN_RasterImage");
const std::string Colors("Colors");
const std::string Name("Name");
const std::string VORN_CepsData("VORN_CepsData");
const std::string PageletContainer("PageletContainer");
const std::string Attributes("Attributes");
const std::string IsAMScreened("IsAMScreened");
const std::string VORN_StartCepsData("VORN_StartCepsData");
const std::string VORN_EndCepsData("VORN_EndCepsData");
const std::string CepsDataValidation("CepsDataValidation");
const std::string QTX_LineworkLayer("QTX_LineworkLayer");
const std::string QTX_ContoneLayer("QTX_ContoneLayer");
}  // namespace PrivateKey2

namespace PDFX {
const std::string GTS_PDFXVersion("GTS_PDFXVersion");
const std::string GTS_PDFXConformance("GTS_PDFXConformance");
// GTS_PDFX is a value that marks an output intent, whereas the two longer names above are keys of
// the document information dictionary.
const std::string GTS_PDFX("GTS_PDFX");
const std::string OutputIntents("OutputIntents");
// The singular is the Type value of one element; the plural above is the catalog key of the array
// that holds them.
const std::string OutputIntent("OutputIntent");
const std::string OutputConditionIdentifier("OutputConditionIdentifier");
const std::string OutputCondition("OutputCondition");
const std::string RegistryName("RegistryName");
const std::string DestOutputProfile("DestOutputProfile");
}  // namespace PDFX

namespace PDFXVersion {
// These are text values, not names, so the slash is part of the text. A PDF/X-1a:2001 file uses
// two of them: this one as its version and PDF_X_1a_2001 as its conformance.
const std::string PDF_X_1_2001("PDF/X-1:2001");
const std::string PDF_X_1a_2001("PDF/X-1a:2001");
const std::string PDF_X_3_2002("PDF/X-3:2002");
}  // namespace PDFXVersion

namespace KeyAccess {
// Ends in a space, like the next message, so that a key can be appended directly: adding Type
// gives "Error reading from key Type".
const std::string ErrorReadingFromKey("Error reading from key ");
const std::string ErrorWritingToKey("Error writing to key ");
const std::string None("None");
}  // namespace KeyAccess

}  // namespace CPDF_NameConstants
