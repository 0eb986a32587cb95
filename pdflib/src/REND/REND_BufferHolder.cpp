/*
 * Holds at most one block at a time: Allocate, Free and the destructor all release through Free,
 * which resets every field so that a repeated call does nothing.
 */
#include "REND/REND_BufferHolder.h"

#include "GLIB/GLIB_Exception.h"

REND_BufferHolder::~REND_BufferHolder() { Free(); }

void REND_BufferHolder::Allocate(std::size_t size) {
    if (size == 0) {
        Free();
        return;
    }
    unsigned char* fresh = new (__LINE__, "REND_BufferHolder") unsigned char[size];
    Free();
    m_data = fresh;
    m_capacity = size;
    m_owned = true;
}

void REND_BufferHolder::Free() {
    if (m_owned) delete[] m_data;
    m_data = nullptr;
    m_capacity = 0;
    m_owned = false;
}
