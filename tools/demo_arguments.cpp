/*
 * Reads the command line in one pass from left to right and builds the usage text. Options change
 * the result as they are met, while paths are only collected, so that their number and any clash
 * with --server can be judged after the loop. A refused line leaves by std::invalid_argument.
 */
#include "demo_arguments.h"

#include <charconv>

namespace tf::demo {

DemoArguments readDemoArguments(const std::vector<std::string>& arguments) {
    DemoArguments result;
    std::vector<std::string> paths;
    bool options = true;
    bool rowsGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Moves i onto the value, so the loop does not read it again as an argument; a value may
        // itself start with '-'.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument("option " + a + " needs a value");
            return arguments[++i];
        };
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            // Returns at once: in "--help --bogus" the second word is never looked at.
            result.action = DemoArguments::Action::Help;
            return result;
        } else if (options && a == "--rows") {
            const std::string& n = value();
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), result.rows);
            // from_chars stops at the first character that is no digit: "12x" gives 12 with end at
            // the x, so end must be compared too. A number too large for int64 sets error.
            if (error != std::errc() || end != n.data() + n.size() || result.rows < 1)
                throw std::invalid_argument("--rows takes a whole number of at least 1, not '" + n +
                                            "'");
            rowsGiven = true;
        } else if (options && a == "--server") {
            result.action = DemoArguments::Action::Server;
            // A lone "-" is too short to be an option and falls through to the paths.
            result.server = value();
        } else if (options && a.size() > 1 && a[0] == '-') {
            throw std::invalid_argument("unknown option " + a);
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() > 1)
        throw std::invalid_argument("one database path at most");
    // Checked after the loop because --rows may stand before or after --server.
    if (result.action == DemoArguments::Action::Server && (rowsGiven || !paths.empty()))
        throw std::invalid_argument("--server takes no --rows and no path");
    if (!paths.empty())
        result.path = paths.front();
    return result;
}

std::string demoUsage(const std::string& program) {
    return "usage: " + program +
           " [--rows N] [--] [PATH]\n"
           "       " +
           program +
           " --server CONNINFO\n"
           "Makes the demo database PATH (1234.mdb unless given) when it is missing; with\n"
           "--rows, grows its table 資料表1 to at least N rows. With --server, makes the table\n"
           "on a PostgreSQL server instead (CONNINFO: libpq's connection string or URI).\n";
}

}  // namespace tf::demo
