/*
 * Converts between decimal text and floating-point numbers. Parsing first checks the whole text
 * against a strict grammar and only then lets strtod compute the value. Printing finds the fewest
 * digits that survive a round trip, lays them out in both fixed and scientific form and returns
 * the shorter.
 */
#include "engine/core/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pp {

bool parse_finite_double(std::string_view text, double& out) {
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    // Shared by the digits before and after the point, so "5." and ".5" pass while "." and "-"
    // fail.
    bool digits = false;
    auto skip_digits = [&] {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            digits = true;
        }
    };
    skip_digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        skip_digits();
    }
    if (!digits) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        // Starts afresh because the exponent needs digits of its own: "1e" and "1e+" are refused.
        digits = false;
        skip_digits();
        if (!digits) {
            return false;
        }
    }
    if (i != text.size()) {
        return false;
    }
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    // strtod leaves errno alone on success, so an old ERANGE would otherwise refuse a good number.
    // "1e999" is refused below, with `out` untouched.
    errno = 0;
    const double v = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

std::string shortest_text(float value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return value < 0.0f ? "-inf" : "inf";
    }
    const bool negative = std::signbit(value);
    const double v = std::fabs(static_cast<double>(value));
    std::string sign = negative ? "-" : "";
    if (v == 0.0) {
        return sign + "0";
    }
    // The fewest significant digits that read back as the same float.
    char buf[40];
    // Nine significant digits identify any float, so the loop can end at 9 without testing it.
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
        if (std::strtof(buf, nullptr) == static_cast<float>(v)) {
            break;
        }
    }
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    std::string mantissa;
    const char* p = buf;
    // Collects the digits without the point and stops at the 'e'. For 12.5, "1.25e+01" gives
    // mantissa "125" and exponent 1.
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.') {
            mantissa += *p;
        }
    }
    const int exponent = std::atoi(p + 1);
    const int n = static_cast<int>(mantissa.size());

    std::string scientific = mantissa.substr(0, 1);
    if (n > 1) {
        scientific += "." + mantissa.substr(1);
    }
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exp_text;

    std::string fixed;
    if (exponent >= n - 1) {
        // A whole number shows all its digits exactly, as from_chars's counterpart writes it
        // (the same length as the shortest digits padded with zeros).
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", v);
        fixed = whole;
    } else if (exponent >= 0) {
        // The point falls inside the digits: "125" with exponent 1 splits into "12" and "5",
        // giving "12.5".
        fixed = mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                mantissa.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        // 0.05 has mantissa "5" and exponent -2, so one zero goes in between.
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace pp
