#pragma once
// Reads a CMap (an embedded stream or a CMap file found by name) into a
// FONT_CMap with a small state machine over the operators of the data. It
// never throws for a bad CMap: it stops at the first error, returns false and
// keeps the error's text. A CMap that uses itself through usecmap, directly
// or through others, or a usecmap chain deeper than kMaxUseDepth, is such an
// error.
#include <memory>
#include <set>
#include <string>

#include "FONT/FONT_CMap.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GLOB/GLOB_StreamData.h"

class FONT_CMapParser : public FONT_ResourceContext {
public:
    static constexpr int kMaxUseDepth = 16;

    explicit FONT_CMapParser(const FONT_ResourceContext& context);
    ~FONT_CMapParser();

    bool Parse(const GLOB_StreamData& stream, FONT_CMap& map);
    bool ParseNamed(const std::string& name, FONT_CMap& map);
    std::string GetErrorMessage() const { return m_message.str(); }

private:
    using State = bool (FONT_CMapParser::*)(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map);
    enum Block { kCodeSpace, kBfChar, kBfRange, kCidChar, kCidRange, kNotdefChar, kNotdefRange };

    bool StartState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map);
    bool CMapState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map);
    bool BlockState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map);
    bool EndState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map);
    bool ErrorState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map);

    bool Fail(const std::string& text);
    bool CheckOperandCount(const std::string& op, const GLOB_OperandStack& operands, int count);
    bool CheckOperandKind(const std::string& op, const GLOB_Operand& operand, int kind);
    bool ReadCode(const GLOB_Operand& operand, FONT_CMap::Code& code);
    bool ReadValue(const GLOB_Operand& operand, FONT_CMap::CIDValue& value);
    bool UseCMap(const std::string& name, const GLOB_Operand& operand, FONT_CMap& map);

    State m_state;
    Block m_block = kCodeSpace;
    GLOB_OperandStack m_objects;
    GLIB_OStringStream m_message;
    // The names being parsed along the usecmap chain that led here (the
    // names of CMaps this parser has finished are not kept).
    std::set<std::string> m_chain;
};
