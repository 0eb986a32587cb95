/*
 * Compiles the text of a PDF calculator function into a flat list of codes and runs that list on
 * an operand stack. Tokenize turns the text into nested Item arrays and works out the length of
 * each procedure; CompileProcedure flattens them into m_code, replacing if and ifelse with forward
 * jumps that use those lengths. Both must agree on how many codes a construct takes, or the jumps
 * land in the wrong place. Compile reports failure through SetError and its return value, while
 * Run throws and keeps its working values in the caller's stack.
 */
#include "CPDF/CPDF_PSCalculator.h"
#include "CPDF/iCPDF_DecodedPrefix.h"
#include "CPDF/iCPDF_Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_StreamLexer.h"

// One operand of the tokenizer's scratch stack.
struct CPDF_PSCalculator::Item {
    // The type says which of the fields below holds the value. The default is kMark, so a plain
    // Item() serves as the marker that Tokenize pushes for an opening brace.
    enum Type { kBool, kInt, kReal, kName, kArray, kMark } type = kMark;
    bool b = false;
    int32_t i = 0;
    double r = 0.0;
    std::string name;
    // Held through a pointer because Item is still incomplete here; it also means that copying an
    // Item from the stack into an enclosing array shares the nested procedure instead of
    // duplicating it.
    std::shared_ptr<std::vector<Item>> array;
};

namespace {
using Item = CPDF_PSCalculator::Item;

// The position of a name is its operator code, so the order must match the operator constants of
// the class; OperatorName indexes this array directly and ByName pairs each name with its
// position. The braces and the two vorn_ names have codes as well, but CompileProcedure refuses
// them as program words.
const char* const kOperatorNames[CPDF_PSCalculator::kOperatorCount] = {
    "abs",   "add",      "atan",  "bitshift", "ceiling", "cos",  "cvi",  "cvr", "div",  "exp",       "floor",
    "idiv",  "ln",       "log",   "mod",      "mul",     "neg",  "round", "sin", "sqrt", "sub",      "truncate",
    "xor",   "and",      "not",   "or",       "eq",      "ge",   "gt",   "if",  "ifelse", "le",      "lt",
    "ne",    "copy",     "dup",   "exch",     "index",   "pop",  "roll", "{",   "}",    "vorn_jump", "vorn_jump_false",
    "print", "stop"};

// The operator table ordered by name, for binary search; made on first use.
const std::vector<std::pair<std::string, uint32_t>>& ByName() {
    // A function-local static is initialised once, even when several threads arrive together, and
    // is only read afterwards.
    static const std::vector<std::pair<std::string, uint32_t>> table = [] {
        std::vector<std::pair<std::string, uint32_t>> t;
        for (uint32_t c = 0; c < CPDF_PSCalculator::kOperatorCount; ++c) t.emplace_back(kOperatorNames[c], c);
        // Pairs sort by their first member, the name, in the same string order that FindOperator's
        // lower_bound relies on.
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// Needs an exact, case-sensitive match. When the name is not found, code keeps the value the
// caller gave it.
bool FindOperator(const std::string& name, uint32_t& code) {
    const auto& t = ByName();
    auto it = std::lower_bound(t.begin(), t.end(), name,
                               [](const std::pair<std::string, uint32_t>& e, const std::string& n) { return e.first < n; });
    // lower_bound gives the first entry not less than the name, which may be a different word or
    // the end of the table, so both are ruled out before the entry is used.
    if (it == t.end() || it->first != name) return false;
    code = it->second;
    return true;
}

// Writes an item into an error message; nested procedures are printed by recursion, whose depth
// the nesting limit in Tokenize bounds.
void PrintItem(std::ostream& os, const Item& item) {
    switch (item.type) {
        case Item::kBool: os << (item.b ? "true" : "false"); break;
        case Item::kInt: os << item.i; break;
        case Item::kReal: os << item.r; break;
        case Item::kName: os << "/" << item.name; break;
        case Item::kArray: {
            os << "[";
            bool first = true;
            for (const Item& e : *item.array) {
                if (!first) os << " ";
                first = false;
                PrintItem(os, e);
            }
            os << "]";
            break;
        }
        case Item::kMark: os << "{mark}"; break;
    }
}

// Run relies on this not returning: the statements after a failed check read the operands as if
// the check had passed.
[[noreturn]] void Fail(int code, const char* text) { throw CPDF_Exception(code, text, __FILE__, __LINE__); }

// Besides a stack that is too short, this code also reports a copy, index or roll count that
// reaches past the entries present.
constexpr int kUnderflow = 1128018;
constexpr int kTypeError = 1128021;
constexpr int kMathError = 1128023;

// Keeps the low 32 bits, so integer results wrap instead of overflowing: 2147483647 + 1 computed
// in 64 bits is 2147483648 and comes back as -2147483648.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The integer part of a real, limited to the 32-bit range; 0 for NaN.
int32_t ToInt(double v) {
    // NaN has to be caught first: it fails both range comparisons and would reach the cast, which
    // is undefined for values that do not fit.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A condition need not be a boolean: a number counts as true when it is not zero, so 0.5 takes the
// then-part and 0 does not.
bool Truth(const CPDF_PSCode& c) {
    switch (c.kind) {
        case CPDF_PSCode::kBoolean: return c.value.boolean != 0;
        case CPDF_PSCode::kInteger: return c.value.integer != 0;
        case CPDF_PSCode::kFixed: return c.value.fixed != 0.0;
        default: return c.value.op != 0;
    }
}

// Values of different kinds can be compared without an error. A boolean equals only a boolean, so
// true and 1 differ, while an integer and a real are compared as numbers, so 1 and 1.0 are equal.
bool Equal(const CPDF_PSCode& a, const CPDF_PSCode& b) {
    if (a.kind == CPDF_PSCode::kBoolean || b.kind == CPDF_PSCode::kBoolean) {
        if (a.kind != b.kind) return false;
        return (a.value.boolean != 0) == (b.value.boolean != 0);
    }
    if (a.kind == CPDF_PSCode::kInteger && b.kind == CPDF_PSCode::kInteger) return a.value.integer == b.value.integer;
    return a.Number() == b.Number();
}
}  // namespace

// Builds the name table up front, so that it exists before the first program is compiled.
CPDF_PSCalculator::CPDF_PSCalculator() { ByName(); }

// A constructor cannot return the outcome of Compile, so a failure shows only in the error state
// that SetError leaves.
CPDF_PSCalculator::CPDF_PSCalculator(const GLOB_StreamData& program) : CPDF_PSCalculator() { Compile(program); }

CPDF_PSCalculator::~CPDF_PSCalculator() = default;

// Codes outside the table give "?" rather than an index past its end, so a trace can print
// whatever number it meets.
const char* CPDF_PSCalculator::OperatorName(uint32_t code) { return code < kOperatorCount ? kOperatorNames[code] : "?"; }

// The flag set here is what Compile turns into its return value, so a step that gives up on a
// program must come through here and not merely return false. A later message replaces an earlier
// one.
void CPDF_PSCalculator::SetError(const std::string& text) {
    GLIB_TRACE(GLIB_TRACE_ERROR, text);
    m_hasError = true;
    m_error = text;
}

// Asks for one byte more than the limit, so that a program of exactly kMaxProgramBytes, which is
// accepted, can be told from a longer one that was cut off.
bool CPDF_PSCalculator::Compile(const GLOB_StreamData& program) {
    // A body that decodes to more than any calculator program needs is
    // refused before it is held in memory whole.
    std::string text = iCPDF_ReadDecodedPrefix(program, kMaxProgramBytes + 1);
    if (text.size() > kMaxProgramBytes) {
        m_error.clear();
        GLIB_OStringStream os;
        os << "Calculator program is longer than " << kMaxProgramBytes << " bytes";
        SetError(os.str());
        return false;
    }
    return Compile(text);
}

bool CPDF_PSCalculator::Compile(const std::string& text) {
    m_hasError = false;
    m_error.clear();
    try {
        std::shared_ptr<std::vector<Item>> program;
        // The results of the two steps need no separate handling, because their failures have
        // already set the error flag that is returned below.
        if (Tokenize(text, program)) CompileProcedure(*program, 0);
    } catch (const GLIB_Exception& e) {
        // Only this one code counts as an error in the program and becomes the error text; other
        // exceptions go on to the caller.
        if (e.GetCode() != 1151043) throw;
        SetError(e.GetDeveloperMessageNarrow());
    }
    return !m_hasError;
}

// Builds nested arrays with one stack: an opening brace pushes a start position and a mark, and
// the closing brace replaces everything from there on with the finished array and its length in
// codes. In "{ dup 0 lt { neg } if }" the inner procedure becomes [neg] with length 1. On success
// the stack holds just the outermost array and its length.
bool CPDF_PSCalculator::Tokenize(const std::string& text, std::shared_ptr<std::vector<Item>>& program) {
    GLOB_StreamLexer lexer(text);
    std::vector<Item> stack;
    // Counts the codes that CompileProcedure will emit for the text read so far, plus two for the
    // outermost brace, which emits none. Lengths are differences of this count, so that constant
    // offset drops out.
    int32_t place = 0;
    int depth = 0;
    for (;;) {
        lexer.Step();
        GLOB_StreamLexer::TokenType t = lexer.GetTokenType();
        if (t == GLOB_StreamLexer::MoreData) continue;
        if (t == GLOB_StreamLexer::EndOfData) break;
        Item item;
        switch (t) {
            case GLOB_StreamLexer::Boolean:
                item.type = Item::kBool;
                item.b = lexer.GetBoolean();
                ++place;
                stack.push_back(item);
                break;
            case GLOB_StreamLexer::Integer:
                item.type = Item::kInt;
                item.i = lexer.GetInteger();
                ++place;
                stack.push_back(item);
                break;
            case GLOB_StreamLexer::Fixed:
                item.type = Item::kReal;
                item.r = lexer.GetReal();
                ++place;
                stack.push_back(item);
                break;
            // Comments emit no code, so they must not advance the count.
            case GLOB_StreamLexer::Comment:
                break;
            // Operator words arrive as symbols; a token that the lexer itself classes as a name
            // has no place in a calculator program.
            case GLOB_StreamLexer::Name:
                SetError("Unknown token type encountered");
                return false;
            case GLOB_StreamLexer::Symbol: {
                const std::string& word = lexer.GetTokenText();
                if (word == "{") {
                    // The limit also bounds the recursion of CompileProcedure and PrintItem over
                    // the nested arrays. The outermost brace is level 1 here but depth 0 in
                    // CompileProcedure.
                    if (++depth > kMaxNesting) {
                        GLIB_OStringStream os;
                        os << "Procedures nested more than " << kMaxNesting << " levels deep";
                        SetError(os.str());
                        return false;
                    }
                    // A procedure just closed: the new one is its else-part,
                    // so the then-part ends with a length literal and a jump.
                    if (stack.size() >= 2 && stack[stack.size() - 2].type == Item::kArray &&
                        stack.back().type == Item::kInt)
                        stack.back().i += 2;
                    // An opening brace stands for two codes, a length literal and a jump, which
                    // come before the body. The stored start is the count after both: with place
                    // at 5, the start is 7 and place ends at 7.
                    ++place;
                    item.type = Item::kInt;
                    item.i = place + 1;
                    stack.push_back(item);
                    stack.push_back(Item());  // mark
                    ++place;
                } else if (word == "}") {
                    // Looks back for the nearest mark, which belongs to the innermost open brace.
                    // Afterwards mark is the index of the first item of the body, or 0 when no
                    // brace is open.
                    size_t mark = stack.size();
                    while (mark > 0 && stack[mark - 1].type != Item::kMark) --mark;
                    if (mark == 0) {
                        SetError("Procedure missing opening {; Array is missing opening [");
                        return false;
                    }
                    --depth;
                    Item array;
                    array.type = Item::kArray;
                    // The body has to be copied before the resize below, which drops it together
                    // with its mark and leaves the start position on top.
                    array.array = std::make_shared<std::vector<Item>>(stack.begin() + static_cast<long>(mark), stack.end());
                    stack.resize(mark - 1);
                    if (stack.empty() || stack.back().type != Item::kInt || stack.back().i < 0) {
                        SetError("Internal stack corrupted: expected procedure length.");
                        return false;
                    }
                    int32_t start = stack.back().i;
                    stack.pop_back();
                    stack.push_back(array);
                    item.type = Item::kInt;
                    // The number of codes in the body: with a start of 7 and place at 8 after one
                    // operator, the length is 1. The length always directly follows its array,
                    // which is how both the else-part test above and CompileProcedure find it.
                    item.i = place - start;
                    stack.push_back(item);
                } else if (word == "if" || word == "ifelse") {
                    // These two words do not advance the count, because they emit no code of their
                    // own; CompileProcedure consumes them when it lays out the jumps.
                    item.type = Item::kName;
                    item.name = word;
                    stack.push_back(item);
                } else {
                    // Any other word counts as one code without being looked up here;
                    // CompileProcedure refuses the ones it does not know.
                    ++place;
                    item.type = Item::kName;
                    item.name = word;
                    stack.push_back(item);
                }
                break;
            }
            default:
                SetError("Unexpected token: " + lexer.GetTokenText());
                return false;
        }
    }
    // The size alone is not enough: a lone unclosed brace also leaves two items, a start position
    // and a mark. Stray tokens outside the braces or a second procedure make the stack longer.
    if (stack.size() != 2 || stack[0].type != Item::kArray || stack[1].type != Item::kInt) {
        SetError("Procedure is missing surrounding braces, or has mismatched braces");
        return false;
    }
    program = stack[0].array;
    return true;
}

// Appends the codes of one procedure to m_code. A nested array is expected as "array length if" or
// "array length array length ifelse". The text "{ dup 0 lt { neg } if }" gives dup, 0, lt, 1,
// vorn_jump_false, neg. Codes already appended stay there when an error is found.
bool CPDF_PSCalculator::CompileProcedure(const std::vector<Item>& proc, int depth) {
    if (depth > kMaxNesting) {
        SetError("Procedures nested too deeply");
        return false;
    }
    size_t i = 0;
    const size_t size = proc.size();
    while (i < size) {
        const Item& e = proc[i];
        switch (e.type) {
            case Item::kBool:
                m_code.push_back(CPDF_PSCode::Boolean(e.b));
                ++i;
                break;
            case Item::kInt:
                m_code.push_back(CPDF_PSCode::Integer(e.i));
                ++i;
                break;
            case Item::kReal:
                m_code.push_back(CPDF_PSCode::Fixed(e.r));
                ++i;
                break;
            case Item::kName: {
                uint32_t code = 0;
                if (!FindOperator(e.name, code)) {
                    SetError("Unknown token encountered: " + e.name);
                    return false;
                }
                // The table knows these words, but they are not valid here: if and ifelse are
                // consumed with the procedures before them, so one met alone has no procedure, and
                // jumps may come only from the compiler, which knows the lengths.
                if (code == kIf || code == kIfelse || code == kOpenBrace || code == kCloseBrace || code == kJump ||
                    code == kJumpFalse) {
                    SetError("Internal error parsing (illegal token encountered): " + e.name);
                    return false;
                }
                // Both operators exist for tracing, so an ordinary program that uses them fails to
                // compile.
                if ((code == kPrint || code == kStop) && !m_debug) {
                    SetError("Operator allowed only in debug mode: " + e.name);
                    return false;
                }
                m_code.push_back(CPDF_PSCode::Operator(code));
                ++i;
                break;
            }
            case Item::kArray: {
                if (i + 1 >= size) {
                    SetError("Procedure found without if/ifelse");
                    return false;
                }
                const Item& length1 = proc[i + 1];
                // The jump takes its distance from the stack, so the literal goes first; the
                // condition lies beneath it, left by the codes before. For an ifelse the length
                // already includes the two codes that end the then-part, so a false condition
                // lands on the first code of the else-part.
                m_code.push_back(CPDF_PSCode::Integer(length1.type == Item::kInt ? length1.i : 0));
                m_code.push_back(CPDF_PSCode::Operator(kJumpFalse));
                if (!CompileProcedure(*e.array, depth + 1)) return false;
                if (i + 2 >= size) {
                    SetError("Procedure found without if/ifelse");
                    return false;
                }
                const Item& next = proc[i + 2];
                if (next.type == Item::kName) {
                    if (next.name != "if") {
                        SetError("Expected 'if', found:" + next.name);
                        return false;
                    }
                    // Steps over the array, its length and the word if.
                    i += 3;
                } else if (next.type == Item::kArray) {
                    if (i + 4 >= size) {
                        SetError("Procedure pair found without ifelse");
                        return false;
                    }
                    const Item& count = proc[i + 3];
                    // The else-part must hold at least one code, so an ifelse with an empty second
                    // procedure is refused, whereas an empty then-part is accepted.
                    if (count.type != Item::kInt || count.i < 1) {
                        GLIB_OStringStream os;
                        os << "Expected array count, found : ";
                        PrintItem(os, count);
                        SetError(os.str());
                        return false;
                    }
                    // Ends the then-part with a jump over the else-part. "{ 1 } { 2 } ifelse"
                    // gives 3, vorn_jump_false, 1, 1, vorn_jump, 2: a false condition skips three
                    // codes to reach the 2, and a true one runs the first 1 and then skips one
                    // code.
                    m_code.push_back(CPDF_PSCode::Integer(count.i));
                    m_code.push_back(CPDF_PSCode::Operator(kJump));
                    const Item& word = proc[i + 4];
                    if (word.type != Item::kName || word.name != "ifelse") {
                        GLIB_OStringStream os;
                        os << "Expected 'ifelse', found : ";
                        PrintItem(os, word);
                        SetError(os.str());
                        return false;
                    }
                    if (!CompileProcedure(*next.array, depth + 1)) return false;
                    // Steps over both arrays, both lengths and the word ifelse.
                    i += 5;
                } else {
                    GLIB_OStringStream os;
                    os << "Expected 'if' or procedure, found : ";
                    PrintItem(os, next);
                    SetError(os.str());
                    return false;
                }
                break;
            }
            // Only marks are left for this branch, and Tokenize drops each mark when its procedure
            // closes.
            default:
                ++i;
                break;
        }
    }
    return true;
}

// Compares the compiled codes, so differences in spacing or comments do not matter, but the kinds
// must agree: a literal 1 and a literal 1.0 are unequal. Reals need only be close to each other.
bool CPDF_PSCalculator::IsEqual(const CPDF_PSCalculator& other) const {
    if (m_code.size() != other.m_code.size()) return false;
    for (size_t i = 0; i < m_code.size(); ++i) {
        const CPDF_PSCode& a = m_code[i];
        const CPDF_PSCode& b = other.m_code[i];
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case CPDF_PSCode::kBoolean:
                if (a.value.boolean != b.value.boolean) return false;
                break;
            case CPDF_PSCode::kInteger:
                if (a.value.integer != b.value.integer) return false;
                break;
            case CPDF_PSCode::kFixed:
                if (!iCPDF_Near(a.value.fixed, b.value.fixed)) return false;
                break;
            case CPDF_PSCode::kOperator:
                if (a.value.op != b.value.op) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

void CPDF_PSCalculator::DumpCode(const CPDF_PSCode& code) {
    switch (code.kind) {
        case CPDF_PSCode::kBoolean:
            GLIB_TRACE(GLIB_TRACE_INFO, "Code: boolean  " << (code.value.boolean ? "true" : "false"));
            break;
        case CPDF_PSCode::kInteger:
            GLIB_TRACE(GLIB_TRACE_INFO, "Code: integer  " << code.value.integer);
            break;
        case CPDF_PSCode::kFixed:
            GLIB_TRACE(GLIB_TRACE_INFO, "Code: fixed    " << code.value.fixed);
            break;
        case CPDF_PSCode::kOperator:
            GLIB_TRACE(GLIB_TRACE_INFO, "Code: operator " << OperatorName(code.value.op));
            break;
        default:
            GLIB_TRACE(GLIB_TRACE_INFO, "Code: unknown byte code ");
            break;
    }
}

// The program itself is not changed, so it can be run repeatedly; operands are taken from s and
// results are left there. Jumps only go forward, so a run takes at most as many steps as there are
// codes. When an operator fails, the exception leaves s as it was at that point.
void CPDF_PSCalculator::Run(CPDF_PSCalculatorStack& s) const {
    const size_t end = m_code.size();
    size_t pc = 0;
    // TopTwo points these into the stack: b at the top entry, a at the one below. The two-operand
    // operators work out the result first, then pop b and write the result over a.
    CPDF_PSCode *a = nullptr, *b = nullptr;
    while (pc < end) {
        const CPDF_PSCode& c = m_code[pc];
        size_t skip = 0;
        if (c.kind == CPDF_PSCode::kBoolean || c.kind == CPDF_PSCode::kInteger || c.kind == CPDF_PSCode::kFixed) {
            s.Push(c);
        } else if (c.kind != CPDF_PSCode::kOperator) {
            GLIB_TRACE(GLIB_TRACE_INFO, "Code " << pc << ": unknown byte code ");
        } else {
            const uint32_t op = c.value.op;
            switch (op) {
                case kAbs: {
                    CPDF_PSCode& x = s.Top();
                    // Negating in 64 bits avoids signed overflow for the smallest integer, which
                    // wraps back to itself: -2147483648 stays -2147483648.
                    if (x.kind == CPDF_PSCode::kInteger) x.value.integer = x.value.integer < 0 ? Wrap(-static_cast<int64_t>(x.value.integer)) : x.value.integer;
                    else if (x.kind == CPDF_PSCode::kFixed) x.value.fixed = std::fabs(x.value.fixed);
                    else Fail(kTypeError, "Expected numeric");
                    break;
                }
                case kAdd:
                case kSub:
                case kMul: {
                    s.TopTwo(a, b);
                    if (!a->IsNumeric() || !b->IsNumeric()) Fail(kTypeError, "Expected two numerics");
                    CPDF_PSCode r;
                    // Two integers give an integer that wraps at 32 bits; their product always
                    // fits the 64-bit intermediate. As soon as one operand is a real, the result
                    // is a real.
                    if (a->kind == CPDF_PSCode::kInteger && b->kind == CPDF_PSCode::kInteger) {
                        int64_t x = a->value.integer, y = b->value.integer;
                        r = CPDF_PSCode::Integer(Wrap(op == kAdd ? x + y : op == kSub ? x - y : x * y));
                    } else {
                        double x = a->Number(), y = b->Number();
                        r = CPDF_PSCode::Fixed(op == kAdd ? x + y : op == kSub ? x - y : x * y);
                    }
                    s.Pop();
                    s.Top() = r;
                    break;
                }
                case kAtan: {
                    s.TopTwo(a, b);
                    if (!a->IsNumeric() || !b->IsNumeric()) Fail(kTypeError, "Expected two numerics");
                    double num = a->Number(), den = b->Number();
                    double angle = 0.0;
                    // With both operands zero the angle is taken as 0. Otherwise the result is
                    // brought from atan2's -180 to 180 into the range from 0 up to but not
                    // including 360: -1 and 0 give -90, hence 270.
                    if (num != 0.0 || den != 0.0) {
                        angle = std::atan2(num, den) * 180.0 / M_PI;
                        if (angle < 0.0) angle += 360.0;
                        // Adding 360 to a tiny negative angle can round to exactly 360, which is
                        // folded back to 0.
                        if (angle >= 360.0) angle -= 360.0;
                    }
                    s.Pop();
                    s.Top() = CPDF_PSCode::Fixed(angle);
                    break;
                }
                case kBitshift: {
                    s.TopTwo(a, b);
                    if (a->kind != CPDF_PSCode::kInteger || b->kind != CPDF_PSCode::kInteger)
                        Fail(kTypeError, "Expected two integers");
                    // Shifts of 32 or more either way are handled apart, because C++ leaves them
                    // undefined; a far right shift gives what repeated sign copying would, -1 or
                    // 0. The left shift goes through unsigned so that bits may pass the sign
                    // position. Shifting -8 by -1 gives -4.
                    int32_t v = a->value.integer, shift = b->value.integer;
                    int32_t r;
                    if (shift >= 32) r = 0;
                    else if (shift > 0) r = static_cast<int32_t>(static_cast<uint32_t>(v) << shift);
                    else if (shift <= -32) r = v < 0 ? -1 : 0;
                    else if (shift < 0) r = v >> (-shift);  // arithmetic: copies the sign bit in
                    else r = v;
                    s.Pop();
                    s.Top() = CPDF_PSCode::Integer(r);
                    break;
                }
                case kCeiling:
                case kFloor:
                case kRound:
                case kTruncate: {
                    CPDF_PSCode& x = s.Top();
                    // An integer is already whole and keeps its kind; a real stays a real, so 2.5
                    // becomes 3.0 and not the integer 3.
                    if (x.kind == CPDF_PSCode::kInteger) break;
                    if (x.kind != CPDF_PSCode::kFixed) Fail(kTypeError, "Expected numeric");
                    double v = x.value.fixed;
                    if (op == kCeiling) v = std::ceil(v);
                    else if (op == kFloor) v = std::floor(v);
                    else if (op == kTruncate) v = std::trunc(v);
                    else {
                        // Halves go up, towards positive infinity: 2.5 gives 3, and -2.5 has the
                        // floor -3 and a difference of 0.5, so it gives -2. std::round would give
                        // -3 there.
                        double f = std::floor(v);
                        v = (v - f >= 0.5) ? f + 1.0 : f;
                    }
                    x.value.fixed = v;
                    break;
                }
                case kCos:
                case kSin: {
                    CPDF_PSCode& x = s.Top();
                    if (!x.IsNumeric()) Fail(kTypeError, "Expected numeric");
                    double v = x.Number();
                    // Whole multiples of 90 degrees give exact results.
                    double r;
                    // Brings the angle into one turn for the comparisons below, since fmod keeps
                    // the sign: -90 becomes 270 and 450 becomes 90. Without the special cases the
                    // cosine of 90 degrees would come out as a tiny non-zero number, because M_PI
                    // is rounded.
                    double q = std::fmod(v, 360.0);
                    if (q < 0) q += 360.0;
                    if (op == kCos) {
                        if (q == 0.0) r = 1.0;
                        else if (q == 90.0 || q == 270.0) r = 0.0;
                        else if (q == 180.0) r = -1.0;
                        else r = std::cos(v * M_PI / 180.0);
                    } else {
                        if (q == 0.0 || q == 180.0) r = 0.0;
                        else if (q == 90.0) r = 1.0;
                        else if (q == 270.0) r = -1.0;
                        else r = std::sin(v * M_PI / 180.0);
                    }
                    x = CPDF_PSCode::Fixed(r);
                    break;
                }
                case kCvi: {
                    CPDF_PSCode& x = s.Top();
                    // Drops the fraction towards zero and limits what does not fit: -3.7 gives -3
                    // and 3000000000.0 gives 2147483647.
                    if (x.kind == CPDF_PSCode::kFixed) x = CPDF_PSCode::Integer(ToInt(x.value.fixed));
                    else if (x.kind != CPDF_PSCode::kInteger) Fail(kTypeError, "Expected numeric");
                    break;
                }
                case kCvr: {
                    CPDF_PSCode& x = s.Top();
                    if (x.kind == CPDF_PSCode::kInteger) x = CPDF_PSCode::Fixed(x.value.integer);
                    else if (x.kind != CPDF_PSCode::kFixed) Fail(kTypeError, "Expected numeric");
                    break;
                }
                case kDiv: {
                    s.TopTwo(a, b);
                    if (!a->IsNumeric() || !b->IsNumeric()) Fail(kTypeError, "Expected two numerics");
                    // Division is done in reals even for two integers, so 7 divided by 2 gives
                    // 3.5; idiv is the integer form.
                    double y = b->Number();
                    if (y == 0.0) Fail(kMathError, "Division by 0");
                    double r = a->Number() / y;
                    s.Pop();
                    s.Top() = CPDF_PSCode::Fixed(r);
                    break;
                }
                case kExp: {
                    s.TopTwo(a, b);
                    if (!a->IsNumeric() || !b->IsNumeric()) Fail(kTypeError, "Expected two numerics");
                    double base = a->Number(), e = b->Number();
                    // A negative base is accepted only with a whole exponent, as in -2 to the
                    // power 3, which is -8; for a fractional exponent pow has no real result and
                    // would return NaN.
                    if (base < 0.0 && e != std::floor(e)) Fail(kMathError, "Fractional power of negative number");
                    double r = std::pow(base, e);
                    s.Pop();
                    s.Top() = CPDF_PSCode::Fixed(r);
                    break;
                }
                case kIdiv:
                case kMod: {
                    s.TopTwo(a, b);
                    if (a->kind != CPDF_PSCode::kInteger || b->kind != CPDF_PSCode::kInteger)
                        Fail(kTypeError, "Expected two integers");
                    // The 64-bit operands make -2147483648 divided by -1 well defined; the
                    // quotient 2147483648 then wraps to -2147483648. Division truncates towards
                    // zero and the remainder takes the sign of the dividend: -7 and 2 give -3 and
                    // -1.
                    int64_t x = a->value.integer, y = b->value.integer;
                    if (y == 0) Fail(kMathError, "Division by 0");
                    int32_t r = Wrap(op == kIdiv ? x / y : x % y);
                    s.Pop();
                    s.Top() = CPDF_PSCode::Integer(r);
                    break;
                }
                case kLn:
                case kLog: {
                    CPDF_PSCode& x = s.Top();
                    if (!x.IsNumeric()) Fail(kTypeError, "Expected numeric");
                    double v = x.Number();
                    // Written as a negated comparison so that NaN is refused along with zero and
                    // negative numbers.
                    if (!(v > 0.0)) Fail(kMathError, "Negative logarithm");
                    x = CPDF_PSCode::Fixed(op == kLn ? std::log(v) : std::log10(v));
                    break;
                }
                case kNeg: {
                    CPDF_PSCode& x = s.Top();
                    if (x.kind == CPDF_PSCode::kInteger) x.value.integer = Wrap(-static_cast<int64_t>(x.value.integer));
                    else if (x.kind == CPDF_PSCode::kFixed) x.value.fixed = -x.value.fixed;
                    else Fail(kTypeError, "Expected numeric");
                    break;
                }
                case kSqrt: {
                    CPDF_PSCode& x = s.Top();
                    if (!x.IsNumeric()) Fail(kTypeError, "Expected numeric");
                    double v = x.Number();
                    if (v < 0.0) Fail(kMathError, "Fractional power of negative exponent");
                    x = CPDF_PSCode::Fixed(std::sqrt(v));
                    break;
                }
                case kXor:
                case kAnd:
                case kOr: {
                    s.TopTwo(a, b);
                    CPDF_PSCode r;
                    // Both operands must be of the same kind: booleans combine logically, integers
                    // bit by bit, so 12 and 10 give 8 for and, 14 for or, 6 for xor. A boolean
                    // with an integer is a type error.
                    if (a->kind == CPDF_PSCode::kBoolean && b->kind == CPDF_PSCode::kBoolean) {
                        bool x = a->value.boolean != 0, y = b->value.boolean != 0;
                        r = CPDF_PSCode::Boolean(op == kXor ? x != y : op == kAnd ? (x && y) : (x || y));
                    } else if (a->kind == CPDF_PSCode::kInteger && b->kind == CPDF_PSCode::kInteger) {
                        int32_t x = a->value.integer, y = b->value.integer;
                        r = CPDF_PSCode::Integer(op == kXor ? (x ^ y) : op == kAnd ? (x & y) : (x | y));
                    } else {
                        Fail(kTypeError, "Expected integer or boolean value");
                    }
                    s.Pop();
                    s.Top() = r;
                    break;
                }
                case kNot: {
                    CPDF_PSCode& x = s.Top();
                    if (x.kind == CPDF_PSCode::kBoolean) x.value.boolean = x.value.boolean ? 0 : 1;
                    else if (x.kind == CPDF_PSCode::kInteger) x.value.integer = ~x.value.integer;
                    else Fail(kTypeError, "Expected int or boolean.");
                    break;
                }
                case kEq:
                case kNe: {
                    s.TopTwo(a, b);
                    // Unlike the ordering operators below, equality accepts operands of any kind;
                    // the result is computed before the pop because a and b point into the stack.
                    bool r = Equal(*a, *b);
                    s.Pop();
                    s.Top() = CPDF_PSCode::Boolean(op == kEq ? r : !r);
                    break;
                }
                case kGe:
                case kGt:
                case kLe:
                case kLt: {
                    s.TopTwo(a, b);
                    if (!a->IsNumeric() || !b->IsNumeric()) Fail(kTypeError, "Expected two numerics");
                    bool r;
                    if (a->kind == CPDF_PSCode::kInteger && b->kind == CPDF_PSCode::kInteger) {
                        int32_t x = a->value.integer, y = b->value.integer;
                        r = op == kGe ? x >= y : op == kGt ? x > y : op == kLe ? x <= y : x < y;
                    } else {
                        double x = a->Number(), y = b->Number();
                        r = op == kGe ? x >= y : op == kGt ? x > y : op == kLe ? x <= y : x < y;
                    }
                    s.Pop();
                    s.Top() = CPDF_PSCode::Boolean(r);
                    break;
                }
                case kCopy: {
                    CPDF_PSCode& nEntry = s.Top();
                    if (nEntry.kind != CPDF_PSCode::kInteger) Fail(kTypeError, "Expected integer");
                    // The count is taken out before the pop, because nEntry refers to the stack
                    // entry being removed.
                    int32_t n = nEntry.value.integer;
                    s.Pop();
                    // A count of zero or less copies nothing; only the count itself is removed.
                    if (n <= 0) break;
                    int count = s.Count();
                    // Both limits are checked before the first push, so a copy that cannot be
                    // completed adds no entries.
                    if (n > count) Fail(kUnderflow, "Stack underflow");
                    if (n > CPDF_PSCalculatorStack::kCapacity - count)
                        Fail(1128019, "Stack overflow");
                    // Entry counts from the bottom, and count stays fixed while pushes go on, so
                    // the loop reads only the original entries: with 5 6 7 and n = 2 it pushes
                    // entries 1 and 2, giving 5 6 7 6 7.
                    for (int i = 0; i < n; ++i) s.Push(s.Entry(count - n + i));
                    break;
                }
                case kDup: {
                    CPDF_PSCode x = s.Top();
                    s.Push(x);
                    break;
                }
                case kExch: {
                    s.TopTwo(a, b);
                    std::swap(*a, *b);
                    break;
                }
                case kIndex: {
                    CPDF_PSCode& nEntry = s.Top();
                    if (nEntry.kind != CPDF_PSCode::kInteger) Fail(kTypeError, "Expected integer");
                    int32_t n = nEntry.value.integer;
                    s.Pop();
                    // A negative count names no entry of the stack.
                    if (n < 0 || n >= s.Count()) Fail(kUnderflow, "Stack underflow");
                    // At counts from the top, with the count operand already gone: 0 names the top
                    // entry, and 2 on the stack 5 6 7 fetches the 5.
                    CPDF_PSCode x = s.At(n);
                    s.Push(x);
                    break;
                }
                case kPop:
                    s.Pop();
                    break;
                case kRoll: {
                    s.TopTwo(a, b);
                    if (a->kind != CPDF_PSCode::kInteger || b->kind != CPDF_PSCode::kInteger)
                        Fail(kTypeError, "Expected two integers");
                    // n is the size of the window and j the distance, positive towards the top.
                    // Both are removed before the window is checked against the entries that
                    // remain.
                    int32_t n = a->value.integer, j = b->value.integer;
                    s.Pop();
                    s.Pop();
                    // A negative window holds no entries of the stack.
                    if (n < 0 || n > s.Count()) Fail(kUnderflow, "Stack undeflow");
                    if (n == 0) break;
                    // Reduces the distance to 0 up to n - 1, with negative ones wrapped round: for
                    // n = 3, a j of -1 becomes 2 and a j of 4 becomes 1.
                    int64_t shift = ((static_cast<int64_t>(j) % n) + n) % n;
                    if (shift == 0) break;
                    // The new order is collected in a copy first, since writing in place would
                    // overwrite entries still to be read. The array can hold a full stack, and n
                    // is no larger than the number of entries.
                    CPDF_PSCode window[CPDF_PSCalculatorStack::kCapacity];
                    const int bottom = s.Count() - n;
                    // For 1 2 3 with the 3 on top and a shift of 1, the depths 0, 1 and 2 receive
                    // 2, 1 and 3, so the stack reads 3 1 2 from the bottom.
                    for (int d = 0; d < n; ++d) window[d] = s.At(static_cast<int>((d + shift) % n));
                    // window[d] becomes the entry at depth d.
                    for (int d = 0; d < n; ++d) s.Entry(bottom + n - 1 - d) = window[d];
                    break;
                }
                case kJump: {
                    CPDF_PSCode& k = s.TopForJump();
                    // Both jumps read a distance that is not an integer as 0, and a distance of 0
                    // or less means no jump, so control cannot move backwards.
                    int64_t count = k.kind == CPDF_PSCode::kInteger ? k.value.integer : 0;
                    s.Pop();
                    if (count > 0) skip = static_cast<size_t>(count);
                    break;
                }
                case kJumpFalse: {
                    CPDF_PSCode& k = s.TopForJump();
                    int64_t count = k.kind == CPDF_PSCode::kInteger ? k.value.integer : 0;
                    s.Pop();
                    // The distance lies above the condition, so it has to be popped before the
                    // condition can be read. Both are gone whichever way the jump goes.
                    CPDF_PSCode& condition = s.TopForJump();
                    bool truth = Truth(condition);
                    s.Pop();
                    if (!truth && count > 0) skip = static_cast<size_t>(count);
                    break;
                }
                case kPrint:
                case kStop: {
                    // Writes the stack to the trace from the top down without changing it; stop
                    // then ends the run with an exception.
                    for (int d = 0; d < s.Count(); ++d) DumpCode(s.At(d));
                    if (op == kStop) Fail(1128020, "Abnormal halt");
                    break;
                }
                // CompileProcedure does not emit these codes; one met here is traced and passed
                // over with the stack untouched.
                case kIf:
                case kIfelse:
                case kOpenBrace:
                case kCloseBrace:
                    GLIB_TRACE(GLIB_TRACE_ERROR, "Invalid bytecode found " << OperatorName(op));
                    break;
                default:
                    GLIB_TRACE(GLIB_TRACE_ERROR, "PSCalculator: Unknown bytecode encountered");
                    break;
            }
        }
        // Distances count from the code after the jump, so the step past the current code comes
        // first.
        pc += 1;
        // Compares with what is left instead of adding first, so a jump to the end or beyond
        // finishes the run and pc does not pass the end.
        if (skip >= end - pc) break;
        pc += skip;
    }
}
