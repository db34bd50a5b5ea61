#pragma once
// The time zone of the person running the program, as the server's TimeZone setting names it,
// so that server times read and typed are in their own local time.

#include <ctime>
#include <optional>
#include <string>

namespace tf::ado::postgres {

// Where the local zone is looked up; the defaults are the machine's own.
struct ZoneSources {
    std::optional<std::string> tz;  // the TZ variable, when set
    std::string localtime = "/etc/localtime";
    std::string timezone = "/etc/timezone";
    std::string zoneinfo = "/usr/share/zoneinfo";
};

// The IANA name of the local zone ("Europe/Berlin"): from TZ when it names a zone, else from
// where /etc/localtime links to, else from /etc/timezone. Nothing when none of them names a
// zone that the zone database holds.
std::optional<std::string> localZoneName(const ZoneSources& sources);

// The zone as a fixed offset east of UTC (`seconds`), in POSIX form ("<+0530>-05:30"): the
// last resort, which knows nothing of daylight saving time.
std::string fixedZone(long seconds);

// This process's local zone as a fixed offset from UTC now.
std::string processFixedZone();
// The name of this process's local zone, else its offset from UTC now.
std::string processTimeZone();

}  // namespace tf::ado::postgres
