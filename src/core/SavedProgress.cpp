/*
 * Judges one saved value at a time against a table from key to rule, built on the first lookup and
 * only read afterwards. `problemWith` finds the key's rule, checks the stored type before the
 * range, and returns either a message that begins with the value's name or nullopt. It changes
 * nothing; acting on the message is left to the caller.
 */
#include "core/SavedProgress.h"

#include <cmath>
#include <map>

namespace SavedProgress {

namespace {

enum class Rule { Amount, Scale, Moment, Index, Model, Name };

struct KeyRule {
    // A view that owns no text: it must point at storage that outlives the table, as the literals
    // and the constexpr track rows do.
    std::string_view what; // how a message names the value
    Rule rule;
};

std::map<std::string, KeyRule> makeKeyRules() {
    std::map<std::string, KeyRule> rules = {
        {MONEY, {"the money", Rule::Amount}},
        {MUSCLE, {"the muscle weight", Rule::Amount}},
        {PLAYER_HEIGH, {"the body's height", Rule::Scale}},
        {TIME, {"the moment of leaving", Rule::Moment}},
        {CURRENT_ITEM, {"the item in use", Rule::Index}},
        {MAXID_ITEM, {"the highest unlocked item", Rule::Index}},
        {PLAYER_MODEL, {"the character model", Rule::Model}},
        {NAME, {"the name", Rule::Name}},
    };
    // A track added to the list gets its level checked with no change here.
    for (const UpgradeTrack& track : UPGRADE_TRACKS)
        rules.emplace(std::string(track.key), KeyRule{track.savedWhat, Rule::Index});
    return rules;
}

const std::map<std::string, KeyRule>& keyRules() {
    static const std::map<std::string, KeyRule> rules = makeKeyRules();
    return rules;
}

} // namespace

std::optional<std::string> problemWith(const std::string& key, const engine::PrefValue& value) {
    const auto found = keyRules().find(key);
    if (found == keyRules().end()) return std::nullopt;
    const std::string what(found->second.what);
    // No conversion takes place: an int 5 under MONEY leaves `f` null and is refused for its type.
    const float* f = std::get_if<float>(&value);
    const int* i = std::get_if<int>(&value);
    const std::string* s = std::get_if<std::string>(&value);
    switch (found->second.rule) {
    case Rule::Amount:
        if (!f) return what + " is saved as a float";
        // The finite test is needed for NaN, which compares false with 0 and would otherwise pass.
        if (!std::isfinite(*f) || *f < 0.0f) return what + " must be a finite number, 0 or more";
        return std::nullopt;
    case Rule::Scale:
        if (!f) return what + " is saved as a float";
        if (!std::isfinite(*f) || *f <= 0.0f) return what + " must be a finite number above 0";
        return std::nullopt;
    case Rule::Moment:
        if (!f) return what + " is saved as a float";
        // -1 is matched exactly, so -0.5 is refused.
        if (!std::isfinite(*f) || (*f < 0.0f && *f != -1.0f))
            return what + " must be a finite number of seconds since 1970, or -1";
        return std::nullopt;
    case Rule::Index:
        if (!i) return what + " is saved as an int";
        if (*i < 0) return what + " must be 0 or more";
        return std::nullopt;
    case Rule::Model:
        if (!i) return what + " is saved as an int";
        if (*i < NO_PLAYER_MODEL || *i > 1) return what + " must be -1 (none yet), 0 or 1";
        return std::nullopt;
    case Rule::Name:
        if (!s) return what + " is saved as a text";
        if (s->size() > MAX_NAME_BYTES) return what + " must be at most " + std::to_string(MAX_NAME_BYTES) + " bytes";
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace SavedProgress
