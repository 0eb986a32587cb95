#pragma once

namespace pdfhost {

// The plug-ins' dialogs and items that the sub-commands answer, named as
// the plug-ins' resources name them: a dialog by its name, an item by the
// text it shows (a dialog step takes an item's text or its number).
inline constexpr char kMergeDialog[] = "VORN:MergeDialog";
inline constexpr char kMergeSourceList[] = "1101";  // the popup of open documents to merge from (it shows no text)
inline constexpr char kMergeButton[] = "Merge";
// The merge plug-in's tool, which selects objects of a merged document.
inline constexpr char kMergeTool[] = "VORN:DMRG_Merge";
inline constexpr char kOutputDialog[] = "VORN:OutputDialog";
inline constexpr char kBrowseButton[] = "Browse...";
inline constexpr char kTrapsAsShown[] = "Apply traps exactly as shown on the Output layers";
inline constexpr char kTrapsAdjusted[] = "Adjust existing traps and trap new borders";
inline constexpr int kTrapsAdjustedItem = 1205;  // the same item, for the check that it is offered
inline constexpr char kCompareDialog[] = "VORN:CompareDialog";
inline constexpr char kCompareByObjects[] = "Object differences (fast)";
inline constexpr char kCompareByInks[] = "Ink differences (slower)";
inline constexpr char kCompareButton[] = "Compare";
// The output run's messages ("E  page 1 : ..."), as its messages dialog lists them.
inline constexpr char kOutputMessagesDialog[] = "VORN:OutputErrorDialog";
inline constexpr int kOutputMessagesList = 1303;
// The compare's report note on each page of its result (a stamp of this
// /Name): its text starts with a section of the errors and one of the
// warnings of the page, where it has any, each a heading such as
// "1 WARNING(S) occurred during processing" over a rule of '='.
inline constexpr char kCompareReportNote[] = "Ostreviant";
// The merge's report note on each page of the merged document, in the same
// form (its lines end with carriage returns).
inline constexpr char kMergeReportNote[] = "Lumerant";
inline constexpr char kReportErrorsHeading[] = " ERROR(S) occurred during processing";
inline constexpr char kReportWarningsHeading[] = " WARNING(S) occurred during processing";
// The compare's warning on a page whose inputs print different annotations
// (a difference, though annotations are not compared object by object).
inline constexpr char kAnnotationsDifferWarning[] =
    "The inputs print different annotations on this page; annotations are not compared.";

}  // namespace pdfhost
