#pragma once
// A PDF Decode array: one [minimum maximum] range per component, and the
// linear mapping between raw samples of a bit width (1 to 32) and values in
// those ranges, in both directions.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_DecodeArray {
public:
    using Pair = std::pair<double, double>;

    // One pair [0 1].
    CPDF_DecodeArray();
    // count pairs [0 1].
    explicit CPDF_DecodeArray(int count);
    // Reads a PDF array; throws 1128006 with the validation text when invalid.
    explicit CPDF_DecodeArray(const GLOB_Object& obj);
    CPDF_DecodeArray(const Pair* pairs, int count);

    int NumPairs() const { return static_cast<int>(m_min.size()); }
    double GetMin(int i) const { return m_min[static_cast<size_t>(i)]; }
    double GetMax(int i) const { return m_max[static_cast<size_t>(i)]; }
    Pair GetPair(int i) const { return {GetMin(i), GetMax(i)}; }
    void SetPair(int i, double min, double max);

    // Every pair, old or new, becomes [0 1].
    void Resize(int count);
    void SetPairs(const Pair* pairs, int count);

    static bool Validate(const GLOB_Object& obj, std::string& message);
    bool IsEqual(const CPDF_DecodeArray& other) const;
    bool operator==(const CPDF_DecodeArray& other) const { return IsEqual(other); }
    // A new direct array of reals in doc, or in the scratch document.
    GLOB_Object ToObject(const GLOB_Doc* doc = nullptr) const;
    std::ostream& Dump(std::ostream& os) const;

    // 2^bits - 1 for bits 0 to 32.
    static uint32_t MaxRaw(int bits);

    // Samples are interleaved: component i of pixel p at p * NumPairs() + i.
    void DecodeInts(const uint32_t* in, double* out, int bits, int pixels) const;
    void DecodeBytes(const unsigned char* in, double* out, int bits, int pixels) const;
    void DecodePixelInts(const uint32_t* in, double* out, int bits) const;
    void DecodePixel(const unsigned char* in, double* out, int bits) const;
    void EncodeInts(const double* in, uint32_t* out, int bits, int pixels) const;
    void EncodeBytes(const double* in, unsigned char* out, int bits, int pixels) const;

    double Decode(int component, uint32_t sample, int bits) const;
    uint32_t Encode(int component, double value, int bits) const;

private:
    std::vector<double> m_min;
    std::vector<double> m_max;
};
