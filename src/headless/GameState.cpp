/*
 * Builds one JSON object from the running game: money, character, items, levels, offers, panels,
 * texts, buttons, ads, preferences, audio, events and log. Values come from the managers' shared
 * instances and from walking the scene's roots. The consume flag decides whether events and log
 * lines are used up by the call or stay for the next one. Some members are null or absent when
 * their manager does not exist, so readers should check before using them.
 */
#include "headless/GameState.h"

#include "game/AudioState.h"
#include "game/GameScene.h"
#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"

#include <algorithm>

namespace headless {

namespace {

// Returns the events with an id above eventsSeen. With a mark of 5 and ids 4 to 7, it returns 6
// and 7; consuming moves the mark to 7, otherwise the next call returns both again.
nlohmann::json eventsSince(const engine::EventStore& events, long long& eventsSeen, bool consume) {
    nlohmann::json out = nlohmann::json::array();
    long long last = eventsSeen;
    for (const engine::StoredEvent& ev : events.all()) {
        if (ev.id <= eventsSeen) continue;
        // Taking the maximum means the mark does not depend on the order in which the store lists
        // its events.
        last = std::max(last, ev.id);
        nlohmann::json params = nlohmann::json::object();
        // The visit stores the value in its own type, so numbers stay numbers in the JSON. A
        // repeated parameter name keeps the last value.
        for (const auto& p : ev.parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
        out.push_back({{"name", ev.name},
                       {"kind", ev.kind == engine::StoredKind::Revenue ? "revenue" : "event"},
                       {"parameters", params}});
    }
    if (consume) eventsSeen = last;
    return out;
}

} // namespace

nlohmann::json gameState(GameStateSources sources, bool consume) {
    using nlohmann::json;
    engine::Engine& e = sources.engine;
    json s;
    s["time"] = sources.time;

    GameManager* gm = GameManager::Instant();
    s["money"] = gm ? json(gm->currentMoney()) : json(nullptr);

    // The character in play, or before play starts the one on display.
    PlayerController* player = gm ? gm->player() : nullptr;
    if (!player) player = e.findObjectOfType<PlayerController>();
    if (player) {
        s["weight"] = player->weight();
        s["blendShape"] = player->blendShape();
        // Only the x axis is read, and a character without an avatar reports 1.
        s["scale"] = player->avatar() ? player->avatar()->localScale().x : 1.0f;
        s["height"] = player->height();
        s["model"] = player->object().name();
    } else {
        // The keys stay present as null, unlike the item indices below, which are missing when
        // there is no item manager.
        s["weight"] = s["blendShape"] = s["scale"] = s["height"] = s["model"] = nullptr;
    }
    s["name"] = gm ? json(gm->playerName()) : json(nullptr);

    if (ItemManager* im = ItemManager::Instant()) {
        s["currentItemIndex"] = im->currentItemIndex();
        s["maxItemIndex"] = im->maxItemIndex();
    }
    json levels = json::object();
    if (UpgradeManager* um = UpgradeManager::Instant()) {
        // A track without a row is left out instead of being given as level 0.
        for (std::size_t t = 0; t < UpgradeManager::TRACK_COUNT; ++t)
            if (itemUpgrade* row = um->row(UpgradeManager::track(t)))
                levels[UpgradeManager::upgradeKey(UpgradeManager::track(t))] = row->itemLevel();
    }
    s["levels"] = levels;
    if (OfferController* oc = OfferController::Instant())
        s["offers"] = {{"isX2", oc->isX2()}, {"isAutoTap", oc->isAutoTap()}, {"isDual", oc->isDual()}};

    json active = json::array();
    for (const std::string& name : game::panelNames())
        if (e.find(name)) active.push_back(name);
    s["active"] = active;

    // Keyed by object name over all roots. When several labels share a name, the first one met
    // wins and the others do not appear.
    json texts = json::object();
    for (std::size_t i = 0; i < e.rootCount(); ++i) {
        std::vector<engine::Text*> labels;
        e.root(i).getComponentsInChildren<engine::Text>(labels, true);
        for (engine::Text* t : labels)
            if (!texts.contains(t->object().name())) texts[t->object().name()] = t->displayedText();
    }
    s["texts"] = texts;

    // Whether each named button takes taps (its interactable flag; a hidden
    // button keeps its flag).
    json interactable = json::object();
    // Shared names are settled as for the texts: the first button met gives the flag.
    for (std::size_t i = 0; i < e.rootCount(); ++i) {
        std::vector<engine::Button*> buttons;
        e.root(i).getComponentsInChildren<engine::Button>(buttons, true);
        for (engine::Button* b : buttons)
            if (!interactable.contains(b->object().name())) interactable[b->object().name()] = b->interactable;
    }
    s["interactable"] = interactable;

    if (AdManager* ads = AdManager::Instant())
        s["ads"] = {{"isShowingAd", ads->isShowingAd},
                    {"interTimerMax", ads->interTimerMax},
                    {"waitingReward", ads->hasRewardCallback()},
                    {"waitingInterstitial", ads->hasInterCallback()}};

    json prefs = json::object();
    // The key is copied into k because a structured binding could not be captured by a lambda
    // before C++20.
    for (const auto& [key, value] : e.prefs().all())
        std::visit([&, k = key](const auto& v) { prefs[k] = v; }, value);
    s["prefs"] = prefs;

    game::addAudioState(s, e, consume);

    s["events"] = eventsSince(sources.events, sources.eventsSeen, consume);
    json eventNames = json::array();
    // Repeats the names in event order as a flat list, so a reader can look for a name without
    // opening the event objects.
    for (const auto& ev : s["events"]) eventNames.push_back(ev["name"]);
    s["eventNames"] = eventNames;

    json log = json::array();
    json logTexts = json::array();
    // Consuming takes the lines out of the log, so a later call sees only newer ones; otherwise
    // they are just read.
    for (const auto& line : consume ? sources.log.take() : sources.log.lines()) {
        log.push_back({{"level", engine::logLevelName(line.level)}, {"text", line.text}});
        logTexts.push_back(line.text);
    }
    s["log"] = log;
    s["logTexts"] = logTexts;
    return s;
}

} // namespace headless
