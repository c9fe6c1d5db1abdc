// Milliseconds on a clock that only goes forward.
#pragma once

#include <chrono>

namespace comdlg {

inline long long now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace comdlg
