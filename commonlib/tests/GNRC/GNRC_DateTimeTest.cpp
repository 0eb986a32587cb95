/*
 * Checks a time stamp held as 64-bit seconds since 1970: reading ISO texts, writing ISO and PDF
 * forms in UTC or local time, comparing, and the date texts of the locale. Whatever zone a text
 * names, it is turned into the UTC instant when read, and a text without a zone counts as UTC. A
 * zone matters again when local output is asked for. The zone and the locale belong to the whole
 * process, so tests that change them put the old ones back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GNRC/GNRC_DateTime.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace GNRC_DateTimeTest_cases {

namespace {

const int64_t k20031215 = 1071446400;         // 2003-12-15T00:00:00Z
const int64_t kWinter = 1071484200;           // 2003-12-15T10:30:00Z
const int64_t kSummer = 1058265000;           // 2003-07-15T10:30:00Z
// In these zone strings the sign is reversed: CET-1 lies one hour east of UTC, NST3:30 three and a
// half hours west. The summer time rules are spelled out, so the tests need no zone database.
const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
const char* kNewfoundland = "NST3:30NDT,M3.2.0,M11.1.0";

// Runs the test in a chosen time zone and puts the old one back.
class GNRC_DateTimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // An unset variable and an empty one are different states, and TearDown has to restore the
        // right one. The text is copied because the pointer from getenv may not survive a later
        // setenv.
        m_had = tz != nullptr;
        if (tz) m_old = tz;
    }
    void TearDown() override {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own record of the zone, so it is told to read the variable again
        // after the change.
        tzset();
    }
    void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

struct ParseFailure {
    int code = 0;
    std::wstring message;
    std::wstring parameter;
};

// A text that parses gives code 0 and empty strings, so a missing exception shows up as a mismatch
// in the caller.
ParseFailure FailureOf(const std::string& text) {
    try {
        GNRC_DateTime d(text);
    } catch (const GNRC_Exception& e) {
        return {e.GetCode(), e.GetDeveloperMessageW(), e.GetParameter(0)};
    }
    return {};
}

}  // namespace

TEST_F(GNRC_DateTimeZone, ParsesTheGrammar) {
    Zone(kBerlin);  // zone of the machine must not matter
    // An offset is subtracted to reach UTC: 10:30 at +0100 is 09:30Z, hence minus 3600, and 10:30
    // at -0330 is 14:00Z, hence plus 12600. Offsets may stand after a bare date or hour, and
    // dashes, colons and the case of T and Z are free.
    const struct {
        const char* text;
        int64_t time;
    } cases[] = {
        {"20031215", k20031215},
        {"2003-12-15", k20031215},
        {"200312-15", k20031215},
        {"2003-12-15T10:30:00Z", kWinter},
        {"20031215T103000Z", kWinter},
        {"2003-12-15t10:30:00z", kWinter},
        {"2003-12-15T10:30:00", kWinter},
        {"2003-12-15T1030", kWinter},
        {"2003-12-15T10", k20031215 + 36000},
        {"2003-12-15T10:30", kWinter},
        {"2003-12-15T10Z", k20031215 + 36000},
        {"2003-12-15T10:30:00+0100", kWinter - 3600},
        {"2003-12-15T10:30:00+01", kWinter - 3600},
        {"2003-12-15T10:30:00-0330", kWinter + 3 * 3600 + 1800},
        {"2003-07-15T12:30:00+0200", kSummer},
        {"2003-12-15T10+0100", k20031215 + 9 * 3600},
        {"2003-12-15+0100", k20031215 - 3600},
        {"2003-12-15Z", k20031215},
        {"2003-13-01", 1072915200},                      // month 13 rolls into the next year
        {"2003-12-15T25:00:00Z", k20031215 + 25 * 3600},  // so does hour 25 into the next day
        {"1970-01-01T00:00:00Z", 0},
        {"2040-01-01T00:00:00Z", 2208988800},  // beyond 2038: times are 64-bit
    };
    for (const auto& c : cases) {
        GNRC_DateTime d(c.text);
        EXPECT_EQ(d.GetTime(), c.time) << c.text;
    }
    EXPECT_EQ(GNRC_DateTime(std::wstring(L"2003-12-15T10:30:00Z")).GetTime(), kWinter);
}

TEST(GNRC_DateTime, RefusesOtherTexts) {
    // Close relatives of the accepted forms. An offset with a colon, fractions of a second and a
    // blank in place of T are refused, and so is the PDF form that Format() itself writes; what
    // FormatISO() writes can be read.
    for (const char* text : {"2003-12-15T10:30:00+01:00", "D:20031215103000", "2003-12-15 10:30", "2003-12-15T10:",
                             "2003-12-15T10:30:00.5", "2003-12-15T10:30:00Zx", "2003-12-15T10:30:00+0100x",
                             "2003-12-15T10:30:00+1", "2003-1-15", "03-12-15", "", "2003-12-15T", "2003-12-15x"}) {
        ParseFailure f = FailureOf(text);
        EXPECT_EQ(f.code, 1206002) << text;
        EXPECT_EQ(f.message, L"Could not parse date/time string") << text;
        // Copying byte by byte into wide characters is enough here because the texts are plain
        // ASCII.
        EXPECT_EQ(f.parameter, std::wstring(text, text + std::string(text).size())) << text;
    }
    // Well formed, but one second before zero, so it fails with the same code and a different
    // message.
    ParseFailure f = FailureOf("1969-12-31T23:59:59Z");
    EXPECT_EQ(f.code, 1206002);
    EXPECT_EQ(f.message, L"Date/Time out of range (1970-01-0T00:00:00Z, 2036:01:17T06:28:15Z)");
    EXPECT_EQ(f.parameter, L"1969-12-31T23:59:59Z");
    // The range is checked after the offset is applied: 00:30 at +0100 is 23:30Z on the last day
    // of 1969.
    EXPECT_EQ(FailureOf("1970-01-01T00:30:00+0100").code, 1206002);
}

TEST_F(GNRC_DateTimeZone, FormatsInUtcAndInTheZoneOfTheInstant) {
    Zone(kBerlin);
    const struct {
        int64_t time;
        int flags;
        std::string pdf, iso;
    } cases[] = {
        {kWinter, 0, "D:20031215103000Z", "2003-12-15T10:30:00Z"},
        {kWinter, GNRC_DateTimeBasicISO, "D:20031215103000Z", "20031215T103000Z"},
        {kWinter, GNRC_DateTimeLocal, "D:20031215113000+01'00'", "2003-12-15T11:30:00+0100"},
        // Daylight saving time: the offset of the instant, not the standard one.
        {kSummer, GNRC_DateTimeLocal, "D:20030715123000+02'00'", "2003-07-15T12:30:00+0200"},
        {kSummer, GNRC_DateTimeLocal | GNRC_DateTimeBasicISO, "D:20030715123000+02'00'", "20030715T123000+0200"},
        {2208988800, 0, "D:20400101000000Z", "2040-01-01T00:00:00Z"},
    };
    // The basic flag changes the ISO form and leaves the PDF form as it is. With the local flag
    // the offset is printed, so the text still reads back as the same instant.
    for (const auto& c : cases) {
        GNRC_DateTime d(c.time);
        EXPECT_EQ(d.Format(c.flags), c.pdf);
        EXPECT_EQ(d.FormatISO(c.flags), c.iso);
        EXPECT_EQ(d.FormatW(c.flags), std::wstring(c.pdf.begin(), c.pdf.end()));
        EXPECT_EQ(d.FormatISOW(c.flags), std::wstring(c.iso.begin(), c.iso.end()));
        // What is printed reads back as the same instant.
        EXPECT_EQ(GNRC_DateTime(d.FormatISO(c.flags)).Compare(d), 0) << c.iso;
    }
    Zone(kNewfoundland);
    // 10:30Z less 3:30 is 07:00, and in summer less 2:30 is 08:00. Hours and minutes of a negative
    // offset share one sign in front.
    EXPECT_EQ(GNRC_DateTime(kWinter).Format(GNRC_DateTimeLocal), "D:20031215070000-03'30'");
    EXPECT_EQ(GNRC_DateTime(kSummer).FormatISO(GNRC_DateTimeLocal), "2003-07-15T08:00:00-0230");
    Zone("UTC0");
    // Asking for local time prints a numeric offset even where it is zero; Z is used for the UTC
    // form.
    EXPECT_EQ(GNRC_DateTime(kWinter).Format(GNRC_DateTimeLocal), "D:20031215103000+00'00'");
}

TEST(GNRC_DateTime, ComparesAndTakesTheClock) {
    GNRC_DateTime a(kWinter), b(kSummer);
    EXPECT_EQ(a.Compare(a), 0);
    // The later instant is the greater one, and the result is exactly 1, not the difference in
    // seconds.
    EXPECT_EQ(a.Compare(b), 1);
    EXPECT_EQ(b.Compare(a), -1);
    // The clock as read between the two readings around it.
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    GNRC_DateTime now;
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(now.GetTime(), before);
    EXPECT_LE(now.GetTime(), after);
}

TEST(GNRC_DateTime, DateAndTimeTextsOfTheLocale) {
    // Copied because the next setlocale call may overwrite the text behind the returned pointer.
    std::string old = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "C");
    // No zone is set here: without the local flag the texts show UTC, so the zone of the machine
    // does not matter.
    GNRC_DateTime d(kWinter);
    EXPECT_EQ(d.FormatDateW(GNRC_DateTimeShortDate), L"12/15/03");
    EXPECT_EQ(d.FormatDateW(0), L"Monday, 15 December 2003");
    EXPECT_EQ(d.FormatDate(0), "Monday, 15 December 2003");
    EXPECT_EQ(d.FormatTimeW(0), L"10:30:00");
    EXPECT_EQ(d.FormatTime(0), "10:30:00");
    // The checks above do not leave the test when they fail, so the old locale is put back in that
    // case too.
    std::setlocale(LC_TIME, old.c_str());
}

}  // namespace GNRC_DateTimeTest_cases
