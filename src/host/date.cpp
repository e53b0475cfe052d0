#include "host/date.h"

#include <cstdio>
#include <ctime>

namespace norvik {

// The fixed-width form "Thu Jan  1 00:00:00 1970", written here rather
// than taken from the C library so no locale can change its layout.
const char *timeset() {
    static char text[40];
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm tm;
    if (now == (std::time_t)-1 || localtime_r(&now, &tm) == nullptr || tm.tm_wday < 0 || tm.tm_wday > 6 ||
        tm.tm_mon < 0 || tm.tm_mon > 11)
        return "ERROR";
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", days[tm.tm_wday], months[tm.tm_mon],
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return text;
}

}  // namespace norvik
