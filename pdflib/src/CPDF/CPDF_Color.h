#pragma once
// A colour value: an ordered list of components without a colour space.
// Copies share one component record; the record is copied only when a shared
// value is changed.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_ColorComponents.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_Color {
public:
    // count components, all 0.
    explicit CPDF_Color(int count = 8);
    explicit CPDF_Color(const std::vector<double>& values);
    // Three components.
    explicit CPDF_Color(const double* rgb);
    CPDF_Color(const double* values, int count);
    // Reads a PDF array of numbers; throws 1128002 with the validation text.
    explicit CPDF_Color(const GLOB_Object& obj);
    CPDF_Color(const CPDF_Color& other);
    CPDF_Color& operator=(const CPDF_Color& other);
    ~CPDF_Color();

    int NumComponents() const { return static_cast<int>(m_rec->count); }
    double GetComponent(int i) const { return m_rec->values[i]; }
    const double* GetComponents() const { return m_rec->values; }
    void SetComponent(int i, double value);
    void SetComponents(const std::vector<double>& values);
    void SetComponents(double c0, double c1, double c2);
    void SetComponents(const double* values, int count);
    // Copies NumComponents() values.
    void SetComponents(const double* values);
    // The count becomes n and every component 0.
    void Resize(int n);
    void SetZero();
    void MakeUnique();

    bool operator==(const CPDF_Color& other) const;
    bool operator!=(const CPDF_Color& other) const { return !(*this == other); }
    bool IsEqual(const CPDF_Color& other, double tolerance) const;
    // Whether two values share one record (for tests of the sharing rules).
    bool SharesRecordWith(const CPDF_Color& other) const { return m_rec == other.m_rec; }
    // The same components bit for bit (what stands in for the other value
    // wherever it is read or written).
    bool HasSameValues(const CPDF_Color& other) const;

    // A new direct array of reals in doc, or in the scratch document.
    GLOB_Object GetObject(const GLOB_Doc* doc = nullptr) const;
    static bool Validate(const GLOB_Object& obj, std::string& message);
    std::ostream& Dump(std::ostream& os) const;
    std::wstring ToWideString() const;

private:
    static CPDF_ColorComponents* NewRecord(uint32_t count);
    void Release();

    CPDF_ColorComponents* m_rec;
};

// A colour of the first operand's count. A second operand with fewer
// components counts as 0 beyond its end.
CPDF_Color operator+(const CPDF_Color& a, const CPDF_Color& b);
CPDF_Color operator-(const CPDF_Color& a, const CPDF_Color& b);
CPDF_Color operator*(double factor, const CPDF_Color& c);
CPDF_Color operator*(const CPDF_Color& c, double factor);
std::ostream& operator<<(std::ostream& os, const CPDF_Color& c);
