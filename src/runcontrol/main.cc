#include "runcontrol/run.h"

int main(int argc, char** argv) { RunQuillpost(argc, argv); }
