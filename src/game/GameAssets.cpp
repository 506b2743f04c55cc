/*
 * Reads the assets folder into one GameAssets value, refusing the first fault with a message that
 * names where it is. Each parser takes text plus a file name used only in messages, so it works
 * without touching the disk. Within a JSON object a MemberReader does the checking: it remembers
 * the first fault and lets the remaining reads fall through, and the parser looks at the result
 * once at the end. loadGameData runs the parsers file by file, and loadGameAssets adds the models
 * afterwards, because the item catalogue decides which ones are needed.
 */
#include "game/GameAssets.h"

#include "game/GameModels.h"

#include "platform/FileBytes.h"
#include "platform/Json.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace game {

using engine::Error;
using engine::JsonValue;

// Built on the first call and kept for the program's life, so the reference stays valid. A name
// missing here makes parseItemCatalogue refuse every item that uses it.
const std::vector<std::string>& knownModelKinds() {
    static const std::vector<std::string> kinds = {
        "dumbbell",      "kettlebell",     "medicine_ball",    "plate",         "barbell",
        "sandbag",       "tyre",           "anvil",            "stone",         "log",
        "girder",        "golden_barbell", "pink_dumbbell",    "steel_dumbbell", "heavy_kettlebell",
        "short_barbell", "olympic_barbell", "giant_plate"};
    return kinds;
}

engine::Result<std::string> readTextFile(const std::filesystem::path& file) {
    return engine::readFileBytes(file, file.string() + ":");
}

namespace {

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Reads one member of a JSON object with a type check; records the first fault.
class MemberReader {
public:
    // Only a reference to the object is kept, so the JsonValue must outlive the reader; callers
    // therefore hold it in a named local first.
    MemberReader(const JsonValue& obj, std::string where) : _obj(obj), _where(std::move(where)) {}

    // Once set, every further read returns a zero, false or empty value without looking at the
    // object. A caller can thus read all members in a row and test this once, but must not use the
    // values when it is set.
    std::optional<std::string> error;

    // The checks run from presence to type to range, so the message names the most basic fault.
    // With `positive` a 0 is refused, while `nonNegative` alone lets it through.
    double number(const char* name, bool nonNegative, bool positive = false) {
        if (error) return 0.0;
        if (!_obj.has(name)) return fail(std::string("missing ") + inQuotes(name)), 0.0;
        auto v = _obj.member(name).asDouble();
        if (!v) return fail(inQuotes(name) + " must be a number, not " + _obj.member(name).kindName()), 0.0;
        if (!std::isfinite(*v)) return fail(inQuotes(name) + " must be a finite number"), 0.0;
        if (positive && *v <= 0.0) return fail(inQuotes(name) + " must be above 0"), 0.0;
        if (nonNegative && *v < 0.0) return fail(inQuotes(name) + " must be 0 or more"), 0.0;
        // A float ends near 3.4e38, so this limit keeps the callers' casts to float from
        // overflowing.
        if (std::fabs(*v) > 3.0e38) return fail(inQuotes(name) + " is too large"), 0.0;
        return *v;
    }
    int integer(const char* name, int min, int max) {
        // The sign is left to the range test below, so a -1 where 0 to 10 is allowed is answered
        // with the allowed range.
        const double v = number(name, false);
        if (error) return 0;
        // Comparing with the floor refuses 2.5 but accepts 3.0, which becomes 3. The range is
        // tested on the double, before the cast, since casting a value outside int's range is
        // undefined.
        if (v != std::floor(v) || v < min || v > max)
            return fail(inQuotes(name) + " must be a whole number from " + std::to_string(min) + " to " +
                        std::to_string(max)),
                   0;
        return static_cast<int>(v);
    }
    std::string text(const char* name) {
        if (error) return {};
        if (!_obj.has(name)) return fail(std::string("missing ") + inQuotes(name)), std::string();
        auto v = _obj.member(name).asString();
        if (!v) return fail(inQuotes(name) + " must be a text, not " + _obj.member(name).kindName()), std::string();
        if (v->empty()) return fail(inQuotes(name) + " must not be empty"), std::string();
        return *v;
    }
    bool boolean(const char* name) {
        if (error) return false;
        if (!_obj.has(name)) return fail(std::string("missing ") + inQuotes(name)), false;
        auto v = _obj.member(name).asBool();
        if (!v) return fail(inQuotes(name) + " must be true or false, not " + _obj.member(name).kindName()), false;
        return *v;
    }
    // A later fault never replaces the first.
    void fail(const std::string& what) {
        if (!error) error = _where + what;
    }

private:
    const JsonValue& _obj;
    std::string _where;
};

} // namespace

// Array order is kept in the result. A fault in any entry refuses the whole catalogue, and the
// message counts entries from 0: a second item without a cost gives "items.json: item 1: missing
// "cost"" when `file` is "items.json".
engine::Result<std::vector<ItemEntry>> parseItemCatalogue(const std::string& text, const std::string& file) {
    auto parsed = JsonValue::parse(text);
    if (!parsed) return Error{file + ": not valid JSON: " + parsed.error().message};
    const JsonValue& root = *parsed;
    if (!root.isArray()) return Error{file + ": must be a JSON array of items, not " + root.kindName()};
    if (root.size() < 2)
        return Error{file + ": needs at least two items (the starting item and one to buy), has " +
                     std::to_string(root.size())};
    std::vector<ItemEntry> items;
    const auto& kinds = knownModelKinds();
    for (std::size_t i = 0; i < root.size(); ++i) {
        const JsonValue e = root.at(i);
        const std::string where = file + ": item " + std::to_string(i) + ": ";
        if (!e.isObject()) return Error{where + "must be a JSON object, not " + e.kindName()};
        MemberReader r(e, where);
        ItemEntry item;
        item.id = r.integer("id", 0, 1'000'000);
        item.name = r.text("name");
        item.model = r.text("model");
        item.image = r.text("image");
        // The gain must be above 0, while the lift speed and the cost may be exactly 0.
        item.muscleGain = static_cast<float>(r.number("muscleGain", true, true));
        item.liftSpeed = static_cast<float>(r.number("liftSpeed", true));
        item.cost = static_cast<float>(r.number("cost", true));
        // Skipped after an earlier fault, when the model may be an empty text and the list of
        // kinds would be built for a message that fail() drops.
        if (!r.error && std::find(kinds.begin(), kinds.end(), item.model) == kinds.end()) {
            std::string list;
            for (auto& k : kinds) list += (list.empty() ? "" : ", ") + k;
            r.fail("\"model\" " + inQuotes(item.model) + " is not a known model kind (" + list + ")");
        }
        if (r.error) return Error{*r.error};
        items.push_back(std::move(item));
    }
    return items;
}

// Every section and every member read here is required: the defaults in SceneSettings do not fill
// in for one that is missing. Members that are not read are ignored.
engine::Result<SceneSettings> parseSceneSettings(const std::string& text, const std::string& file) {
    auto parsed = JsonValue::parse(text);
    if (!parsed) return Error{file + ": not valid JSON: " + parsed.error().message};
    const JsonValue& root = *parsed;
    if (!root.isObject()) return Error{file + ": must be a JSON object of settings, not " + root.kindName()};

    SceneSettings s;
    auto section = [&](const char* name) -> engine::Result<JsonValue> {
        if (!root.has(name)) return Error{file + ": missing section " + inQuotes(name)};
        JsonValue v = root.member(name);
        if (!v.isObject()) return Error{file + ": section " + inQuotes(name) + " must be a JSON object"};
        return v;
    };
    std::optional<std::string> error;
    // Ties one section to one reader and carries its fault out to `error`. After a fault the later
    // sections are not even looked up, so the message concerns the first bad section in the order
    // of the calls below, not in the order of the file.
    auto read = [&](const char* name, auto&& fn) {
        if (error) return;
        auto sec = section(name);
        if (!sec) {
            error = sec.error().message;
            return;
        }
        // The reader refers into `sec`, which lives until this lambda returns; `fn` must not keep
        // the reader.
        MemberReader r(*sec, file + ": " + name + ": ");
        fn(r);
        if (r.error) error = r.error;
    };
    read("screen", [&](MemberReader& r) {
        s.screenWidth = r.integer("width", 16, 16384);
        s.screenHeight = r.integer("height", 16, 16384);
    });
    read("GameManager", [&](MemberReader& r) {
        s.BlendShapeConfig = static_cast<float>(r.number("BlendShapeConfig", true));
        s.isGainMuscle = r.boolean("isGainMuscle");
    });
    read("iconMuscleFly", [&](MemberReader& r) {
        s.iconSpeed = static_cast<float>(r.number("_speed", true));
        s.iconLifeTime = static_cast<float>(r.number("_lifeTime", true, true));
    });
    read("OfferController", [&](MemberReader& r) {
        s.timeOffer = static_cast<float>(r.number("_timeOffer", true, true));
        // A factor of 1 would multiply nothing, so 2 is the smallest accepted.
        s.afkMultiplier = r.integer("afkMultiplier", 2, 100);
    });
    read("CameraController", [&](MemberReader& r) {
        s.senstivity = static_cast<float>(r.number("_senstivity", true));
        s.cameraDistance = static_cast<float>(r.number("cameraDistance", true, true));
    });
    read("AdManager", [&](MemberReader& r) {
        s.adsBanner = r.boolean("adsBanner");
        s.adsOpen = r.boolean("adsOpen");
        // The one number of the scene that may be negative.
        s.interTimerMax = static_cast<float>(r.number("interTimerMax", false));
    });
    if (error) return Error{*error};
    return s;
}

engine::Result<LocalAdBehaviour> parseLocalServices(const std::string& text, const std::string& file) {
    auto parsed = JsonValue::parse(text);
    if (!parsed) return Error{file + ": not valid JSON: " + parsed.error().message};
    if (!parsed->isObject()) return Error{file + ": must be a JSON object, not " + parsed->kindName()};
    if (!parsed->has("ads") || !parsed->member("ads").isObject())
        return Error{file + ": missing section \"ads\" (a JSON object)"};
    // Held in a local because the reader below keeps a reference to it.
    const JsonValue ads = parsed->member("ads");
    MemberReader r(ads, file + ": ads: ");
    LocalAdBehaviour b;
    b.fill = r.boolean("fill");
    b.loadLatencySeconds = r.number("loadLatencySeconds", true);
    b.showSeconds = r.number("showSeconds", true);
    b.networkName = r.text("networkName");
    b.appOpenValueMicros = r.integer("appOpenValueMicros", 0, 1'000'000'000);
    // Tested before the revenue section is looked at, so a fault in the plain members is reported
    // ahead of a missing "revenueUsd".
    if (r.error) return Error{*r.error};
    if (!ads.has("revenueUsd") || !ads.member("revenueUsd").isObject())
        return Error{file + ": ads: missing \"revenueUsd\" (a JSON object)"};
    const JsonValue revenue = ads.member("revenueUsd");
    MemberReader rev(revenue, file + ": ads: revenueUsd: ");
    b.bannerUsd = rev.number("banner", true);
    b.interstitialUsd = rev.number("interstitial", true);
    b.rewardedUsd = rev.number("rewarded", true);
    if (rev.error) return Error{*rev.error};
    return b;
}

// `t` indexes UPGRADE_TRACKS directly, so it must be below the number of tracks.
std::filesystem::path levelTablePath(const std::filesystem::path& dir, std::size_t t) {
    return dir / "levels" / UPGRADE_TRACKS[t].levelsFile;
}

// Stops at the first file that fails and returns its error, so a caller gets either complete data
// or none. `models` stays null here, and code that uses it must wait until it has been filled.
engine::Result<GameAssets> loadGameData(const std::filesystem::path& dir) {
    std::error_code ec;
    // The error_code overload does not throw; a folder whose status cannot be read is reported
    // like a missing one.
    if (!std::filesystem::is_directory(dir, ec)) return Error{dir.string() + ": the assets folder does not exist"};
    GameAssets a;
    a.dir = dir;

    auto items = readTextFile(dir / "items.json");
    if (!items) return items.error();
    auto catalogue = parseItemCatalogue(*items, (dir / "items.json").string());
    if (!catalogue) return catalogue.error();
    a.items = std::move(*catalogue);

    // The tables stay as text here. Their contents are parsed later by
    // UpgradeManager::parseLevelTables, so a malformed table passes this function and is refused
    // when the scene is built.
    for (std::size_t t = 0; t < a.levelTables.size(); ++t) {
        auto text = readTextFile(levelTablePath(dir, t));
        if (!text) return text.error();
        a.levelTables[t] = std::move(*text);
    }

    auto scene = readTextFile(dir / "scene.json");
    if (!scene) return scene.error();
    auto settings = parseSceneSettings(*scene, (dir / "scene.json").string());
    if (!settings) return settings.error();
    a.scene = *settings;

    auto services = engine::loadServiceSettings(dir / "services.json");
    if (!services) return services.error();
    a.services = *services;

    auto local = readTextFile(dir / "local_services.json");
    if (!local) return local.error();
    auto behaviour = parseLocalServices(*local, (dir / "local_services.json").string());
    if (!behaviour) return behaviour.error();
    a.localAds = *behaviour;
    return a;
}

// An overload instead of a default argument: the header only declares GeometryTiming ahead, so its
// values cannot be named there.
engine::Result<GameAssets> loadGameAssets(const std::filesystem::path& dir) {
    return loadGameAssets(dir, GeometryTiming::AtStart);
}

engine::Result<GameAssets> loadGameAssets(const std::filesystem::path& dir, GeometryTiming timing) {
    auto a = loadGameData(dir);
    // Bad model files end up in models->faults and do not turn the result into an error; only a
    // fault in the data does, and it is passed on unchanged.
    if (a) a->models = std::make_shared<const GameModels>(loadGameModels(dir, a->items, timing));
    return a;
}

} // namespace game
