/*
 * Plays floating texts, sparks and confetti with pooled objects, each burst driven by one linear
 * tween from 0 to 1. A burst takes its pieces through take(), gives them a start, colour and
 * velocity, and computes every later position from those and the progress, so nothing accumulates
 * from frame to frame. Sparks and confetti share takeImagePieces() and fly(), while floatText()
 * runs its own tween. Each way of starting adds to `_inFlight`, and its completion subtracts the
 * same number after handing the pieces back.
 */
#include "screens/EffectBursts.h"

#include "core/ObjectPooling.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/JuiceTuning.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

// What a burst remembers of one pooled object. The handles are looked up again at each step, so a
// piece whose object has gone is skipped. `velocity` is in pixels a second; floatText() leaves it
// and `phase` at zero.
struct EffectBursts::Piece {
    engine::Handle<engine::Object> object;
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Text> text;
    glm::vec2 start{0.0f};
    glm::vec2 velocity{0.0f};
    glm::vec4 colour{1.0f};
    float phase = 0.0f;
};

namespace {

// Takes the colour by value and scales its alpha, so the piece keeps its full colour and fades
// don't compound from step to step.
void setAlpha(engine::Image* i, engine::Text* t, glm::vec4 colour, float alpha) {
    colour.a *= alpha;
    if (i) i->color = colour;
    if (t) t->color = colour;
}

} // namespace

// Gives null when the template is unset or there is no pool, and the callers then drop the effect.
// The callers also activate the object, after setting its scale.
engine::Object* EffectBursts::take(const engine::TemplateRef& t, glm::vec2 at, engine::Object* layer) {
    ObjectPooling* pool = ObjectPooling::Instant();
    if (!t || !pool) return nullptr;
    engine::Object* o = pool->GetObject(t, at);
    if (layer && o->parent() != layer) o->setParent(layer, true);
    return o;
}

void EffectBursts::floatText(glm::vec2 at, const std::string& text, glm::vec4 colour) {
    engine::Object* o = take(textTemplate, at, lowLayer.get());
    if (!o) return;
    auto* label = o->getComponent<engine::Text>();
    if (label) {
        label->text = text;
        label->color = colour;
    }
    // The same 0.6 that the tween's pop starts from, so the size doesn't jump at its first step.
    o->setLocalScale(glm::vec3(0.6f, 0.6f, 1.0f));
    o->setActive(true);
    ++_inFlight;
    auto piece = std::make_shared<Piece>();
    piece->object = engine::Handle<engine::Object>(*o);
    if (label) piece->text = engine::Handle<engine::Text>(*label);
    piece->start = at;
    piece->colour = colour;
    auto t = std::make_shared<float>(0.0f);
    engine()
        .tweens()
        .to(*this, [t] { return *t; },
            [t, piece](float v) {
                *t = v;
                engine::Object* p = piece->object.get();
                if (!p) return;
                // Up fast, then slower; a pop in size at first; faded over the last half.
                const float rise = engine::applyEase(engine::Ease::OutQuad, v) * juice::GAIN_RISE;
                p->setPosition({piece->start.x, piece->start.y + rise, 0.0f});
                // Grows from 0.6 to 1 over the first quarter of the life, going a little past 1 on
                // the way because OutBack overshoots.
                const float grow = v < 0.25f ? 0.6f + 0.4f * engine::applyEase(engine::Ease::OutBack, v / 0.25f) : 1.0f;
                p->setLocalScale({grow, grow, 1.0f});
                // At v = 0.75 the text is at half its alpha.
                setAlpha(nullptr, piece->text.get(), piece->colour, v < 0.5f ? 1.0f : 1.0f - (v - 0.5f) * 2.0f);
            },
            1.0f, juice::GAIN_SECONDS)
        .setEase(engine::Ease::Linear)
        .onComplete([this, piece] {
            if (engine::Object* p = piece->object.get()) {
                // The pool hands this object out again, so it goes back at full size, whatever the
                // last step left.
                p->setLocalScale(glm::vec3(1.0f));
                p->setActive(false); // back to the pool
            }
            --_inFlight;
        });
}

bool EffectBursts::takeImagePieces(const engine::TemplateRef& t, glm::vec2 at, engine::Object* layer, int count,
                                   std::vector<Piece>& into) {
    for (int i = 0; i < count; ++i) {
        engine::Object* o = take(t, at, layer);
        if (!o) return false;
        // The reference holds only for this pass: the next emplace_back may move the vector's
        // storage.
        Piece& p = into.emplace_back();
        p.object = engine::Handle<engine::Object>(*o);
        if (auto* img = o->getComponent<engine::Image>()) p.image = engine::Handle<engine::Image>(*img);
        p.start = at;
        o->setLocalScale(glm::vec3(1.0f));
        o->setActive(true);
    }
    return true;
}

// The shared pointer keeps the pieces alive for both tween callbacks after the caller returns. The
// list must not change size in flight, since its size is both added to `_inFlight` and taken off
// at the end.
void EffectBursts::fly(std::shared_ptr<std::vector<Piece>> pieces, float seconds,
                       std::function<void(engine::Object&, const Piece&, float)> place) {
    // Reused images may still carry the faded colour of an earlier burst, so they are painted
    // before the first step. This also covers the case where `place` is not called because nothing
    // is drawn.
    for (const Piece& p : *pieces) setAlpha(p.image.get(), nullptr, p.colour, 1.0f);
    _inFlight += static_cast<int>(pieces->size());
    auto t = std::make_shared<float>(0.0f);
    engine()
        .tweens()
        .to(*this, [t] { return *t; },
            [this, t, pieces, place = std::move(place)](float v) {
                *t = v;
                // These pieces are only seen: where nothing is drawn they
                // keep their life but skip placing themselves frame by frame.
                if (!engine().drawsFrames()) return;
                for (const Piece& p : *pieces)
                    if (engine::Object* o = p.object.get()) place(*o, p, v);
            },
            1.0f, seconds)
        .setEase(engine::Ease::Linear)
        .onComplete([this, pieces] {
            for (const Piece& p : *pieces)
                if (engine::Object* o = p.object.get()) {
                    o->setLocalScale(glm::vec3(1.0f));
                    o->setActive(false); // back to the pool
                }
            // Counts pieces, not surviving objects, so the total still balances if some objects
            // were destroyed on the way.
            _inFlight -= static_cast<int>(pieces->size());
        });
}

void EffectBursts::sparks(glm::vec2 at, glm::vec4 colour) {
    auto pieces = std::make_shared<std::vector<Piece>>();
    if (!takeImagePieces(sparkTemplate, at, lowLayer.get(), juice::SPARKS, *pieces)) return;
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        Piece& p = (*pieces)[i];
        // Each of the 8 sparks has a slice of 45 degrees and starts up to 0.6 of it (27 degrees)
        // in, so neighbours stay at least 18 degrees apart and the ring has no clumps.
        const float angle = glm::two_pi<float>() * (static_cast<float>(i) + _random.range(0.0f, 0.6f)) /
                            static_cast<float>(juice::SPARKS);
        const float speed = juice::SPARK_SPEED * _random.range(0.6f, 1.0f);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.colour = i % 2 == 0 ? colour : juice::SPARK_GOLD;
    }
    fly(pieces, juice::SPARK_SECONDS, [](engine::Object& o, const Piece& p, float v) {
        // Out fast and slowing, as against a drag.
        const float travel = 0.5f * juice::SPARK_SECONDS * engine::applyEase(engine::Ease::OutQuad, v);
        const float size = 1.0f - 0.7f * v;
        o.setPosition({p.start + p.velocity * travel, 0.0f});
        o.setLocalScale({size, size, 1.0f});
        // Stays bright early and goes late: alpha is still 0.75 at half the life, and 0 at the
        // end.
        setAlpha(p.image.get(), nullptr, p.colour, 1.0f - v * v);
    });
}

void EffectBursts::confetti(glm::vec2 at) {
    static constexpr glm::vec4 COLOURS[] = {{1.0f, 0.85f, 0.25f, 1.0f}, {0.3f, 0.8f, 0.4f, 1.0f},
                                            {0.3f, 0.6f, 1.0f, 1.0f},   {0.95f, 0.4f, 0.65f, 1.0f},
                                            {1.0f, 1.0f, 1.0f, 1.0f},   {0.95f, 0.55f, 0.2f, 1.0f}};
    auto pieces = std::make_shared<std::vector<Piece>>();
    if (!takeImagePieces(confettiTemplate, at, highLayer.get(), juice::CONFETTI, *pieces)) return;
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        Piece& p = (*pieces)[i];
        // Up and out, within 70 degrees either side of straight up.
        const float angle = glm::half_pi<float>() + glm::radians(_random.range(-70.0f, 70.0f));
        const float speed = juice::CONFETTI_SPEED * _random.range(0.45f, 1.0f);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // Cycles through the six colours, so 28 strips show them in nearly equal numbers, four or
        // five each.
        p.colour = COLOURS[i % std::size(COLOURS)];
        p.phase = _random.range(0.0f, glm::two_pi<float>());
    }
    fly(pieces, juice::CONFETTI_SECONDS, [](engine::Object& o, const Piece& p, float v) {
        const float s = v * juice::CONFETTI_SECONDS;
        // Plain throw under gravity. A strip sent straight up at 1100 pixels a second peaks 275
        // pixels up after 0.5 s, passes its start at 1 s and ends 121 pixels below it at 1.1 s.
        o.setPosition({p.start + p.velocity * s + glm::vec2(0.0f, -0.5f * juice::CONFETTI_GRAVITY * s * s), 0.0f});
        // Flutter: each strip turns over and back as it falls.
        const float flip = std::cos(p.phase + s * 14.0f);
        // Only the width changes, as if the strip were seen edge-on; the floor of 0.15 keeps it
        // visible. The random phase stops the strips from flipping in step.
        o.setLocalScale({std::max(0.15f, std::abs(flip)), 1.0f, 1.0f});
        // Opaque for the first 70% of the life, then a straight fade: at v = 0.85 alpha is 0.5.
        setAlpha(p.image.get(), nullptr, p.colour, v < 0.7f ? 1.0f : 1.0f - (v - 0.7f) / 0.3f);
    });
}
