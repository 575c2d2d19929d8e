#pragma once

// Trigonometry the desktop and browser builds work out bit for bit alike. Their C libraries
// round sin, cos, tan and the inverse functions differently in the last bit now and then, and
// one such bit grows, through the physics and the crowds, into another run. These use only
// IEEE additions, products, quotients and square roots in double precision, and the program's
// own sinf, cosf, sincosf, tanf, asinf, acosf, atanf and atan2f are these (linked over the C
// library's, for the physics library too).
namespace pp::trig {

float sin(float x);
float cos(float x);
void sincos(float x, float* s, float* c);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);

}  // namespace pp::trig
