#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::setFillAmount(float amount) { _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

} // namespace engine
