#pragma once

// Tweeny's headers use fixed-width integers without including <cstdint>.
#include <cstdint>

#include <tweeny/easing.h>
