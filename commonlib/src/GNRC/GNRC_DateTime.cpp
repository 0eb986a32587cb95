/*
 * Parses ISO-like date texts into seconds since 1970-01-01 UTC and formats that count as text.
 * Parse reads the fields from left to right, takes the zone offset off and does its own calendar
 * arithmetic, so the process time zone has no influence on it. The formatting methods start from
 * BreakDown, which gives local time or UTC as the flags ask; the narrow or wide twin of each only
 * converts the finished text. Weekday names, month names and the short forms follow the process's
 * C locale.
 */
#include "GNRC/GNRC_DateTime.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"

namespace {

[[noreturn]] void ThrowFormatError(int error) {
    std::vector<std::wstring> params{GLIB_ErrnoTextW(error)};
    throw GNRC_Exception(1206004, params, L"Error formatting time.", __FILE__, __LINE__);
}

// Broken-down time of t, local or UTC; offset is the zone's offset east of UTC
// at that instant (daylight saving time included).
void BreakDown(int64_t t, bool local, std::tm& tm, long& offset) {
    const std::time_t tt = static_cast<std::time_t>(t);
    if (local) {
        tzset();  // take up TZ changes
        if (!localtime_r(&tt, &tm)) ThrowFormatError(errno ? errno : EOVERFLOW);
        offset = tm.tm_gmtoff;
    } else {
        if (!gmtime_r(&tt, &tm)) ThrowFormatError(errno ? errno : EOVERFLOW);
        offset = 0;
    }
}

std::string Strftime(const char* pattern, const std::tm& tm) {
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    // strftime gives 0 when the text does not fit, and the buffer is then undefined, so a pattern
    // must never yield an empty text.
    if (n == 0) ThrowFormatError(ERANGE);
    return std::string(buf, n);
}

// Sign, two digits of hours, then two digits of minutes with sep between and
// after when given ("+01'00'") or none ("+0100").
std::string Offset(long offset, bool pdf) {
    char buf[32];
    const char sign = offset < 0 ? '-' : '+';
    // The sign is split off first because / and % would leave a minus on both parts: -12600
    // becomes "-03'30'" or "-0330".
    const long a = offset < 0 ? -offset : offset;
    if (pdf)
        std::snprintf(buf, sizeof buf, "%c%02ld'%02ld'", sign, a / 3600, (a % 3600) / 60);
    else
        std::snprintf(buf, sizeof buf, "%c%02ld%02ld", sign, a / 3600, (a % 3600) / 60);
    return buf;
}

// Rounds down for positive b, where plain division rounds toward zero: FloorDiv(-1, 12) is -1, not
// 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day at the end of the year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153 * k + 2) / 5 is the number of days before month k, with March as 0: April gives 155 / 5
    // = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make up 400 years, and 719468 lie between 0000-03-01 and 1970-01-01. For the
    // latter date, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

std::wstring Wcsftime(const std::wstring& pattern, const std::tm& tm) {
    // Ask with growing room until the text fits.
    for (std::size_t size = 64; size <= 4096; size *= 2) {
        std::vector<wchar_t> buf(size);
        std::size_t n = std::wcsftime(buf.data(), size, pattern.c_str(), &tm);
        if (n > 0) return std::wstring(buf.data(), n);
    }
    ThrowFormatError(ERANGE);
}

}  // namespace

GNRC_DateTime::GNRC_DateTime() : m_time(static_cast<int64_t>(std::time(nullptr))) {}
GNRC_DateTime::GNRC_DateTime(int64_t seconds) : m_time(seconds) {}
GNRC_DateTime::GNRC_DateTime(const std::string& text) : m_time(0) { Parse(text); }
GNRC_DateTime::GNRC_DateTime(const std::wstring& text) : m_time(0) { Parse(GLIB_ToNarrow(text)); }

int GNRC_DateTime::Compare(const GNRC_DateTime& other) const {
    return m_time < other.m_time ? -1 : m_time > other.m_time ? 1 : 0;
}

// m_time is assigned at the very end, so a text that fails leaves the old value.
void GNRC_DateTime::Parse(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    auto fail = [&text]() {
        throw GNRC_Exception(1206002, std::vector<std::string>{text}, "Could not parse date/time string", __FILE__,
                             __LINE__);
    };
    auto digits = [&](int count) -> int64_t {
        int64_t v = 0;
        for (int k = 0; k < count; ++k, ++i) {
            if (i >= n || text[i] < '0' || text[i] > '9') fail();
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    auto at = [&](char a, char b) { return i < n && (text[i] == a || text[i] == b); };

    const int64_t year = digits(4);
    if (at('-', '-')) ++i;
    const int64_t month = digits(2);
    if (at('-', '-')) ++i;
    const int64_t day = digits(2);
    int64_t hour = 0, minute = 0, second = 0;

    enum { kDone, kZone, kZulu } next = kDone;
    // After a field: end, a zone or "Z"; true when the caller may go on.
    auto afterField = [&](bool more) -> bool {
        if (i == n) {
            next = kDone;
            return false;
        }
        if (at('+', '-')) {
            next = kZone;
            return false;
        }
        if (at('Z', 'z')) {
            ++i;
            next = kZulu;
            return false;
        }
        if (!more) fail();
        // Colons are optional, so "10:30" and "1030" read alike.
        if (at(':', ':')) ++i;
        return true;
    };

    if (i < n) {
        if (at('T', 't')) {
            ++i;
            hour = digits(2);
            if (afterField(true)) {
                minute = digits(2);
                if (afterField(true)) {
                    second = digits(2);
                    // After the seconds only the end, a zone or "Z" may follow; a fraction fails.
                    afterField(false);
                }
            }
        } else if (!afterField(false)) {
            // zone or "Z" directly after the date
        }
    }
    if (next == kZulu && i != n) fail();
    if (next == kZone) {
        const int sign = text[i] == '+' ? 1 : -1;
        ++i;
        // Local time minus its offset is UTC: 00:30+0100 gives hour -1 and minute 30, which is
        // 23:30 of the day before.
        hour -= sign * digits(2);
        if (i != n) {
            minute -= sign * digits(2);
            if (i != n) fail();
        }
    }

    // Fields roll over as a calendar does (month 13 is January of the next
    // year, hour -1 the last hour of the day before).
    const int64_t m0 = month - 1;
    // Month 00 needs the rounding down: m0 = -1 gives December of the year before.
    const int64_t y = year + FloorDiv(m0, 12);
    const int64_t m = m0 - FloorDiv(m0, 12) * 12 + 1;
    // Counting days from the first of the month lets an excess day run on: 2021-02-31 becomes 3
    // March.
    const int64_t days = DaysFromCivil(y, m, 1) + day - 1;
    const int64_t t = days * 86400 + hour * 3600 + minute * 60 + second;
    if (t < 0) {
        throw GNRC_Exception(1206002, std::vector<std::string>{text},
                             "Date/Time out of range (1970-01-0T00:00:00Z, 2036:01:17T06:28:15Z)", __FILE__, __LINE__);
    }
    m_time = t;
}

std::string GNRC_DateTime::Format(int flags) const {
    std::tm tm{};
    long offset = 0;
    const bool local = (flags & GNRC_DateTimeLocal) != 0;
    BreakDown(m_time, local, tm, offset);
    std::string s = Strftime("D:%Y%m%d%H%M%S", tm);
    // Local output carries its offset even when that is zero, so "Z" appears only for UTC.
    return local ? s + Offset(offset, true) : s + "Z";
}

std::wstring GNRC_DateTime::FormatW(int flags) const { return GLIB_ToWide(Format(flags)); }

std::string GNRC_DateTime::FormatISO(int flags) const {
    std::tm tm{};
    long offset = 0;
    const bool local = (flags & GNRC_DateTimeLocal) != 0;
    BreakDown(m_time, local, tm, offset);
    // Parse can read both forms back for four-digit years, since it takes hyphens and colons as
    // optional.
    std::string s = Strftime((flags & GNRC_DateTimeBasicISO) ? "%Y%m%dT%H%M%S" : "%Y-%m-%dT%H:%M:%S", tm);
    return local ? s + Offset(offset, false) : s + "Z";
}

std::wstring GNRC_DateTime::FormatISOW(int flags) const { return GLIB_ToWide(FormatISO(flags)); }

std::wstring GNRC_DateTime::FormatDateW(int flags) const {
    std::tm tm{};
    long offset = 0;
    BreakDown(m_time, (flags & GNRC_DateTimeLocal) != 0, tm, offset);
    if (flags & GNRC_DateTimeShortDate) return Wcsftime(L"%x", tm);
    // The day is put in as a number because %d would pad it, giving 05 for 5.
    return Wcsftime(L"%A, " + std::to_wstring(tm.tm_mday) + L" %B %Y", tm);
}

std::string GNRC_DateTime::FormatDate(int flags) const { return GLIB_ToNarrow(FormatDateW(flags)); }

std::wstring GNRC_DateTime::FormatTimeW(int flags) const {
    std::tm tm{};
    long offset = 0;
    BreakDown(m_time, (flags & GNRC_DateTimeLocal) != 0, tm, offset);
    // The locale's own time form, with no zone added.
    return Wcsftime(L"%X", tm);
}

std::string GNRC_DateTime::FormatTime(int flags) const { return GLIB_ToNarrow(FormatTimeW(flags)); }
