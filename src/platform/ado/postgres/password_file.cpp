/*
 * Works out whether libpq would have ignored a connection's password file, by finding the path the
 * connection uses and testing the file's type and permissions.
 */
#include "password_file.h"

#include <sys/stat.h>

#include <string_view>

namespace tf::ado::postgres {

std::optional<std::string> passwordFileProblem(PGconn* conn) {
    std::string path;
    PQconninfoOption* options = PQconninfo(conn);
    // The list ends at an entry with a null keyword; the list itself is null when memory ran out.
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        if (std::string_view(o->keyword) == "passfile" && o->val)
            path = o->val;
    // Frees the option strings too, which is why path holds a copy.
    PQconninfoFree(options);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // The same two rules libpq applies before it reads the file.
    if (!S_ISREG(st.st_mode))
        return "password file \"" + path + "\" is not a plain file";
    // Mode 0640 leaves the group read bit and is reported; 0600 leaves nothing.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return "password file \"" + path +
               "\" has group or world access; permissions should be u=rw (0600) or less";
    return std::nullopt;
}

}  // namespace tf::ado::postgres
