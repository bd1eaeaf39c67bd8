#pragma once
// Work handed from any thread to the GTK main loop, where every window and page call lives.
#include <functional>

namespace oskra {

void run_on_main(std::function<void()> work);

}  // namespace oskra
