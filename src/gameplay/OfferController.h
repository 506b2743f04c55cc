#pragma once
// The timed offers (double gain, automatic tapping, both hands) and the
// offline earnings.
//
// Offers. A watched rewarded video starts an offer: its flag goes on, its
// HUD button hides, and `_timeOffer` seconds later an end timer turns the
// flag off and shows the button again. An offer taken again while it runs
// (from its pop-up) runs on for the full time from the later reward; the
// earlier take's timer then ends nothing. The flags are read by the rates of
// `UpgradeManager`, by the gain icons and by the character; none is saved.
// A click on a HUD offer button sends the button event, then the call event.
//
// Pop-up routine, from the first frame for the life of the controller:
// wait 60 to 120 seconds (a uniform real, both ends included); then, if a
// character plays and no offer pop-up is open, draw r in 0..99 and show
//   r  0..25 the X2 pop-up     r 26..50 the AUTO pop-up
//   r 51..75 the DUAL pop-up   r 76..99 the next-item pop-up (`ShowOfferObject`)
// and wait again.
//
// Offline earnings. Every Background report records the moment as seconds
// since 1970 UTC in a 32-bit float (so in steps of 128 seconds at present
// dates), in memory and under "TIME". A Foreground report computes
// minutes away x `afk` x 0.01 in 32-bit float arithmetic and, from 0.01 up,
// opens the offline pop-up with that amount, to be claimed once with
// `ClaimAfk`.

#include "core/Singleton.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/services/AppStateNotifier.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class Object;
class Text;
class Image;
class Button;
} // namespace engine

class OfferController : public Singleton<OfferController> {
public:
    enum class ID_BTN { X2 = 0, AUTO = 1, DUAL = 2 };

    bool isX2() const { return _isX2; }
    bool isAutoTap() const { return _isAutoTap; }
    bool isDual() const { return _isDual; }
    // Sends the call event of offer `id` and asks for a rewarded video; a
    // watched video starts the offer. An id outside 0..2 sends no event and
    // starts nothing.
    void OfferCall(int id);
    // Shows the pop-up of offer `id` and sends its event; other ids do nothing.
    void ShowPopUpOffer(int id);
    // Fills and shows the next-item pop-up with the highest unlocked item
    // and the one after it, when at least two items lie beyond the highest
    // unlocked one; otherwise does nothing.
    void ShowOfferObject();
    // The app-state notifier's reports (subscribed at the first frame).
    void OnAppStateChanged(engine::AppState state);
    // Computes the offline amount and opens the offline pop-up from 0.01 up.
    void CheckTime();
    // Claims the shown amount x `multi`: 1 at once, any other factor only
    // after a watched rewarded video.
    void ClaimAfk(int multi);

    // One step of the pop-up routine after its wait: the draw and the
    // pop-up it shows, when a character plays and no offer pop-up is open.
    void tryShowRandomPopUp();

    float timeOffline() const { return _timeOffline; }
    // The game time (Time::time) at which the latest take of offer `id`
    // ends; 0 before the first take. Read by the HUD's countdowns.
    double offerEndsAt(ID_BTN id) const { return _offerEndsAt[static_cast<std::size_t>(id)]; }
    float weightAfk() const { return _weightAfk; }

    // Settings and scene references.
    float _timeOffer = 30.0f;                             // seconds every offer lasts
    std::vector<engine::Handle<engine::Button>> _offerBtns; // HUD offer buttons, in ID_BTN order
    std::vector<engine::Handle<engine::Object>> _popupOffer; // offer pop-ups, in ID_BTN order
    engine::Handle<engine::Object> _offerObjectPopUp;        // the next-item pop-up
    engine::Handle<engine::Image> _oldIcon;
    engine::Handle<engine::Image> _newIcon;
    engine::Handle<engine::Text> _oldGain;
    engine::Handle<engine::Text> _newGain;
    engine::Handle<engine::Object> _aFKpopUp;                // the offline-earnings pop-up
    engine::Handle<engine::Text> _textAfKDes;                // the amount shown in it

    static constexpr float POPUP_WAIT_MIN = 60.0f;
    static constexpr float POPUP_WAIT_MAX = 120.0f;

    void remapReferences(const engine::ReferenceMap& map) override;

protected:
    // First frame: subscribes to the app-state notifier, starts the pop-up
    // routine and binds the HUD offer buttons.
    void start() override;
    void onDestroy() override;

private:
    void offerButtonClicked(int id);
    void startOffer(ID_BTN id);
    void endOffer(ID_BTN id);
    void applyClaim(int factor);
    engine::Routine offerEndTimer(ID_BTN id, std::uint64_t take);
    engine::Routine popUpRoutine();
    float utcSecondsNow() const;

    bool _isAutoTap = false;
    bool _isX2 = false;
    bool _isDual = false;
    std::array<double, 3> _offerEndsAt{};      // game time at which each offer's latest take ends
    std::array<std::uint64_t, 3> _offerTakes{}; // takes of each offer; only the latest one's timer ends it
    float _timeOffline = -1.0f;
    float _weightAfk = 0.0f;
    engine::AppStateNotifier* _notifier = nullptr;
    engine::AppStateNotifier::Token _subscription = 0;
};
