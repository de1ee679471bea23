// The one place that creates the application hub runs.
#pragma once

#include <memory>

#include "engine/Application.h"

namespace desktop {

std::unique_ptr<engine::Application> createApplication();

}  // namespace desktop
