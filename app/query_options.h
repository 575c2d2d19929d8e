#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pp {

// The browser build's page address carries the command line as query parameters with the
// command line's names: "?scene=3&seed=7&set=a=1&set=b=2&trace=1" is
// "--scene 3 --seed 7 --set a=1 --set b=2 --trace". A switch takes 1 (on) or 0 (left out).
// `query` is the part after "?" (a leading "?" is skipped). Returns nothing and a one-line reason
// for a parameter the browser cannot take; everything else is left to the options parser.
std::optional<std::vector<std::string>> args_from_query(std::string_view query, std::string& error);

}  // namespace pp
