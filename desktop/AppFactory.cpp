// AppFactory: HubApplication when the app target is linked, else the demo.
#include "AppFactory.h"

#ifdef STORYHUB_HAVE_APP
#include "HubApplication.h"
#else
#include "DemoApplication.h"
#endif

namespace desktop {

std::unique_ptr<engine::Application> createApplication() {
#ifdef STORYHUB_HAVE_APP
    return std::make_unique<HubApplication>();
#else
    return std::make_unique<DemoApplication>();
#endif
}

bool hasRealApplication() {
#ifdef STORYHUB_HAVE_APP
    return true;
#else
    return false;
#endif
}

}  // namespace desktop
