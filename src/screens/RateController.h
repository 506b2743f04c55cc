#pragma once
// The rating prompt: five stars and a submit button. Five stars (or none
// chosen) hand over to the platform's in-app review; fewer do nothing.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/services/InAppReview.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Object;
class UIElement;
} // namespace engine

class RateController : public engine::Behaviour<RateController> {
public:
    // Lights the stars up to the tapped slot `t` (one of the children of
    // `_starManTrans`) and stores its index as the rating.
    void ClickChoose(engine::UIElement* t);
    // Starts the review when the rating is four (the fifth star) or more;
    // after a launch without error the prompt closes itself.
    void submitRate();
    // Starts the review without the prompt's stars; `afterRateAction`, when
    // given, runs after a launch without error.
    void ShowInAppRate(std::function<void()> afterRateAction = {});
    // Request, then launch, of the in-app review, each step written to the
    // debug log at error level. Every call runs on its own, with its own
    // client; a failed step is logged with its error code's name and ends
    // the routine without the after-action.
    engine::Routine RequestReviews(std::function<void()> afterRateAction);

    // Scene reference: the holder of the star slots, in display order; each
    // slot's first child is its lit-star image.
    engine::Handle<engine::UIElement> _starManTrans;

    int starRate() const { return _starRate; }
    std::size_t starCount() const { return _starManager.size(); }
    engine::Object* star(std::size_t index) const { return _starManager[index].get(); }
    bool reviewPending() const { return _reviewInfo.has_value(); }

protected:
    // Collects the lit-star images, all lit, the first time the prompt is shown.
    void awake() override;

private:
    std::vector<engine::Handle<engine::Object>> _starManager;
    int _starRate = 5; // a 0-based star index; 5 until a star is tapped, which counts as five stars
    std::shared_ptr<engine::ReviewClient> _reviewClient;
    std::optional<engine::ReviewTicket> _reviewInfo;
};
