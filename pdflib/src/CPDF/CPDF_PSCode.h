#pragma once
// One element of compiled calculator byte code, and one entry of the
// calculator's operand stack: a kind and an 8-byte value.
#include <cstdint>

struct CPDF_PSCode {
    enum Kind : int32_t { kBoolean = 0, kInteger = 1, kFixed = 2, kOperator = 3 };

    int32_t kind = kInteger;
    union {
        uint8_t boolean;
        int32_t integer;
        double fixed;
        uint32_t op;
    } value{};

    static CPDF_PSCode Boolean(bool b) {
        CPDF_PSCode c;
        c.kind = kBoolean;
        c.value.fixed = 0;
        c.value.boolean = b ? 1 : 0;
        return c;
    }
    static CPDF_PSCode Integer(int32_t i) {
        CPDF_PSCode c;
        c.kind = kInteger;
        c.value.fixed = 0;
        c.value.integer = i;
        return c;
    }
    static CPDF_PSCode Fixed(double f) {
        CPDF_PSCode c;
        c.kind = kFixed;
        c.value.fixed = f;
        return c;
    }
    static CPDF_PSCode Operator(uint32_t op) {
        CPDF_PSCode c;
        c.kind = kOperator;
        c.value.fixed = 0;
        c.value.op = op;
        return c;
    }
    bool IsNumeric() const { return kind == kInteger || kind == kFixed; }
    // The value of a numeric entry as a double.
    double Number() const { return kind == kInteger ? static_cast<double>(value.integer) : value.fixed; }
};
