#pragma once

#include "engine/audio/audio_clip.h"

namespace pp {

// The thud of a kick landing: a short falling thump over a slap of noise.
ClipPtr make_kick_thud();

}  // namespace pp
