#pragma once
// DeviceGray objects of one constant gray level, made in a given document:
// a 1x1 image or inline image, an Indexed space whose entries are all one
// value, a shading with another shading's geometry that paints one level,
// and a sampled function that returns one value. Separation uses them for
// the blank (all-white) objects of inks an object does not use.
#include <cstdint>

#include "CPDF/CPDF_InlineImage.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class PDFU_DeviceGrayObjectUtils {
public:
    // floor(level * 255 + 0.5), clamped to 0 ... 255.
    static uint8_t LevelToByte(double level);

    // ShadingType, ColorSpace /DeviceGray, BBox, AntiAlias and the geometry
    // entries of the type; never Function or Background.
    static void CopyShadingEntries(const GLOB_Object& source, GLOB_Object& target);
    static GLOB_Object ConstantImage(uint8_t value, GLOB_Doc& doc);
    static GLOB_Object ConstantImage(double level, GLOB_Doc& doc) { return ConstantImage(LevelToByte(level), doc); }
    static CPDF_InlineImage ConstantInlineImage(uint8_t value, GLOB_Doc& doc);
    static CPDF_InlineImage ConstantInlineImage(double level, GLOB_Doc& doc) {
        return ConstantInlineImage(LevelToByte(level), doc);
    }
    // [/Indexed /DeviceGray n-1 table] with n (1 ... 256) entries of the value.
    static GLOB_Object ConstantIndexedSpace(int entries, uint8_t value, GLOB_Doc& doc, bool encode);
    static GLOB_Object ConstantIndexedSpace(int entries, double level, GLOB_Doc& doc, bool encode) {
        return ConstantIndexedSpace(entries, LevelToByte(level), doc, encode);
    }
    static GLOB_Object ConstantShading(const GLOB_Object& source, double level, GLOB_Doc& doc, bool encode);
    static GLOB_Object ConstantFunction(const GLOB_Object& domain, double level, GLOB_Doc& doc);

    // The shading type of a shading dictionary or stream (1 ... 7), with the
    // errors of CopyShadingEntries for anything else.
    static int ShadingTypeOf(const GLOB_Object& shading);
};
