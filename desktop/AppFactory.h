// The one place that picks the application hub runs: the app when it is
// built in, else the demo.
#pragma once

#include <memory>

#include "engine/Application.h"

namespace desktop {

std::unique_ptr<engine::Application> createApplication();
// True when createApplication() gives the real app.
bool hasRealApplication();

}  // namespace desktop
