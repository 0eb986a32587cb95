#include "GNRC/GNRC_Operation.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_NullOperationCore.h"

GNRC_Operation::GNRC_Operation() {
    GNRC_OperationCore* core = GLIB_NEW GNRC_NullOperationCore();
    try {
        m_block = GLIB_NEW Block{1, core};
    } catch (...) {
        delete core;
        throw;
    }
}

GNRC_Operation::GNRC_Operation(GNRC_OperationCore* core) {
    if (!core) return;
    try {
        m_block = GLIB_NEW Block{1, core};
    } catch (...) {
        delete core;
        throw;
    }
}

GNRC_Operation::GNRC_Operation(const GNRC_Operation& other) : m_block(other.m_block) {
    if (m_block) ++m_block->count;
}

GNRC_Operation& GNRC_Operation::operator=(const GNRC_Operation& other) {
    if (m_block == other.m_block) return *this;
    if (other.m_block) ++other.m_block->count;
    Release();
    m_block = other.m_block;
    return *this;
}

GNRC_Operation::~GNRC_Operation() { Release(); }

void GNRC_Operation::Release() {
    if (!m_block) return;
    if (--m_block->count == 0) {
        delete m_block->core;
        delete m_block;
    }
    m_block = nullptr;
}

GNRC_OperationCore& GNRC_Operation::Core() const {
    if (!m_block) GLIB_FATAL("GNRC_Operation: the handle holds no operation");
    return *m_block->core;
}

std::wstring GNRC_Operation::GetName() const { return Core().GetName(); }
std::wstring GNRC_Operation::GetText() const { return Core().GetText(); }
GNRC_CancelCallback* GNRC_Operation::GetCancelCallback() const { return Core().GetCancelCallback(); }
bool GNRC_Operation::Run(void* argument) { return Core().Run(argument); }
void GNRC_Operation::Prepare(GNRC_CancelCallback* cancel, double reportInterval) {
    Core().Prepare(cancel, reportInterval);
}
