#pragma once
// A floating gain icon: "+gain" beside a picture, rising and fading. The
// game manager takes icons from the object pool, places them and sets their
// value; an icon gives itself back to the pool by deactivating itself once
// it has faded out, `_lifeTime` seconds after it was shown.

#include "platform/Component.h"
#include "platform/Handle.h"

namespace engine {
class Image;
class Text;
} // namespace engine

class iconMuscleFly : public engine::Behaviour<iconMuscleFly> {
public:
    // Sets the text to "+" followed by the gain with a "K" from 1000 up.
    void Init(float muscle);

    // Screen settings.
    float _speed = 300.0f;  // rise in screen pixels per second, along the icon's own up axis
    float _lifeTime = 1.0f; // seconds from opaque to fully transparent

    engine::Text* muscleText() const { return _muscleText.get(); }
    engine::Image* muscleIcon() const { return _muscleIcon.get(); }

protected:
    // Finds the picture on the icon's own object and the label on its first child.
    void awake() override;
    // Every showing, including every reuse from the pool, starts opaque white.
    void onEnable() override;
    void update() override;

private:
    void findParts();

    engine::Handle<engine::Text> _muscleText;
    engine::Handle<engine::Image> _muscleIcon;
};
