#pragma once
// The message stream of every validator: one complaint per line, lines joined
// by a single newline. When the stream is destroyed the collected text
// replaces the caller's string (also when nothing was written).
#include <ostream>
#include <string>

#include "GLIB/GLIB_OStringStream.h"

class CPDF_ValidationStream {
public:
    explicit CPDF_ValidationStream(std::string* target);
    ~CPDF_ValidationStream();
    CPDF_ValidationStream(const CPDF_ValidationStream&) = delete;
    CPDF_ValidationStream& operator=(const CPDF_ValidationStream&) = delete;

    // Begins a new message; values chained onto the returned stream stay on
    // the same line.
    std::ostream& operator<<(const std::string& message);
    bool IsEmpty() const;
    std::string GetText() const;

private:
    std::string* m_target;
    GLIB_OStringStream m_stream;
    std::string::size_type m_mark = 0;
};
