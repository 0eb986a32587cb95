#pragma once
// The codes of the content operators: the 76 entries of the content parser's
// operator table, 0 "b" to 75 "Print". Elements, text strings and writers
// store and dispatch on them. -1 stands for an operator the table lacks.
#include <string>
#include <string_view>

enum CPDF_ContentOperator : int {
    CPDF_Op_Unknown = -1,
    CPDF_Op_b = 0,
    CPDF_Op_B = 1,
    CPDF_Op_bStar = 2,
    CPDF_Op_BStar = 3,
    CPDF_Op_BDC = 4,
    CPDF_Op_BI = 5,
    CPDF_Op_BMC = 6,
    CPDF_Op_BT = 7,
    CPDF_Op_BX = 8,
    CPDF_Op_c = 9,
    CPDF_Op_cm = 10,
    CPDF_Op_cs = 11,
    CPDF_Op_CS = 12,
    CPDF_Op_d = 13,
    CPDF_Op_d0 = 14,
    CPDF_Op_d1 = 15,
    CPDF_Op_Do = 16,
    CPDF_Op_DP = 17,
    CPDF_Op_EI = 18,
    CPDF_Op_EMC = 19,
    CPDF_Op_ET = 20,
    CPDF_Op_EX = 21,
    CPDF_Op_f = 22,
    CPDF_Op_F = 23,
    CPDF_Op_fStar = 24,
    CPDF_Op_g = 25,
    CPDF_Op_G = 26,
    CPDF_Op_gs = 27,
    CPDF_Op_h = 28,
    CPDF_Op_i = 29,
    CPDF_Op_ID = 30,
    CPDF_Op_j = 31,
    CPDF_Op_J = 32,
    CPDF_Op_k = 33,
    CPDF_Op_K = 34,
    CPDF_Op_l = 35,
    CPDF_Op_m = 36,
    CPDF_Op_M = 37,
    CPDF_Op_MP = 38,
    CPDF_Op_n = 39,
    CPDF_Op_PS = 40,
    CPDF_Op_q = 41,
    CPDF_Op_Q = 42,
    CPDF_Op_re = 43,
    CPDF_Op_rg = 44,
    CPDF_Op_RG = 45,
    CPDF_Op_ri = 46,
    CPDF_Op_s = 47,
    CPDF_Op_S = 48,
    CPDF_Op_sc = 49,
    CPDF_Op_SC = 50,
    CPDF_Op_scn = 51,
    CPDF_Op_SCN = 52,
    CPDF_Op_sh = 53,
    CPDF_Op_Tc = 54,
    CPDF_Op_Td = 55,
    CPDF_Op_TD = 56,
    CPDF_Op_Tf = 57,
    CPDF_Op_Tj = 58,
    CPDF_Op_TJ = 59,
    CPDF_Op_TL = 60,
    CPDF_Op_Tm = 61,
    CPDF_Op_Tr = 62,
    CPDF_Op_Ts = 63,
    CPDF_Op_Tw = 64,
    CPDF_Op_Tz = 65,
    CPDF_Op_TStar = 66,
    CPDF_Op_v = 67,
    CPDF_Op_w = 68,
    CPDF_Op_W = 69,
    CPDF_Op_WStar = 70,
    CPDF_Op_y = 71,
    CPDF_Op_Quote = 72,
    CPDF_Op_DoubleQuote = 73,
    CPDF_Op_DumpGS = 74,
    CPDF_Op_Print = 75,
    CPDF_Op_Count = 76,
};

// The code of an operator text (case-sensitive); -1 when the table lacks it.
int CPDF_ContentParser_OperatorCode(const char* text);
// The same for a piece of a longer text (a token of a content stream read in place).
int CPDF_ContentParser_OperatorCode(std::string_view text);
inline int CPDF_ContentParser_OperatorCode(const std::string& text) {
    return CPDF_ContentParser_OperatorCode(text.c_str());
}
// The text of a code 0 to 75 (the caller passes a valid code; any other code
// gives the empty text).
const char* CPDF_ContentParser_OperatorName(int code);
