// The part of `hub check` that reads the pack's configuration property list:
// there, readable, with its "Android" dictionary and every key the app reads.
#pragma once

#include "pack/CheckReport.h"

namespace desktop {
namespace check {

void checkConfig(Report& r);

}  // namespace check
}  // namespace desktop
