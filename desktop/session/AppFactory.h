// The one place that creates the application hub runs.
#pragma once

#include <memory>

#include "engine/Application.h"

namespace desktop {

std::unique_ptr<engine::Application> createApplication();

// Launch work that needs neither GL nor Java (reading the catalogue), for the
// host to run on another thread while the surface is made; the app does it
// itself when nobody has.
void prepareLaunch();

}  // namespace desktop
