/*
 * Turns an element type code into its display text by indexing a constant table.
 */
#include "CPDE/CPDE_ElementType.h"

const char* CPDE_ElementTypeName(int type) {
    static const char* const kNames[] = {"",
                                         "Form XObject",
                                         "Image XObject",
                                         "Inline Image",
                                         "Mark Point",
                                         "Path",
                                         "PostScript XObject",
                                         "Raw PDF Operator",
                                         "Shading",
                                         "Text Object",
                                         "Text String"};
    // The range check guards the indexing: 5 gives "Path", while -1 or 11 gives the empty text
    // instead of reading outside the array.
    return type >= 1 && type <= 10 ? kNames[type] : "";
}
