// hub: the story hub on the desktop (see Host.h).
#include "Host.h"

int main(int argc, char** argv) { return desktop::hubMain(argc, argv); }
