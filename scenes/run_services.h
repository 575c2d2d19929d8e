#pragma once

#include "engine/core/engine.h"

namespace pp {

// The ad and service objects of the boot scene that last the whole run: "ADs_Handler" (with
// Admob), "AdmobManager" (with AdmobOpenApp), "MyAppStart" and "Authentication", with the unit
// ids of the deployment config.
void build_run_services(Engine& e);

}  // namespace pp
