#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pp {

// Opens web addresses in the user's browser (the store page). Only http and https addresses with
// a plain host name are accepted; anything else is refused with an error line, so a setting or a
// message can never make the game open a local file or start another program.
class Url {
  public:
    // Checks an address; false with the reason when it would be refused.
    static bool is_allowed(std::string_view address, std::string* why = nullptr);
    // Opens an allowed address through the installed opener (the window's browser launcher;
    // headless runs only record it). False, with an error line in the log, when refused or when
    // the opener fails.
    [[nodiscard]] static bool open(std::string_view address);

    // Starts `program`, found on PATH, with the address as its one argument, detached from the
    // game and holding none of its open files (the session log, fonts, the store) but standard
    // input, output and error. False with a reason when it is not installed or cannot start.
    [[nodiscard]] static bool launch(const std::string& program, const std::string& address,
                                     std::string& error);

    // The window installs the real opener; it returns false with a reason on failure.
    using Opener = std::function<bool(const std::string& address, std::string& error)>;
    static void set_opener(Opener opener);
    // Every address handed to the opener, oldest first (for tests).
    static const std::vector<std::string>& opened();
    static void clear_history();
};

}  // namespace pp
