/*
 * Supplies frame time, Unix time and calendar dates, and formats dates in a language's locale.
 * Without a time source the frame time comes from the steady clock and the rest from the system
 * clock; a source set by setTimeSource() replaces both. Date arithmetic converts a Date to the C
 * library's tm, reads it as local time with mktime and converts the result back. The synchroniser
 * holds a pointer back to this manager, which the constructors set and the destructor clears if
 * the synchroniser is not owned.
 */
#include "platform/AppleTimeMgr.h"

#include <clocale>
#include <ctime>
#include <locale.h>

#include "engine/time/HTTPDateSynchronizer.h"

namespace Kesto {

namespace {

// tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes January 2024.
// tmFromDate() is the reverse.
Date dateFromTm(const std::tm& tm) {
    return Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::tm tmFromDate(const Date& d) {
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minutes;
    tm.tm_sec = d.seconds;
    // Lets mktime decide whether daylight saving applies; the zero from the initialisation would
    // claim standard time for summer dates too.
    tm.tm_isdst = -1;
    return tm;
}

// The date read in the device's time zone, as seconds since 1970.
int64_t localSeconds(const Date& d) {
    // mktime also normalises the copy it is given, so day 32 of January counts as 1 February. It
    // returns -1 for a time it cannot represent.
    std::tm tm = tmFromDate(d);
    return static_cast<int64_t>(std::mktime(&tm));
}

Date localDateOf(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return Date();
    return dateFromTm(tm);
}

} // namespace

AppleTimeMgr::AppleTimeMgr() : m_start(std::chrono::steady_clock::now()) {
    m_httpSynchronizer = new HTTPDateSynchronizer();
    // Both pointers name the same object, so the destructor deletes it through m_synchronizer
    // alone.
    m_synchronizer = m_httpSynchronizer;
    m_ownsSynchronizer = 1;
    m_synchronizer->setTimeMgr(this);
}

AppleTimeMgr::AppleTimeMgr(DateSynchronizer* synchronizer, bool owns)
    : m_start(std::chrono::steady_clock::now()), m_synchronizer(synchronizer), m_ownsSynchronizer(owns ? 1 : 0) {
    if (m_synchronizer) m_synchronizer->setTimeMgr(this);
}

AppleTimeMgr::~AppleTimeMgr() {
    if (m_ownsSynchronizer) delete m_synchronizer;
    else if (m_synchronizer) m_synchronizer->setTimeMgr(nullptr);
}

void AppleTimeMgr::setTimeSource(TimeSource source) {
    m_source = std::move(source);
    // Either branch restarts the frame time at 0, so values of getTimeMs() from before and after
    // the switch cannot be compared.
    if (m_source) m_sourceStartUs = m_source();
    else m_start = std::chrono::steady_clock::now();
}

int64_t AppleTimeMgr::getTimeMs() {
    // Microseconds are cut to whole milliseconds: 16700 us after the start gives 16.
    if (m_source) return (m_source() - m_sourceStartUs) / 1000;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

int64_t AppleTimeMgr::getSystemTimeUs() {
    if (m_source) return m_source();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t AppleTimeMgr::getUnixTime() {
    if (m_source) return m_source() / 1000000;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int32_t AppleTimeMgr::getWeekOfYear(const Date& date) {
    std::tm tm = tmFromDate(date);
    std::mktime(&tm); // fills the weekday and the day of the year
    char text[8] = {};
    // %V gives the ISO week as two digits, which near New Year may belong to the neighbouring
    // year: 30 December 2024 gives 1, and 1 January 2023 gives 52.
    if (std::strftime(text, sizeof(text), "%V", &tm) == 0) return 0;
    return std::atoi(text);
}

Date AppleTimeMgr::getLocalDate() { return localDateOf(getUnixTime()); }

Date AppleTimeMgr::getUtcDate() { return dateFromUnixTimeUtc(getUnixTime()); }

Date AppleTimeMgr::dateFromUnixTimeUtc(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return Date();
    return dateFromTm(tm);
}

// Positive when a is the later date. Both are read as local time, so a calendar day across a
// daylight-saving change counts 23 or 25 hours where the clock shifts by one.
int64_t AppleTimeMgr::getSecondsBetween(const Date& a, const Date& b) { return localSeconds(a) - localSeconds(b); }

// Going through seconds carries over every field: 23:59:50 plus 20 s is 00:00:10 on the next day.
Date AppleTimeMgr::addSeconds(const Date& date, int64_t seconds) { return localDateOf(localSeconds(date) + seconds); }

void AppleTimeMgr::synchronise() {
    if (m_synchronizer) m_synchronizer->synchronise();
}

const char* AppleTimeMgr::localeNameOfLanguage(int32_t language) {
    // The position in the table is the language index, so inserting or reordering names changes
    // the locale of the languages after them.
    static const char* const kLocales[] = {"fr_FR", "fr_CA", "en_US", "es_ES", "de_DE", "it_IT", "pt_BR", "ru_RU",
                                           "ar_SA", "zh_CN", "zh_TW", "ko_KR", "ja_JP", "tr_TR", "nl_NL"};
    if (language < 0 || language >= static_cast<int32_t>(sizeof(kLocales) / sizeof(kLocales[0]))) return nullptr;
    return kLocales[language];
}

std::string AppleTimeMgr::format(const Date& date, int32_t language, const char* pattern) {
    // The language's locale when it is installed, else the environment's (an unknown language
    // has no locale of its own).
    locale_t loc = nullptr;
    if (const char* name = localeNameOfLanguage(language)) {
        const std::string utf8 = std::string(name) + ".UTF-8";
        loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, utf8.c_str(), nullptr);
    }
    if (!loc) loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", nullptr);
    if (!loc) loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C.UTF-8", nullptr);

    std::tm tm = tmFromDate(date);
    // Fills in the weekday and day of the year, which a locale's date pattern may print.
    std::mktime(&tm);
    char text[128] = {};
    const size_t n = loc ? strftime_l(text, sizeof(text), pattern, &tm, loc) : std::strftime(text, sizeof(text), pattern, &tm);
    if (loc) freelocale(loc);
    // n is 0 when the text does not fit, which makes the result empty; the buffer's contents are
    // unspecified then.
    return std::string(text, n);
}

std::string AppleTimeMgr::formatMonthYear(const Date& date, int32_t language) { return format(date, language, "%b %Y"); }
std::string AppleTimeMgr::formatDate(const Date& date, int32_t language) { return format(date, language, "%x"); }
std::string AppleTimeMgr::formatTime(const Date& date, int32_t language) { return format(date, language, "%X"); }

} // namespace Kesto
