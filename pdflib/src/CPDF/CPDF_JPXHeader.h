#pragma once
// What a JPEG 2000 image says of itself: its size, the number of colour
// channels, their bit depth and the device space that many channels make. A
// JPXDecode image may leave /BitsPerComponent and /ColorSpace out of its
// dictionary (the data carry them); the image parameters then take them from
// here. Reads the boxes of a JP2 file (the image header, bit depths, palette
// and channel definitions) or the SIZ marker of a bare codestream.
#include <cstdint>
#include <string>

#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_JPXHeader {
public:
    // The device space of the colour channels, by their number (1, 3 or 4).
    enum Space { kUnknown = 0, kGray = 1, kRGB = 3, kCMYK = 4 };

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Channels that carry colour (opacity channels and the palette's
    // indices not counted; a palette's columns counted instead).
    int colorChannels = 0;
    // The bit depth of the first colour channel (1 to 38).
    int bitsPerComponent = 0;
    Space space = kUnknown;

    // Reads the header of a JPEG 2000 stream; false when the stream's only
    // filter is not JPXDecode or its header cannot be read (nothing thrown).
    static bool Read(const GLOB_Object& stream, CPDF_JPXHeader& out);
    // Parses the header from the data's first bytes, reading at most
    // kMaxHeaderBytes of the raw data.
    static bool Read(const GLOB_StreamData& data, CPDF_JPXHeader& out);
    // Parses a header from bytes (a JP2 file or a codestream).
    static bool Parse(const std::string& bytes, CPDF_JPXHeader& out);

    // Whether the stream's only filter is JPXDecode, whose data no filter
    // of ours decodes.
    static bool IsJPX(const GLOB_Object& stream);
    static bool IsJPX(const GLOB_StreamData& data);

    // The device family name of the space ("DeviceGray", "DeviceRGB",
    // "DeviceCMYK"); empty when unknown.
    std::string SpaceName() const;

    // Header boxes lie at the start of the data; a header not found in this
    // many bytes is not read.
    static constexpr std::size_t kMaxHeaderBytes = 1 << 20;
};
