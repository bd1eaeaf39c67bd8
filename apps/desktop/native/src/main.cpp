#include "app/run.hpp"

int main() { oskra::run(); }
