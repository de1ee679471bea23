// hub: the story hub on the desktop (see Host.h).
#include "session/Host.h"

int main(int argc, char** argv) { return desktop::hubMain(argc, argv); }
