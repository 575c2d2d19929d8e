#include "engine/math/trig.h"

// No <cmath> here: its declarations of the C names below carry attributes these definitions
// must not have to repeat.

namespace pp::trig {

namespace {

constexpr double k_pi = 3.14159265358979311600e+00;
constexpr double k_half_pi = 1.57079632679489655800e+00;
constexpr double k_quarter_pi = 7.85398163397448278999e-01;
constexpr double k_two_over_pi = 6.36619772367581382433e-01;
// pi/2 in three pieces of 33 bits: k times a piece is exact for |k| < 2^20.
constexpr double k_half_pi_1 = 1.57079632673412561417e+00;
constexpr double k_half_pi_2 = 6.07710050630396597660e-11;
constexpr double k_half_pi_3 = 2.02226624871116645580e-21;
constexpr double k_big = 5.0e5;  // beyond it k may pass 2^20

double floor_d(double x) {
    return __builtin_floor(x);
}
double sqrt_d(double x) {
    return __builtin_sqrt(x);
}
double abs_d(double x) {
    return x < 0.0 ? -x : x;
}
bool is_nan(double x) {
    return x != x;
}
bool is_inf(double x) {
    return x - x != x - x && x == x;
}
double copy_sign(double mag, double sign) {
    return __builtin_copysign(mag, sign);
}

// Taylor series on |r| <= pi/4 to the term below double rounding.
double sin_poly(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6.0 +
                    z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 +
                                                                 z * (-1.0 / 39916800.0 +
                                                                      z * (1.0 / 6227020800.0 +
                                                                           z * (-1.0 / 1307674368000.0)))))));
}

double cos_poly(double r) {
    const double z = r * r;
    return 1.0 + z * (-1.0 / 2.0 +
                      z * (1.0 / 24.0 +
                           z * (-1.0 / 720.0 +
                                z * (1.0 / 40320.0 +
                                     z * (-1.0 / 3628800.0 +
                                          z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 +
                                                                        z * (1.0 / 20922789888000.0))))))));
}

// x = k pi/2 + r with |r| <= pi/4 (about); returns r and k mod 4.
double reduce(double x, int* quadrant) {
    if (abs_d(x) > k_big) {
        // Nothing in the game turns that far: a coarser reduction (the remainder is exact in
        // every C library, so still alike everywhere).
        x = __builtin_fmod(x, 2.0 * k_pi);
    }
    const double k = floor_d(x * k_two_over_pi + 0.5);
    *quadrant = static_cast<int>(k - 4.0 * floor_d(k / 4.0));
    return ((x - k * k_half_pi_1) - k * k_half_pi_2) - k * k_half_pi_3;
}

void sincos_d(double x, double* s, double* c) {
    if (is_nan(x) || is_inf(x)) {
        *s = *c = x - x;
        return;
    }
    int q = 0;
    const double r = reduce(x, &q);
    const double sr = sin_poly(r);
    const double cr = cos_poly(r);
    switch (q) {
        case 0:
            *s = sr;
            *c = cr;
            break;
        case 1:
            *s = cr;
            *c = -sr;
            break;
        case 2:
            *s = -sr;
            *c = -cr;
            break;
        default:
            *s = -cr;
            *c = sr;
            break;
    }
}

// atan on |v| <= tan(pi/8), halved once more, then its series.
double atan_small(double v) {
    const double h = v / (1.0 + sqrt_d(1.0 + v * v));  // atan(v) = 2 atan(h), |h| < 0.2
    const double z = h * h;
    double sum = 1.0 / 27.0;
    for (int n = 12; n >= 0; --n) {
        sum = 1.0 / static_cast<double>(2 * n + 1) - z * sum;
    }
    return 2.0 * h * sum;
}

// atan for t >= 0, infinity included.
double atan_pos(double t) {
    if (t > 1.0) {
        return k_half_pi - atan_pos(1.0 / t);
    }
    if (t > 0.41421356237309503) {
        return k_quarter_pi + atan_small((t - 1.0) / (t + 1.0));
    }
    return atan_small(t);
}

double atan_d(double t) {
    return t < 0.0 ? -atan_pos(-t) : atan_pos(t);
}

}  // namespace

float sin(float x) {
    if (x == 0.0f) {
        return x;  // keeps the sign of zero
    }
    double s = 0.0;
    double c = 0.0;
    sincos_d(x, &s, &c);
    return static_cast<float>(s);
}

float cos(float x) {
    double s = 0.0;
    double c = 0.0;
    sincos_d(x, &s, &c);
    return static_cast<float>(c);
}

void sincos(float x, float* s, float* c) {
    *s = sin(x);
    *c = cos(x);
}

float tan(float x) {
    if (x == 0.0f) {
        return x;
    }
    double s = 0.0;
    double c = 0.0;
    sincos_d(x, &s, &c);
    return static_cast<float>(s / c);
}

float atan(float x) {
    if (x == 0.0f || is_nan(x)) {
        return x;
    }
    return static_cast<float>(atan_d(x));
}

float atan2(float y, float x) {
    const double yd = y;
    const double xd = x;
    if (is_nan(yd) || is_nan(xd)) {
        return x + y;
    }
    if (yd == 0.0) {
        // +0 or -0 to the right (x = +0 counts as right), pi with y's sign to the left.
        return __builtin_signbit(xd) ? static_cast<float>(copy_sign(k_pi, yd)) : y;
    }
    if (is_inf(xd)) {
        if (is_inf(yd)) {
            return static_cast<float>(copy_sign(xd > 0.0 ? k_quarter_pi : 3.0 * k_quarter_pi, yd));
        }
        return static_cast<float>(xd > 0.0 ? copy_sign(0.0, yd) : copy_sign(k_pi, yd));
    }
    if (xd == 0.0 || is_inf(yd)) {
        return static_cast<float>(copy_sign(k_half_pi, yd));
    }
    double a = atan_pos(abs_d(yd) / abs_d(xd));
    if (xd < 0.0) {
        a = k_pi - a;
    }
    return static_cast<float>(copy_sign(a, yd));
}

float asin(float x) {
    const double xd = x;
    if (x == 0.0f || is_nan(xd)) {
        return x;
    }
    if (abs_d(xd) > 1.0) {
        return static_cast<float>((xd - xd) / (xd - xd));
    }
    const double rest = (1.0 - xd) * (1.0 + xd);  // exact for a float x
    if (rest == 0.0) {
        return static_cast<float>(copy_sign(k_half_pi, xd));
    }
    return static_cast<float>(atan_d(xd / sqrt_d(rest)));
}

float acos(float x) {
    const double xd = x;
    if (is_nan(xd)) {
        return x;
    }
    if (abs_d(xd) > 1.0) {
        return static_cast<float>((xd - xd) / (xd - xd));
    }
    // acos x = 2 atan sqrt((1 - x) / (1 + x)), with no cancellation near either end.
    if (xd == -1.0) {
        return static_cast<float>(k_pi);
    }
    return static_cast<float>(2.0 * atan_pos(sqrt_d((1.0 - xd) / (1.0 + xd))));
}

}  // namespace pp::trig

// The C library's names, so every caller (the game, glm, the physics and navigation libraries)
// gets the functions above. sincosf too: compilers join a sinf and a cosf of one angle into it.
extern "C" {
float sinf(float x) {
    return pp::trig::sin(x);
}
float cosf(float x) {
    return pp::trig::cos(x);
}
void sincosf(float x, float* s, float* c) {
    pp::trig::sincos(x, s, c);
}
float tanf(float x) {
    return pp::trig::tan(x);
}
float asinf(float x) {
    return pp::trig::asin(x);
}
float acosf(float x) {
    return pp::trig::acos(x);
}
float atanf(float x) {
    return pp::trig::atan(x);
}
float atan2f(float y, float x) {
    return pp::trig::atan2(y, x);
}
}
