#pragma once
// The input of images, masks and shadings (see TENG_ImageRecord.h).
#include <string>
#include <vector>

#include "CPDF/CPDF_PathList.h"
#include "CPDF/CPDF_Shading.h"
#include "GRPH/GRPH_Matrix.h"
#include "REND/REND_OneBitBitmap.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_ElementInput.h"
#include "TENG/TENG_ImageRecord.h"

class CPDE_Element;
class CPDF_Pattern;

// The cores, made over the context's inks at its image resolution.
TENG_ImageProcessor make_processor_core(const TENG_Context& c, const CPDE_Element& e);
TENG_ImageProcessor make_mask_core_pair(const TENG_Context& c, const CPDE_Element& e, const CPDE_Element& e2);
TENG_ImageProcessor make_shading_core(const TENG_Context& c, const CPDF_Shading& shading, const GRPH_Matrix& matrix,
                                      bool overprint, const CPDF_PathList& clips);

// 1 with how = 1 (traced) or 2 (the image rectangle), 0 when not entered.
int mask_outline(const CPDE_Element& e, const GRPH_Matrix& ctm, TENG_SpathSet& o, TENG_BmpBailOut& record, int& how,
                 TENG_SpathSet& w1, TENG_SpathSet& w2);
// The image, mask and shading inputs: the outline in o (t), the descriptor,
// the object made, and the work sets (k, s, w1, w2).
int input_mask(const TENG_InputElements& elements, TENG_SpathSet& o, TENG_Descriptor& desc, TENG_Context& c,
               const TENG_ObjectInput& input, TENG_SpathSet& k, TENG_SpathSet& w1);
int input_image(const TENG_InputElements& elements, TENG_SpathSet& o, TENG_Descriptor& desc, TENG_Context& c,
                const TENG_ObjectInput& input, TENG_SpathSet& k, TENG_SpathSet& w1, TENG_SpathSet& w2);
// The object of an image processor's outline in o, read under the rules.
int insert_processed_object(const TENG_InputElements& elements, TENG_SpathSet& o, const TENG_Descriptor& desc,
                            const TENG_OutlineRules& rules, TENG_Context& c, const TENG_ObjectInput& input,
                            TENG_SpathSet& scratch);
void register_processor(const TENG_ImageProcessor& handle, const GRPH_Matrix& matrix, TENG_Context& c, int object);
bool find_processor(const TENG_ImageProcessor& handle, const std::vector<TENG_ImageRecord>& records, int& index);
int shading_pattern_paint(const TENG_InputElements& elements, TENG_SpathSet& t, TENG_Descriptor& desc, bool stroked,
                          TENG_Context& c, const TENG_ObjectInput& input, TENG_SpathSet& s, TENG_SpathSet& w1);
void pattern_overprint(const CPDF_Pattern& pattern, bool fill, int& given, bool& value);
// A shading painted under a matrix, with its overprint.
struct TENG_ShadingPaint {
    const CPDF_Shading& shading;
    bool overprint;
    const GRPH_Matrix& matrix;
};
int input_shading(const TENG_ShadingPaint& paint, TENG_SpathSet& t, TENG_Descriptor& desc, TENG_Context& c,
                  const TENG_ObjectInput& input, TENG_SpathSet& s, TENG_SpathSet& w1);
int shading_outline(const CPDF_Shading& shading, const GRPH_Matrix& matrix, TENG_SpathSet& t, TENG_SpathSet& s,
                    TENG_SpathSet& w1, int& own);
REND_OneBitBitmap processor_mask_bitmap(const TENG_ImageRecord& record);
// Blends rendered into images get their cores through this glue (true once
// it is in place).
bool TENG_BlendImageCoreInstalled();
