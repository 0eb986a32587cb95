#pragma once
// Colour spaces refer to other spaces (bases, alternates, attribute
// separations); a file can make them refer to themselves through indirect
// references. Every operation that descends into another space holds one of
// these guards, so that such a loop ends in a colour-space error (1128003)
// instead of exhausting the stack.
class iCPDF_ColorSpaceNesting {
public:
    static constexpr int kMaxDepth = 32;
    iCPDF_ColorSpaceNesting();
    ~iCPDF_ColorSpaceNesting();
    iCPDF_ColorSpaceNesting(const iCPDF_ColorSpaceNesting&) = delete;
    iCPDF_ColorSpaceNesting& operator=(const iCPDF_ColorSpaceNesting&) = delete;
    static int Depth();
};
