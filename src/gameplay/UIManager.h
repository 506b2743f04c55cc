#pragma once
// The HUD: money and weight texts, the sale's count-up with flying money
// icons, and the height gauge.
//
// A sale (`InCreaseMoney`) sets the weight text to "0", records the best
// height, and adds the amount to the money once, through the game manager's
// `currentMoney` setter, relative to the money of that moment, so the
// saved "MONEY" is always the sum of every sale and purchase, whatever
// happens while the sale counts up. The money text then counts up to the
// new total over 0.2 seconds: each step shows a little more of the amount
// and launches one money icon from the pool, which flies into the money
// text in 0.5 seconds and is deactivated (given back to the pool) when it
// arrives. Overlapping sales each count up their own amount.
//
// The gauge (every frame, once a character plays) puts `_line` at the top of
// the character's head on screen, labelled with the name and the height, and
// `_lineMax` at the top of the character's box as it was at the best height
// of this run. Positions are screen pixels, origin bottom-left; nothing is
// clamped to the screen. The best height is never saved.

#include "core/Singleton.h"
#include "platform/Camera.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "platform/ui/UIElement.h"

#include <glm/vec3.hpp>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace engine {
class Renderer;
class Text;
} // namespace engine

class UIManager : public Singleton<UIManager> {
public:
    // Records the best height, adds `money` to the money, and counts the
    // money text up by it.
    void InCreaseMoney(float money);
    // Rewrites the money text; with `isSpawnIcon` also launches one money icon.
    void UpdateMoneyText(bool isSpawnIcon);
    // The money as the text shows it: the money less what running count-ups
    // have not shown yet (never below zero on their account).
    float shownMoney() const;
    void showCurrentWeight(float weight);
    // A new best when the character's height is at least 0.005 above the
    // best of this run: keeps the height and the world box of the
    // character's first renderer, and shows `_lineMax`.
    void saveHighScore();

    // The screen rectangle around eight world-space corners (a renderer's
    // world box), projected by the main camera corner by corner into
    // `screenSpaceCorners`; not clamped to the screen.
    engine::Rect RendererBoundsInScreenSpace(std::span<const glm::vec3> corners);

    // Scene references, set in the screen layout.
    engine::Handle<engine::Text> _moneyText;
    engine::Handle<engine::Text> _weightText;
    engine::Handle<engine::UIElement> _uiMain; // money icons start around it and fly under it
    engine::TemplateRef _moneyIconTemplate;
    engine::Handle<engine::UIElement> _line;    // the current-height line
    engine::Handle<engine::UIElement> _lineMax; // the best-height line
    engine::Handle<engine::Text> _heighText;
    engine::Handle<engine::Text> _heightMaxText;

    static constexpr float COUNT_UP_SECONDS = 0.2f;
    static constexpr float ICON_FLIGHT_SECONDS = 0.5f;
    static constexpr float ICON_SCATTER = 100.0f;  // pixels around `_uiMain`, on x and on y
    static constexpr float BEST_HEIGHT_STEP = 0.005f;

    float heightMax() const { return _heightMax; }
    // The world corners of the best box; empty until the first best of the run.
    const std::vector<glm::vec3>& bestCorners() const { return spaceCorner; }
    engine::Renderer* playerHeadRender() const { return _playerHeadRender.get(); }

protected:
    // Resets both texts to "0" when the HUD is created, before any first
    // frame, so the money and weight that the game manager and the character
    // load on their first frames are what the texts show, whatever the
    // order of those first frames.
    void awake() override;
    // The height gauge.
    void update() override;

private:
    engine::Handle<engine::Renderer> _playerHeadRender; // bound once, from the character of the run
    // The main camera of the last projection (looked up again only once it
    // is no longer the active main camera).
    engine::Handle<engine::Camera> _mainCamera;
    float _heightMax = 0.0f;
    float _moneyNotShown = 0.0f; // of the sales counting up, the part the text does not show yet
    int _countUpsRunning = 0;
    std::vector<glm::vec3> screenSpaceCorners; // projection scratch, made on first use
    std::vector<glm::vec3> spaceCorner;        // the best box's corners
    // The height texts are written every frame; the numbers are formatted
    // again only when they change.
    struct FormattedHeight {
        bool valid = false;
        float value = 0.0f;
        std::string text;
        const std::string& of(float height);
    };
    FormattedHeight _heightShown;
    FormattedHeight _heightMaxShown;
    std::optional<std::pair<std::string, std::string>> _heightTextFor; // name and number of _heightText
    std::string _heightText;
    // A box on screen, projected again only when the box, or the main
    // camera's placement, field of view or screen size changed.
    struct Projected {
        bool valid = false;
        const engine::Camera* camera = nullptr;
        glm::vec3 eye{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 0.0f;
        int screenWidth = 0, screenHeight = 0;
        std::vector<glm::vec3> corners;
        engine::Rect rect;
    };
    Projected _headShown;    // the character's head
    Projected _bestBoxShown; // the best box
    engine::Rect projectKept(Projected& kept, std::span<const glm::vec3> corners);
    engine::Rect bestBoxOnScreen();
};
