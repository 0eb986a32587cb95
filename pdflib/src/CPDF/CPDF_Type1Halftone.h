#pragma once
// A type 1 halftone: one screen given by frequency, angle and spot function
// (a predefined name or a function), with an optional transfer function.
// Every property lives in the halftone dictionary; the accessors read and
// write its entries.
#include <string>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_HalftoneCore.h"
#include "GLOB/GLOB_Doc.h"

class CPDF_Type1Halftone : public CPDF_HalftoneCore {
public:
    explicit CPDF_Type1Halftone(const GLOB_Object& obj) : CPDF_HalftoneCore(obj) {}
    // A new indirect halftone dictionary in doc.
    CPDF_Type1Halftone(GLOB_Doc& doc, double frequency, double angle, const std::string& spotFunction,
                       const std::string& halftoneName);
    CPDF_Type1Halftone(const CPDF_Type1Halftone&) = default;
    ~CPDF_Type1Halftone() override = default;

    std::ostream& Dump(std::ostream& os) const override;
    bool Validate(const GLOB_Object& obj, std::string& message) const override;

    // Frequency and Angle must be present (a valid halftone has both).
    double GetFrequency() const;
    // The stored angle through ConvertAngle.
    double GetAngle() const;
    GLOB_Object GetSpotFunction() const;
    bool GetAccurateScreens() const;
    // A null object when there is none.
    GLOB_Object GetTransferFunction() const;
    // The empty string when there is none.
    std::string GetHalftoneName() const;

    void SetFrequency(int frequency);
    void SetFrequency(double frequency);
    // Stores ConvertAngle(angle) as a real.
    void SetAngle(int angle);
    void SetAngle(double angle);
    void SetSpotFunction(const std::string& name);
    void SetSpotFunction(const CPDF_Function& function);
    // true puts AccurateScreens true; false removes the entry.
    void SetAccurateScreens(bool accurate);
    void SetIdentityTransfer();
    // Removes TransferFunction for a handle without a function.
    void SetTransferFunction(const CPDF_Function& function);
    void SetHalftoneName(const std::string& name);

    // The 21 predefined spot functions and Default.
    static bool IsValidSpotFunctionName(const std::string& name);
    // 90 - angle, reduced into [0, 180). The mapping is its own inverse, so
    // it serves reading and writing alike.
    static double ConvertAngle(double angle);

private:
    GLOB_Object Entries() const { return EntriesOf(m_object); }
};
