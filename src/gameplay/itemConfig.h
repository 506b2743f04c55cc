#pragma once
// An item widget: picture, name and gain of an item, the lift timer fill,
// and a button that lifts. The HUD has two (the item in use and the next
// one to unlock); the item catalogue fills both, and either one's button
// lifts.

#include "core/itemData.h"
#include "platform/Component.h"
#include "platform/Handle.h"

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine

class itemConfig : public engine::Behaviour<itemConfig> {
public:
    // The item shown; none until `Init`.
    const itemDataRef& currentData() const { return _currentData; }
    // Shows the item and makes `callLift()` the only click listener of the
    // widget's own button, when it has one. May be called any number of times.
    void Init(itemDataRef data);
    // The lift timer: the fraction of the interval that has passed.
    void SetTimer(float amount);
    // A lift of the character in play.
    void callLift();

    // The button on the widget's own object, found when the widget is created.
    engine::Button* itemButton() const;

    // Scene references.
    engine::Handle<engine::Image> _itemImage;
    engine::Handle<engine::Image> _timerImage;
    engine::Handle<engine::Text> _itemName;
    engine::Handle<engine::Text> _textItemGain;

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    void awake() override;

private:
    itemDataRef _currentData;
    engine::Handle<engine::Button> _itemButton;
};
