#pragma once
// Short-lived pieces of feedback drawn over the game: a floating text that
// rises and fades, a burst of sparks, a burst of confetti. Every piece comes
// from the object pool and goes back to it (deactivated) by the end of its
// burst's life; one tween moves all the pieces of a burst.
//
// The pieces take no pointer and write nothing but their own look. Their
// scatter comes from the bursts' own random source, so the game's random
// sequence (where a gain icon rises, when an offer comes) is what it would
// be without them. Where no frame is drawn (Engine::drawsFrames), sparks
// and confetti live as long but are not moved frame by frame.

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Random.h"
#include "platform/Template.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Object;
}

class EffectBursts : public engine::Behaviour<EffectBursts> {
public:
    // Scene references: the templates of the pieces (each inactive, with an
    // image or a text label on its root) and the layers they fly under.
    engine::TemplateRef textTemplate;     // a text label
    engine::TemplateRef sparkTemplate;    // a small round image
    engine::TemplateRef confettiTemplate; // a small strip
    engine::Handle<engine::Object> lowLayer;  // under the pop-ups: what play throws
    engine::Handle<engine::Object> highLayer; // over everything: celebrations

    // `text` rising from `at` (screen pixels) and fading out.
    void floatText(glm::vec2 at, const std::string& text, glm::vec4 colour);
    // A ring of sparks from `at`, in `colour` and gold.
    void sparks(glm::vec2 at, glm::vec4 colour);
    // Confetti thrown up and out from `at`, falling back.
    void confetti(glm::vec2 at);

    // Pieces shown now, of every burst.
    int piecesInFlight() const { return _inFlight; }

private:
    struct Piece;
    engine::Object* take(const engine::TemplateRef& t, glm::vec2 at, engine::Object* layer);
    // `count` pieces of the image template `t` at `at`, shown; false when
    // the pool or the template is missing.
    bool takeImagePieces(const engine::TemplateRef& t, glm::vec2 at, engine::Object* layer, int count,
                         std::vector<Piece>& into);
    // One tween moves every piece of a burst over `seconds` (`place` gets its
    // progress from 0 to 1), and at the end they all go back to the pool.
    void fly(std::shared_ptr<std::vector<Piece>> pieces, float seconds,
             std::function<void(engine::Object&, const Piece&, float)> place);

    engine::Random _random{0x6a75696365ULL};
    int _inFlight = 0;
};
