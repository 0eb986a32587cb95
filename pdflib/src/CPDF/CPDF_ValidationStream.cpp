/*
 * Collects validation messages in memory and hands the joined text to the caller's string on
 * destruction, so the string must outlive the stream. With a null target the text can be had only
 * through GetText.
 */
#include "CPDF/CPDF_ValidationStream.h"

CPDF_ValidationStream::CPDF_ValidationStream(std::string* target) : m_target(target) {}

CPDF_ValidationStream::~CPDF_ValidationStream() {
    if (m_target) {
        // An exception that left a destructor would end the program, so a failed copy is
        // swallowed.
        try {
            *m_target = m_stream.str();
        } catch (...) {
        }
    }
}

std::ostream& CPDF_ValidationStream::operator<<(const std::string& message) {
    std::string::size_type length = m_stream.str().size();
    // m_mark is the length at which the current message began. After "ab" the length 2 differs
    // from mark 0, so a newline is added and the mark becomes 3; the first message gets no
    // newline.
    if (length != m_mark) {
        m_stream << "\n";
        m_mark = length + 1;
    }
    m_stream << message;
    return m_stream;
}

bool CPDF_ValidationStream::IsEmpty() const { return m_stream.str().empty(); }

std::string CPDF_ValidationStream::GetText() const { return m_stream.str(); }
