#include "core/itemConfig.h"

// Skeleton: the bodies below are placeholders until the widget is built.
void itemConfig::Init(itemDataRef data) { _currentData = std::move(data); }
void itemConfig::SetTimer(float) {}
void itemConfig::callLift() {}
