#include "gameplay/UIManager.h"

#include <algorithm>
#include <cmath>

#include "core/NumberFormat.h"
#include "core/ObjectPooling.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerController.h"
#include "platform/Bounds.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Renderer.h"
#include "platform/ui/Text.h"

#include <cassert>
#include <memory>
#include <string>

void UIManager::awake() {
    Singleton<UIManager>::awake();
    if (object().destroyPending()) return;
    if (_moneyText) _moneyText->text = "0";
    if (_weightText) _weightText->text = "0";
}

void UIManager::InCreaseMoney(float money) {
    if (_weightText) _weightText->text = "0";
    // Before the count-up: the shrink that the sale started first moves on a
    // later frame, so this is the height at the moment of the sale.
    saveHighScore();

    // The sale is paid at once, relative to the money of this moment, and
    // saved: a purchase, another sale or a restart during the count-up can
    // neither lose nor repeat it. Only the text counts up: the amount not
    // shown yet is held back from it and given to it step by step.
    _moneyNotShown += money;
    ++_countUpsRunning;
    GameManager* game = GameManager::Instant();
    game->currentMoney(game->currentMoney() + money);

    // From nothing shown at the tween's first step to the whole amount at its
    // last, which writes the amount exactly.
    auto shown = std::make_shared<float>(0.0f);
    engine().tweens()
        .to(*this, [shown] { return *shown; },
            [this, shown](float value) {
                _moneyNotShown -= value - *shown;
                *shown = value;
            },
            money, COUNT_UP_SECONDS)
        .onUpdate([self = engine::Handle<UIManager>(this)] {
            if (self) self->UpdateMoneyText(true);
        })
        .onComplete([self = engine::Handle<UIManager>(this)] {
            if (!self) return;
            // Once no count-up runs, the text shows the money itself, with
            // no rounding left over from the steps.
            if (--self->_countUpsRunning == 0) self->_moneyNotShown = 0.0f;
            self->UpdateMoneyText(false);
        });
}

float UIManager::shownMoney() const {
    const float money = GameManager::Instant()->currentMoney();
    // Money spent during a count-up may come out of what is not shown yet;
    // the text then never reads below zero because of the count-up.
    const float held = std::clamp(_moneyNotShown, 0.0f, std::max(money, 0.0f));
    return money - held;
}

void UIManager::UpdateMoneyText(bool isSpawnIcon) {
    if (_moneyText) _moneyText->text = formatKNumber(shownMoney(), "0.0");
    if (!isSpawnIcon) return;
    assert(_uiMain && _moneyText && _moneyIconTemplate && "the money icons need the UI layer, the money text and their template");
    if (!_uiMain || !_moneyText || !_moneyIconTemplate) return;

    engine::Engine& e = engine();
    const glm::vec3 centre = _uiMain->object().position();
    const float x = centre.x + e.random().range(-ICON_SCATTER, ICON_SCATTER);
    const float y = centre.y + e.random().range(-ICON_SCATTER, ICON_SCATTER);
    engine::Object* icon = ObjectPooling::Instant()->GetObject(_moneyIconTemplate, glm::vec2(x, y));
    icon->setParent(&_uiMain->object(), true);
    icon->setActive(true);
    engine::Handle<engine::Object> flying(icon);
    e.tweens().moveTo(*icon, _moneyText->object().position(), ICON_FLIGHT_SECONDS).onComplete([flying] {
        if (flying) flying->setActive(false); // back to the pool
    });
}

void UIManager::showCurrentWeight(float weight) {
    if (_weightText) _weightText->text = formatKNumber(weight, "0.0");
}

void UIManager::saveHighScore() {
    PlayerController* player = GameManager::Instant()->player();
    if (!player) return;
    const float h = player->height();
    if (h - _heightMax < BEST_HEIGHT_STEP) return;
    _heightMax = h;
    // The first renderer of the character's tree (its own object first,
    // then depth-first, active objects only).
    if (auto* renderer = player->object().getComponentInChildren<engine::Renderer>(false)) {
        const auto corners = renderer->worldBounds().corners();
        spaceCorner.assign(corners.begin(), corners.end());
    }
    if (_lineMax) _lineMax->object().setActive(true);
}

engine::Rect UIManager::RendererBoundsInScreenSpace(std::span<const glm::vec3> corners) {
    assert(corners.size() == 8 && "a box has eight corners");
    engine::Camera* camera = engine::Camera::main(engine(), _mainCamera);
    assert(camera && "the height gauge projects through the main camera");
    if (screenSpaceCorners.empty()) screenSpaceCorners.resize(8);
    if (camera)
        camera->worldToScreenPoints(corners.first(std::min<std::size_t>(8, corners.size())), screenSpaceCorners);
    else
        std::fill(screenSpaceCorners.begin(), screenSpaceCorners.end(), glm::vec3(0.0f));

    float xmin = screenSpaceCorners[0].x, xmax = xmin;
    float ymin = screenSpaceCorners[0].y, ymax = ymin;
    for (std::size_t i = 1; i < 8; ++i) {
        const glm::vec3& p = screenSpaceCorners[i];
        if (p.x < xmin) xmin = p.x;
        if (p.y < ymin) ymin = p.y;
        if (p.x > xmax) xmax = p.x;
        if (p.y > ymax) ymax = p.y;
    }
    return engine::Rect{{xmin, ymin}, {xmax, ymax}};
}

void UIManager::update() {
    GameManager* game = GameManager::Instant();
    PlayerController* player = game->player();
    if (!player) return;
    if (!_playerHeadRender) _playerHeadRender = engine::Handle<engine::Renderer>(player->playerHead());
    assert(_playerHeadRender && "the character names its head renderer");
    if (!_playerHeadRender) return;

    const float centreX = static_cast<float>(engine().app().screenWidth() / 2);
    const auto headCorners = _playerHeadRender->worldBounds().corners();
    const engine::Rect r = projectKept(_headShown, headCorners);
    if (_line) _line->object().setPosition(glm::vec3(centreX, r.max.y, 0.0f));
    if (_heighText) {
        // Composed again only when the name or the number changed.
        const std::string& number = _heightShown.of(player->height());
        if (!_heightTextFor || _heightTextFor->first != game->playerName() || _heightTextFor->second != number) {
            _heightTextFor = std::pair(game->playerName(), number);
            _heightText = "<color=yellow>" + game->playerName() + "</color> " + number + "ft";
        }
        if (_heighText->text != _heightText) _heighText->text = _heightText;
    }

    if (spaceCorner.size() < 8) return;
    const engine::Rect r2 = bestBoxOnScreen();
    if (_lineMax) _lineMax->object().setPosition(glm::vec3(centreX, r2.max.y, 0.0f));
    if (_heightMaxText) {
        const std::string& best = _heightMaxShown.of(_heightMax);
        // The text is set only when the number changed; "ft" follows it.
        const std::string_view shown = _heightMaxText->text;
        if (!(shown.size() == best.size() + 2 && shown.starts_with(best) && shown.ends_with("ft"))) _heightMaxText->text = best + "ft";
    }
}

engine::Rect UIManager::bestBoxOnScreen() { return projectKept(_bestBoxShown, spaceCorner); }

engine::Rect UIManager::projectKept(Projected& p, std::span<const glm::vec3> corners) {
    const engine::Camera* camera = engine::Camera::main(engine(), _mainCamera);
    if (camera) {
        const engine::Application& app = engine().app();
        // Exact comparisons: the same inputs give the same projection.
        const bool same = p.valid && p.camera == camera && p.eye == camera->object().position() &&
                          p.rotation == camera->object().rotation() && p.fieldOfView == camera->fieldOfView &&
                          p.screenWidth == app.screenWidth() && p.screenHeight == app.screenHeight() &&
                          std::equal(p.corners.begin(), p.corners.end(), corners.begin(), corners.end());
        if (same) return p.rect;
        p.camera = camera;
        p.eye = camera->object().position();
        p.rotation = camera->object().rotation();
        p.fieldOfView = camera->fieldOfView;
        p.screenWidth = app.screenWidth();
        p.screenHeight = app.screenHeight();
        p.corners.assign(corners.begin(), corners.end());
        p.valid = true;
    } else {
        p.valid = false;
    }
    p.rect = RendererBoundsInScreenSpace(corners);
    return p.rect;
}

const std::string& UIManager::FormattedHeight::of(float height) {
    // Compared bit for bit: a height that is not a number is formatted every time.
    if (!valid || !(height == value) || std::signbit(height) != std::signbit(value)) {
        text = formatNumber(height, "0.00");
        value = height;
        valid = true;
    }
    return text;
}
