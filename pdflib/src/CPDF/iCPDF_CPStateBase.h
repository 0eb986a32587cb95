#pragma once
// The base of the parser states: one virtual operation per content operator,
// dispatched by operator code. An operator that no state accepts in the
// current context is a parse error that names the contexts where it belongs;
// BX, EX, DumpGS, Print and operators the table lacks behave alike in every
// state. The states hold nothing but a pointer to the parse data.
#include <string>

class iCPDF_ContentParserState;

class iCPDF_CPStateBase {
public:
    // Contexts, in the order in which messages name them.
    enum Context { kPage = 1, kText = 2, kPath = 4, kImage = 8 };

    explicit iCPDF_CPStateBase(iCPDF_ContentParserState& parse) : m_parse(parse) {}
    iCPDF_CPStateBase(const iCPDF_CPStateBase&) = delete;
    iCPDF_CPStateBase& operator=(const iCPDF_CPStateBase&) = delete;
    virtual ~iCPDF_CPStateBase();

    virtual const char* StateName() const = 0;
    // Hands the operator of that code to its operation.
    void Dispatch(int code);
    static const char* ContextName(int context);

    virtual void Op_d();
    virtual void Op_gs();
    virtual void Op_i();
    virtual void Op_j();
    virtual void Op_J();
    virtual void Op_M();
    virtual void Op_ri();
    virtual void Op_w();
    virtual void Op_cm();
    virtual void Op_q();
    virtual void Op_Q();
    virtual void Op_cs();
    virtual void Op_CS();
    virtual void Op_g();
    virtual void Op_G();
    virtual void Op_k();
    virtual void Op_K();
    virtual void Op_rg();
    virtual void Op_RG();
    virtual void Op_sc();
    virtual void Op_SC();
    virtual void Op_scn();
    virtual void Op_SCN();
    virtual void Op_Tc();
    virtual void Op_Tf();
    virtual void Op_TL();
    virtual void Op_Tr();
    virtual void Op_Ts();
    virtual void Op_Tw();
    virtual void Op_Tz();
    virtual void Op_BT();
    virtual void Op_ET();
    virtual void Op_Tj();
    virtual void Op_TJ();
    virtual void Op_Quote();
    virtual void Op_DoubleQuote();
    virtual void Op_Td();
    virtual void Op_TD();
    virtual void Op_Tm();
    virtual void Op_TStar();
    virtual void Op_c();
    virtual void Op_h();
    virtual void Op_l();
    virtual void Op_m();
    virtual void Op_re();
    virtual void Op_v();
    virtual void Op_y();
    virtual void Op_b();
    virtual void Op_B();
    virtual void Op_bStar();
    virtual void Op_BStar();
    virtual void Op_f();
    virtual void Op_fStar();
    virtual void Op_n();
    virtual void Op_s();
    virtual void Op_S();
    virtual void Op_W();
    virtual void Op_WStar();
    virtual void Op_BDC();
    virtual void Op_BMC();
    virtual void Op_DP();
    virtual void Op_EMC();
    virtual void Op_MP();
    virtual void Op_sh();
    virtual void Op_BI();
    virtual void Op_EI();
    virtual void Op_ID();
    virtual void Op_BX();
    virtual void Op_d0();
    virtual void Op_Do();
    virtual void Op_d1();
    virtual void Op_EX();
    virtual void Op_PS();
    virtual void DumpGS();
    virtual void Print();
    virtual void UnknownOperator();

protected:
    [[noreturn]] void IllegalOperator(int contexts);
    // Fewer than n operands on the stack: the parse error.
    void ExpectOperands(int n);
    [[noreturn]] void RaiseError(const std::string& message);
    iCPDF_ContentParserState& Parse() { return m_parse; }

private:
    iCPDF_ContentParserState& m_parse;
};
