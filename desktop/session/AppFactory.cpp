// AppFactory: the application hub runs.
#include "session/AppFactory.h"

#include "Config/FileManagement.h"
#include "HubApplication.h"

namespace desktop {

std::unique_ptr<engine::Application> createApplication() { return std::make_unique<HubApplication>(); }

void prepareLaunch() { FileManagement::GetInstance(); }

}  // namespace desktop
