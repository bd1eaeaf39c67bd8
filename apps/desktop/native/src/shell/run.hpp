#pragma once

namespace oskra {

// Chooses the service port, fetches the tokens, builds the shell and runs its event loop.
[[noreturn]] void run();

}  // namespace oskra
