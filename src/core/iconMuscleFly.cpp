#include "core/iconMuscleFly.h"

// Skeleton: the body below is a placeholder until the icon is built.
void iconMuscleFly::Init(float) {}
