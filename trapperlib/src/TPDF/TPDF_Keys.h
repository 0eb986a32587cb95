#pragma once
// The keys and name texts of the trap and screening information, one
// module-wide constant each, built by static initialisation and kept until
// the library is unloaded. Comparisons with them are exact and
// case-sensitive. Code that runs during static initialisation must not use
// them.
#include <string>

namespace TPDF_Keys {

// Page trap information.
extern const std::string TrapInfo;
extern const std::string HasTraps;
extern const std::string HasComplexBitmaps;

// Trapping information.
extern const std::string T;
extern const std::string D;
extern const std::string TP;
extern const std::string TR;
extern const std::string Version;
extern const std::string TRAPPARAMS;
extern const std::string JTPPARAMS;

// Root key of a trap-parameter file.
extern const std::string VORN_TrappingDetails;

// Colorant details and device colorants.
extern const std::string CD;
extern const std::string TO;
extern const std::string CN;
extern const std::string CT;
extern const std::string ND;

// Trapping parameters.
extern const std::string STL;
extern const std::string TCS;
extern const std::string TW;
extern const std::string VORN_TWY;
extern const std::string VORN_CDL;
extern const std::string VORN_TRAPSHAPING;
extern const std::string VORN_LINEJOIN;
extern const std::string VORN_LINESPLIT;
extern const std::string VORN_MLIMIT;
extern const std::string VORN_OCL;
extern const std::string SL;
extern const std::string VORN_SLTHRESH;
extern const std::string BCL;
extern const std::string BDL;
extern const std::string BW;
extern const std::string VORN_BFSOL;
extern const std::string VORN_OPBG;
extern const std::string VORN_OPBB;
extern const std::string VORN_BSWOL;
extern const std::string VORN_SFSRL;
extern const std::string VORN_SFTWR;
extern const std::string IIT;
extern const std::string IR;
extern const std::string ITO;
extern const std::string ITP;
extern const std::string VORN_ITI;
extern const std::string VORN_BITMAP;
extern const std::string VORN_BITMAPTIMEOUT;
extern const std::string VORN_CLICHO;
extern const std::string VORN_MITCOR;
extern const std::string VORN_KEEPAWAY;
extern const std::string VORN_KEEPAWAYDIR;
extern const std::string VORN_BNDRYRETRAP;
extern const std::string VORN_OBJRETRAP;
extern const std::string VORN_TEXTGROUPING;
extern const std::string VORN_TRAPTILINGPATTERN;
extern const std::string VORN_TRAPANNOTALLOWED;
extern const std::string CZD;

// Colorant zone details.
extern const std::string VORN_BINK;

// Trap marks: the properties' trap text or array, the paint-after
// identifier of the array form, and the true and false names.
extern const std::string P;
extern const std::string O;
extern const std::string TrueName;   // "T"
extern const std::string FalseName;  // "F"

// Screening information of a page and of objects.
extern const std::string GrainExInfo;
extern const std::string HasObjectScreens;
extern const std::string HasCustomScreens;
extern const std::string ScreensHaveChange;
extern const std::string VORN_GrainExScreenName;
extern const std::string HT;
extern const std::string VORN_ElementScreened;
extern const std::string VORN_PageScreened;

// Keys of screen-system descriptions.
extern const std::string ScreenSystems;
extern const std::string ScreenSystem;
extern const std::string Calibrations;
extern const std::string Calibration;
extern const std::string Colorant;
extern const std::string DotShape;
extern const std::string MinDotSize;
extern const std::string name;
extern const std::string mappedName;
extern const std::string description;
extern const std::string calibration;
extern const std::string harmony;
extern const std::string overwriteCalibration;
extern const std::string reassignAngles;
extern const std::string frequency;
extern const std::string highlight;
extern const std::string screenName;
extern const std::string displayName;
extern const std::string shadow;
extern const std::string hyperflex;
extern const std::string spotFunction;
extern const std::string morvantaName;
extern const std::string angle;

// The trap-marker annotation of a trapped page.
extern const std::string TrapMarkerName;   // "VornTrap"
extern const std::string TrapMarkerTitle;  // "vorn"
// xmin, ymin, xmax, ymax
extern const double TrapMarkerRect[4];
extern const double TrapMarkerPopupRect[4];

}  // namespace TPDF_Keys
