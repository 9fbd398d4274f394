/*
 * Turns a bed's name into the path of its script and of its prepared folder, both under
 * directories fixed when the tests are compiled, and checks the environment for a request to leave
 * that bed out.
 */
#include "tests/e2e/support/beds.h"

#include <cstdlib>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;

fs::path bedScript(const std::string& name) {
    return fs::path(SKRIMO_BEDS_DIR) / (name + ".sh");
}

fs::path bedPreparedFolder(const std::string& name) {
    const fs::path folder = fs::path(SKRIMO_BEDS_PREPARED) / name;
    fs::create_directories(folder);
    // The desktops run as the bed's own user under root: it reads what was prepared here.
    fs::permissions(folder,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    return folder;
}

bool bedSkipRequested(const std::string& name) {
    const char* list = std::getenv("SKRIMO_SKIP_BEDS");
    std::istringstream names(list != nullptr ? list : "");
    // An unset variable reads as an empty list, so nothing is skipped. Names must match exactly,
    // blanks included: "gnome,kde" skips kde, but "gnome, kde" yields " kde" and does not.
    for (std::string listed; std::getline(names, listed, ',');) {
        if (listed == name) {
            return true;
        }
    }
    return false;
}

std::string bedSkipMessage(const std::string& name) {
    return "the " + name + " bed is left out: SKRIMO_SKIP_BEDS names it";
}

std::string bedSkipHint(const std::string& name) {
    return " (to leave this suite out, run with SKRIMO_SKIP_BEDS=" + name + ")";
}

} // namespace e2e
