#pragma once
// An item widget: picture, name and gain of an item, the lift timer fill,
// and a button that lifts.

#include "core/itemData.h"
#include "platform/Component.h"

class itemConfig : public engine::Behaviour<itemConfig> {
public:
    const itemDataRef& currentData() const { return _currentData; }
    void Init(itemDataRef data);
    void SetTimer(float amount);
    void callLift();

private:
    itemDataRef _currentData;
};
