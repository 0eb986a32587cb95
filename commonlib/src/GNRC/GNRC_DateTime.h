#pragma once
// A point in time at one-second resolution: seconds since 1970-01-01 00:00:00
// UTC, kept in 64 bits. Parsed from ISO 8601 texts; printed as PDF dates, ISO
// 8601 texts, or date and time texts of the C library's current locale.
#include <cstdint>
#include <string>

enum : int {
    GNRC_DateTimeShortDate = 0x1,  // FormatDate: short form (else long)
    GNRC_DateTimeLocal = 0x4,      // local time with its zone offset (else UTC)
    GNRC_DateTimeBasicISO = 0x10,  // FormatISO: basic form without separators
};

class GNRC_DateTime {
public:
    GNRC_DateTime();  // the current time
    explicit GNRC_DateTime(int64_t seconds);
    explicit GNRC_DateTime(const std::string& text);
    explicit GNRC_DateTime(const std::wstring& text);  // ANSI form of the text is parsed

    // Replaces the time with the one the text gives; GNRC_Exception 1206002
    // for a text outside the grammar or a time before 1970.
    void Parse(const std::string& text);

    int Compare(const GNRC_DateTime& other) const;  // -1, 0 or 1

    // PDF date: "D:YYYYMMDDHHmmSS" then "Z" (UTC) or the zone offset of the
    // instant ("+01'00'"), daylight saving time included.
    std::string Format(int flags) const;
    std::wstring FormatW(int flags) const;
    // ISO 8601: extended or basic form, then "Z" or the offset ("+0100").
    std::string FormatISO(int flags) const;
    std::wstring FormatISOW(int flags) const;
    // Date and time of day in the current locale; GNRC_Exception 1206004 when
    // they cannot be formatted.
    std::wstring FormatDateW(int flags) const;
    std::string FormatDate(int flags) const;
    std::wstring FormatTimeW(int flags) const;
    std::string FormatTime(int flags) const;

    int64_t GetTime() const { return m_time; }
    void SetTime(int64_t seconds) { m_time = seconds; }

private:
    int64_t m_time;
};
