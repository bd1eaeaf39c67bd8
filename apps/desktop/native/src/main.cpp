/*
 * Program entry point; all work happens in oskra::run.
 */
#include "shell/run.hpp"

// Falling off the end of main returns exit status 0.
int main() { oskra::run(); }
