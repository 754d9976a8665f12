#pragma once

namespace tarveno {

constexpr int Inside = 1;

} // namespace tarveno

constexpr int Outside = 2;
