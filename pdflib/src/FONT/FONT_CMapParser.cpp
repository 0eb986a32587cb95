/*
 * Drives a state machine in which m_state points at the method that handles the next operator.
 * Parse starts in StartState; begincmap leads to CMapState, which switches to BlockState for one
 * block of entries and gets control back at the block's end operator, and endcmap leads to
 * EndState. Dictionaries under construction lie on m_objects, with the map's own at the bottom. A
 * usecmap is read by a child parser into a separate map and then appended. Errors go through Fail,
 * whose false result ends the loop in Parse.
 */
#include "FONT/FONT_CMapParser.h"

#include <algorithm>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_OperatorParser.h"

namespace {

// A block's entries arrive as the operands of its end operator, so group is used there to check
// and split them.
struct BlockOperators {
    const char* begin;
    const char* end;
    int group;  // operands per entry
};

// The rows must stand in the order of the Block enum, because CMapState casts the row number to
// m_block; its loop also holds the row count, 7.
const BlockOperators kBlocks[] = {
    {"begincodespacerange", "endcodespacerange", 2}, {"beginbfchar", "endbfchar", 2},
    {"beginbfrange", "endbfrange", 3},               {"begincidchar", "endcidchar", 2},
    {"begincidrange", "endcidrange", 3},             {"beginnotdefchar", "endnotdefchar", 2},
    {"beginnotdefrange", "endnotdefrange", 3},
};

std::string Printed(const GLOB_Operand& operand) {
    GLIB_OStringStream os;
    operand.Dump(os);
    return os.str();
}

}  // namespace

FONT_CMapParser::FONT_CMapParser(const FONT_ResourceContext& context)
    : FONT_ResourceContext(context), m_state(&FONT_CMapParser::StartState) {}

FONT_CMapParser::~FONT_CMapParser() = default;

// Replaces any earlier message and returns false, so that a state can return the call directly.
// The error state lasts until Parse resets it.
bool FONT_CMapParser::Fail(const std::string& text) {
    m_message.str("");
    m_message << text;
    m_state = &FONT_CMapParser::ErrorState;
    return false;
}

// Extra operands are accepted; the callers take theirs from the end of the stack.
bool FONT_CMapParser::CheckOperandCount(const std::string& op, const GLOB_OperandStack& operands, int count) {
    if (operands.GetCount() >= count) return true;
    GLIB_OStringStream os;
    os << "Wrong number of operands for operator " << op << ": " << operands.GetCount() << "\n";
    return Fail(os.str());
}

bool FONT_CMapParser::CheckOperandKind(const std::string& op, const GLOB_Operand& operand, int kind) {
    if (operand.GetKind() == kind) return true;
    return Fail("Illegal operand for operator " + op + ": " + Printed(operand) + "\n");
}

bool FONT_CMapParser::Parse(const GLOB_StreamData& stream, FONT_CMap& map) {
    // The map is emptied first and filled as operators arrive, so after a failure it may hold part
    // of the CMap.
    map.Clear();
    m_state = &FONT_CMapParser::StartState;
    m_objects = GLOB_OperandStack();
    m_message.str("");
    try {
        GLOB_OperatorParser parser(stream, 0);
        while (parser.ParseNext()) {
            GLOB_OperandStack operands = parser.GetOperands();
            if (!(this->*m_state)(parser.GetOperator(), operands, map)) return false;
        }
    } catch (const GLIB_Exception& e) {
        // Only this code is turned into a parse error with a message; other exceptions pass to the
        // caller.
        if (e.GetCode() != 1151043) throw;
        return Fail(e.GetDeveloperMessageNarrow() + "\n");
    }
    return true;
}

bool FONT_CMapParser::ParseNamed(const std::string& name, FONT_CMap& map) {
    GFIL_FileSpec file = FindCMapFile(name);
    // When the file is not found, the map keeps its old content, because Parse has not cleared it
    // yet.
    if (file.IsNull()) {
        GLIB_OStringStream os;
        os << "Failed to locate CMap " << name << " on resource search path: ";
        Dump(os);
        os << "\n";
        return Fail(os.str());
    }
    // The name stands in the chain while its own data is read, and only then:
    // the next parse by this parser starts a chain of its own.
    struct ChainEntry {
        std::set<std::string>& chain;
        std::set<std::string>::iterator entry;
        bool inserted;
        // Runs on an exception as well. A name that was in the chain before this call is left
        // there.
        ~ChainEntry() {
            if (inserted) chain.erase(entry);
        }
    };
    auto [entry, inserted] = m_chain.insert(name);
    ChainEntry guard{m_chain, entry, inserted};
    return Parse(GLOB_StreamData(file, 0, GLOB_Object(), GLOB_Object()), map);
}

// Operators before begincmap are skipped without error. The map's dictionary becomes the bottom of
// the object stack, where def puts its keys while no nested dictionary is open.
bool FONT_CMapParser::StartState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map) {
    if (op == "begincmap") {
        m_objects.Push(GLOB_Operand(map.GetDictionary()));
        m_state = &FONT_CMapParser::CMapState;
    }
    return true;
}

bool FONT_CMapParser::CMapState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map) {
    const int n = operands.GetCount();
    // Opens a nested dictionary. After /CIDSystemInfo 3 dict the stack holds the map's dictionary,
    // the name and the new dictionary; /Supplement 0 def then fills the new one, and the closing
    // def without operands stores it under the name and removes both.
    if (op == "dict") {
        if (!CheckOperandCount(op, operands, 2)) return false;
        if (!CheckOperandKind(op, operands[n - 2], GLOB_Operand::KindName)) return false;
        if (!CheckOperandKind(op, operands[n - 1], GLOB_Operand::KindInteger)) return false;
        // The size comes from the data, so it is limited before it is used as a capacity.
        int capacity = std::clamp(operands[n - 1].GetInteger(), 0, 64);
        m_objects.Push(operands[n - 2]);
        m_objects.Push(GLOB_Operand(GLOB_ObjectFactory::GetScratchDoc().NewDict(capacity, false)));
        return true;
    }
    if (op == "def") {
        // Two operands mean a plain key and value for the innermost dictionary; another count
        // means the value is the dictionary on top of the stack.
        if (n == 2) {
            if (!CheckOperandKind(op, operands[0], GLOB_Operand::KindName)) return false;
            const int depth = m_objects.GetCount();
            if (depth < 1 || m_objects[depth - 1].GetKind() != GLOB_Operand::KindDict)
                return Fail("Internal object stack error for operator def\n");
            GLOB_Object dict = m_objects[depth - 1].GetObject();
            GLOB_Doc doc = dict.GetDoc();
            dict.PutKey(operands[0].GetText(), operands[1].ToObject(&doc));
            return true;
        }
        const int depth = m_objects.GetCount();
        // Asking for three items keeps the map's own dictionary from being popped by an unmatched
        // def.
        if (depth < 3 || m_objects[depth - 3].GetKind() != GLOB_Operand::KindDict ||
            m_objects[depth - 2].GetKind() != GLOB_Operand::KindName)
            return Fail("Internal object stack error for operator def\n");
        GLOB_Object dict = m_objects[depth - 3].GetObject();
        GLOB_Doc doc = dict.GetDoc();
        dict.PutKey(m_objects[depth - 2].GetText(), m_objects[depth - 1].ToObject(&doc));
        m_objects.Pop(2);
        return true;
    }
    for (int b = 0; b < 7; ++b) {
        // The entry count written before the begin operator is not used; BlockState counts the
        // operands itself.
        if (op == kBlocks[b].begin) {
            m_block = static_cast<Block>(b);
            m_state = &FONT_CMapParser::BlockState;
            return true;
        }
    }
    if (op == "usecmap") {
        if (!CheckOperandCount(op, operands, 1)) return false;
        if (!CheckOperandKind(op, operands[n - 1], GLOB_Operand::KindName)) return false;
        return UseCMap(operands[n - 1].GetText(), operands[n - 1], map);
    }
    if (op == "endcmap") {
        m_state = &FONT_CMapParser::EndState;
        return true;
    }
    // These need no action: dict has already pushed its dictionary, and the closing def takes it
    // off.
    if (op == "dup" || op == "begin" || op == "end") return true;
    return Fail("Illegal operator: " + op + "\n");
}

bool FONT_CMapParser::UseCMap(const std::string& name, const GLOB_Operand& operand, FONT_CMap& map) {
    std::string childMessage;
    bool ok = false;
    // The chain holds the CMaps still being read, so if A uses B and B uses A, the second A is
    // found here. Using the same CMap twice in a row is allowed, since its name goes only into the
    // child's copy of the chain.
    if (m_chain.count(name)) {
        childMessage = "The CMap " + name + " uses itself through usecmap\n";
    } else if (static_cast<int>(m_chain.size()) >= kMaxUseDepth) {
        childMessage = "The usecmap chain of CMap " + name + " is deeper than 16 CMaps\n";
    } else {
        // The cast selects the constructor that takes a context; passing *this alone would select
        // the copy constructor and carry over this parser's state.
        FONT_CMapParser child(static_cast<const FONT_ResourceContext&>(*this));
        child.m_chain = m_chain;
        // A map of its own is needed because Parse clears the map it is given, which would wipe
        // what the parent has read. It also keeps a failed child's entries out of the parent.
        FONT_CMap childMap;
        ok = child.ParseNamed(name, childMap);
        if (ok)
            map.Append(childMap);
        else
            childMessage = child.GetErrorMessage();
    }
    if (ok) return true;
    return Fail("Failed to parse child CMap " + Printed(operand) + ": " + childMessage + "\n");
}

bool FONT_CMapParser::ReadCode(const GLOB_Operand& operand, FONT_CMap::Code& code) {
    if (operand.GetKind() != GLOB_Operand::KindString)
        return Fail(std::string("Illegal code operand for operator ") + kBlocks[m_block].begin + ": " +
                    Printed(operand) + "\n");
    // The string's length becomes the code's length, so <41> and <0041> are different codes.
    code = FONT_CMap::Code::FromBytes(operand.GetText());
    return true;
}

// The operand's kind alone decides the kind of value, whatever the block; the block only supplies
// the operator name for the message.
bool FONT_CMapParser::ReadValue(const GLOB_Operand& operand, FONT_CMap::CIDValue& value) {
    switch (operand.GetKind()) {
        case GLOB_Operand::KindInteger:
            value = FONT_CMap::CIDValue(operand.GetInteger());
            return true;
        case GLOB_Operand::KindString:
            value = FONT_CMap::CIDValue::FromString(operand.GetText());
            return true;
        case GLOB_Operand::KindName:
            value = FONT_CMap::CIDValue::FromName(operand.GetText());
            return true;
        default:
            return Fail(std::string("Illegal cid operand for operator ") + kBlocks[m_block].begin + ": " +
                        Printed(operand) + "\n");
    }
}

bool FONT_CMapParser::BlockState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map) {
    const BlockOperators& block = kBlocks[m_block];
    if (op != block.end) return Fail("Illegal operator: " + op + "\n");
    const int n = operands.GetCount();
    // An empty block passes this test and adds nothing.
    if (n % block.group != 0) {
        GLIB_OStringStream os;
        os << "Wrong number of operands for operator " << block.begin << ": " << n << "\n";
        return Fail(os.str());
    }
    int i = 0;
    while (i < n) {
        FONT_CMap::Code low, high;
        FONT_CMap::CIDValue value;
        if (block.group == 2) {
            if (!ReadCode(operands[i], low)) return false;
            // Only code space pairs have a code as their second operand; in the other pairs it is
            // the value.
            if (m_block == kCodeSpace) {
                if (!ReadCode(operands[i + 1], high)) return false;
                map.AddCodeSpaceRange(low, high);
            } else {
                if (!ReadValue(operands[i + 1], value)) return false;
                if (m_block == kNotdefChar)
                    map.AddNotdefMapping(low, value);
                else
                    map.AddMapping(low, value);
            }
            i += 2;
            continue;
        }
        if (!ReadCode(operands[i], low) || !ReadCode(operands[i + 1], high)) return false;
        if (m_block == kBfRange && operands[i + 2].GetKind() == GLOB_Operand::KindName) {
            // One name per code of the range.
            FONT_CMap::Code code = low;
            int j = i + 2;
            // For <01> <04> /A /B /C /D, four mappings are added and i moves on by 6. If the names
            // run out first, the remaining codes get no mapping.
            while (code <= high && j < n) {
                if (!CheckOperandKind("beginbfrange", operands[j], GLOB_Operand::KindName)) return false;
                map.AddMapping(code, FONT_CMap::CIDValue::FromName(operands[j].GetText()));
                FONT_CMap::Code next = code;
                next.Add(1);
                ++j;
                if (next <= code) break;  // the range ends at the largest code of its length
                code = next;
            }
            i = j;
            continue;
        }
        // The range is stored whole with the value of its low code; for mappings, ValueFor works
        // out the others at lookup.
        if (!ReadValue(operands[i + 2], value)) return false;
        if (m_block == kNotdefRange)
            map.AddNotdefRange(low, high, value);
        else
            map.AddMappingRange(low, high, value);
        i += 3;
    }
    // Returning to CMapState lets further blocks and definitions follow.
    m_state = &FONT_CMapParser::CMapState;
    return true;
}

// What follows endcmap is ignored, except the start of a second CMap.
bool FONT_CMapParser::EndState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map) {
    if (op == "begincmap") return Fail("Operator begincmap is used to defined more than 1 CMap.\n");
    return true;
}

// Parse stops at the first false and resets the state on its next run, so this guards against a
// state being called after Fail without that reset.
bool FONT_CMapParser::ErrorState(const std::string& op, const GLOB_OperandStack& operands, FONT_CMap& map) {
    GLIB_FATAL("CMap parsing cannot continue after the last error: " << m_message.str());
}
