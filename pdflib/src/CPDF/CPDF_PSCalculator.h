#pragma once
// A program of the PostScript-calculator language of type-4 functions,
// compiled into flat byte code (if and ifelse become two private jumps), and
// its interpreter, which runs the byte code on a caller's operand stack.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CPDF/CPDF_PSCalculatorStack.h"
#include "CPDF/CPDF_PSCode.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_PSCalculator {
public:
    // Operator codes, 0 .. 45.
    enum Op : uint32_t {
        kAbs = 0, kAdd, kAtan, kBitshift, kCeiling, kCos, kCvi, kCvr, kDiv, kExp, kFloor, kIdiv, kLn, kLog,
        kMod, kMul, kNeg, kRound, kSin, kSqrt, kSub, kTruncate, kXor, kAnd, kNot, kOr, kEq, kGe, kGt, kIf,
        kIfelse, kLe, kLt, kNe, kCopy, kDup, kExch, kIndex, kPop, kRoll, kOpenBrace, kCloseBrace, kJump,
        kJumpFalse, kPrint, kStop,
        kOperatorCount
    };
    // Procedures nest at most this deep.
    static constexpr int kMaxNesting = 100;
    // Program texts read from a stream are refused beyond this size.
    static constexpr std::size_t kMaxProgramBytes = std::size_t{16} << 20;

    CPDF_PSCalculator();
    explicit CPDF_PSCalculator(const GLOB_StreamData& program);
    ~CPDF_PSCalculator();
    CPDF_PSCalculator(const CPDF_PSCalculator&) = delete;
    CPDF_PSCalculator& operator=(const CPDF_PSCalculator&) = delete;

    // Compiles the program text of the stream (appending to the byte code);
    // false with GetError() when the program is not valid.
    bool Compile(const GLOB_StreamData& program);
    bool Compile(const std::string& text);
    bool HasError() const { return m_hasError; }
    const std::string& GetError() const { return m_error; }
    void SetError(const std::string& text);

    // Runs the byte code; throws the calculator's run-time errors.
    void Run(CPDF_PSCalculatorStack& stack) const;

    bool IsEqual(const CPDF_PSCalculator& other) const;
    const std::vector<CPDF_PSCode>& GetCode() const { return m_code; }
    // One INFO trace line describing the element.
    static void DumpCode(const CPDF_PSCode& code);
    static const char* OperatorName(uint32_t code);

    struct Item;

private:
    bool Tokenize(const std::string& text, std::shared_ptr<std::vector<Item>>& program);
    bool CompileProcedure(const std::vector<Item>& procedure, int depth);

    std::vector<CPDF_PSCode> m_code;
    std::string m_error;
    bool m_hasError = false;
    bool m_debug = false;
};
