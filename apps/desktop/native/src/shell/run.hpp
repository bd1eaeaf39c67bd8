#pragma once
#include <functional>

namespace oskra {

class ShellApp;

// What a test build of the program adds once its shell exists, before the main window opens: the
// tests' programs pass their hooks here (tests/shell/testing_main.cpp), the shipped one nothing.
using StartHook = std::function<void(ShellApp& app)>;

// Chooses the service port, fetches the tokens, builds the shell and runs its event loop.
[[noreturn]] void run(const StartHook& started = {});

}  // namespace oskra
