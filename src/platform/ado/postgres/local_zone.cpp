#include "local_zone.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace tf::ado::postgres {
namespace {

namespace fs = std::filesystem;

// `name` when it is a zone of the database under `zoneinfo`.
std::optional<std::string> knownZone(std::string name, const ZoneSources& s) {
    // The variants that some systems link to hold the same zones under these folders.
    for (std::string_view prefix : {"posix/", "right/"})
        if (name.starts_with(prefix))
            name.erase(0, prefix.size());
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(s.zoneinfo) / name, ec))
        return std::nullopt;
    return name;
}

// The zone a path to a zone file names: what follows the zone database's folder.
std::optional<std::string> zoneOfPath(const std::string& path, const ZoneSources& s) {
    const std::string folder = "/zoneinfo/";
    const std::size_t at = path.rfind(folder);
    if (at == std::string::npos)
        return std::nullopt;
    return knownZone(path.substr(at + folder.size()), s);
}

}  // namespace

std::optional<std::string> localZoneName(const ZoneSources& s) {
    std::error_code ec;
    if (s.tz) {
        std::string tz = *s.tz;
        if (tz.starts_with(':'))
            tz.erase(0, 1);
        if (tz.empty())
            return knownZone("UTC", s);  // an empty TZ means UTC to the C library
        if (tz.front() != '/')
            return knownZone(tz, s);
        if (auto zone = zoneOfPath(tz, s))
            return zone;
        const fs::path target = fs::canonical(tz, ec);
        return ec ? std::nullopt : zoneOfPath(target.string(), s);
    }
    if (fs::is_symlink(s.localtime, ec)) {
        // Follow one link at a time: the zone is named by the first one into the database,
        // and the last may be a link of the database itself ("Etc/UTC" to "UCT").
        fs::path at = s.localtime;
        for (int hop = 0; hop < 8 && fs::is_symlink(at, ec); ++hop) {
            fs::path next = fs::read_symlink(at, ec);
            if (ec)
                break;
            at = next.is_absolute() ? next : at.parent_path() / next;
            if (auto zone = zoneOfPath(at.lexically_normal().string(), s))
                return zone;
        }
    }
    std::ifstream file(s.timezone);
    std::string line;
    if (std::getline(file, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        return knownZone(line, s);
    }
    return std::nullopt;
}

std::string fixedZone(long seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    const long a = seconds < 0 ? -seconds : seconds;
    const long h = a / 3600;
    const long m = a / 60 % 60;
    const long sec = a % 60;
    char buffer[64];
    // POSIX counts west of UTC as positive, the abbreviation east: both are written out.
    if (sec != 0)
        std::snprintf(buffer, sizeof buffer, "<%c%02ld%02ld%02ld>%c%02ld:%02ld:%02ld", sign, h, m,
                      sec, sign == '+' ? '-' : '+', h, m, sec);
    else
        std::snprintf(buffer, sizeof buffer, "<%c%02ld%02ld>%c%02ld:%02ld", sign, h, m,
                      sign == '+' ? '-' : '+', h, m);
    return buffer;
}

std::string processFixedZone() {
    ::tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return fixedZone(local.tm_gmtoff);
}

std::string processTimeZone() {
    ZoneSources sources;
    if (const char* tz = std::getenv("TZ"))
        sources.tz = tz;
    if (auto name = localZoneName(sources))
        return *name;
    return processFixedZone();
}

}  // namespace tf::ado::postgres
