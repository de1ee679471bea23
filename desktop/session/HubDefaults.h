// What hub tells the engine before anything else runs: the app's name (which
// names its default writable folder), the user agent of its HTTP requests,
// and the sample pack of hub's data folder (desktop/install/InstallLayout.h) as
// the asset root. Command-line options (--assets, --writable) override them
// afterwards.
#pragma once

namespace desktop {

extern const char* const kAppName;    // "storyhub"
extern const char* const kUserAgent;  // "storyhub/1.0"

void setEngineDefaults();

}  // namespace desktop
