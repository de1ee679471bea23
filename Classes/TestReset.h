// What a new process would find: every app singleton new (the property list,
// the content file and the settings read again on next use), the program's
// globals at their start values, and the engine state the app leaves behind
// (settings store, sound requests, textures). The one list for test fixtures,
// the monkey's relaunches and `hub check`; a new singleton or global goes here.
//
// Call it with no scene running: the globals it clears point into one.
#pragma once

void forgetProcessState();
