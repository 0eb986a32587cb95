#include "XCHG/XCHG_CallbackGuard.h"

#include <string>

void XCHG_RaiseUnknownException(const char* className, const char* methodName) {
    std::string text = std::string(className ? className : "") + "::" + (methodName ? methodName : "") +
                       " caught an exception of unknown type";
    XCHG_Exception e(1155003, text.c_str(), __FILE__, __LINE__);
    PDFL_Translator translate = PDFL_ExceptionHandler::GetTranslator();
    ASErrorCode code = translate ? translate(e) : PDFL_ExceptionHandler::DefaultTranslator(e);
    PDFL_HostTables::Raise(code);
}
