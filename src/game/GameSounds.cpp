#include "game/GameSounds.h"

#include "core/Sfx.h"
#include "gameplay/GameAudio.h"
#include "platform/UIOpenCloseAnimation.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/audio/SoundFile.h"
#include "screens/SettingsController.h"

#include <functional>
#include <iostream>
#include <map>
#include <memory>

namespace game {

namespace {

constexpr const char* PLAYS_ON = "; the game plays on without this sound";

// A file is read once per program: a restart or a rebuilt scene reuses it,
// and a file that cannot be read is reported on standard error only once.
// `read` is the whole sound decoded, or (for a device that decodes later)
// its bytes with the start of the stream checked.
template <class T>
const engine::Result<T>& readOnce(const std::filesystem::path& file, engine::Result<T> (*read)(const std::filesystem::path&)) {
    static std::map<std::string, engine::Result<T>> cache;
    auto it = cache.find(file.string());
    if (it != cache.end()) return it->second;
    auto& kept = cache.emplace(file.string(), read(file)).first->second;
    if (!kept) std::cerr << "iron-idle: " << kept.error().message << PLAYS_ON << "\n";
    return kept;
}

using SoundBytes = std::shared_ptr<const std::string>;
engine::Result<SoundBytes> readCheckedSoundBytes(const std::filesystem::path& file) {
    auto bytes = engine::readSoundFile(file);
    if (!bytes) return bytes.error();
    if (auto checked = engine::checkOggVorbis(*bytes, "sound file " + file.string()); !checked) return checked.error();
    return std::make_shared<const std::string>(std::move(*bytes));
}

std::function<std::shared_ptr<const engine::PcmSound>()> decodeLater(SoundBytes bytes, std::string what) {
    return [bytes = std::move(bytes), what = std::move(what)]() -> std::shared_ptr<const engine::PcmSound> {
        auto decoded = engine::decodeOggVorbis(*bytes, what);
        if (decoded) return std::make_shared<const engine::PcmSound>(std::move(*decoded));
        std::cerr << "iron-idle: " << decoded.error().message << PLAYS_ON << "\n";
        return nullptr;
    };
}

void collectPopups(engine::Object& o, std::vector<engine::Object*>& out) {
    if (o.getComponent<engine::UIOpenCloseAnimation>()) out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectPopups(o.child(i), out);
}

} // namespace

void installGameAudio(engine::Engine& e, const GameAssets& assets) {
    if (e.services().get<engine::AudioSystem>()) return;
    const engine::AudioOutput& out = engine::audioOutput();
    std::shared_ptr<engine::AudioDevice> device = out.device;
    if (!device) device = std::make_shared<engine::RecordingAudioDevice>([&e] { return e.time().time(); });
    engine::Random seeded = e.random(); // a copy: the game's own draws stay as they are
    auto audio = std::make_shared<engine::AudioSystem>(device, [&e] { return e.time().time(); }, out.vibrate,
                                                       seeded.nextU32() ^ 0x5eedau);
    for (const Sfx::Sound& s : Sfx::table()) {
        const std::filesystem::path file = assets.dir / "sounds" / (std::string(s.name) + ".ogg");
        if (device->decodesLater()) {
            // A device that decodes later also reads the file then (the page
            // fetches the sounds after its first frame): the game knows and
            // plays the sound from the start, and a file that is missing or
            // not a sound is named when it is read.
            audio->addSoundLater(s.name, [file]() -> std::shared_ptr<const engine::PcmSound> {
                const auto& bytes = readOnce(file, &readCheckedSoundBytes);
                return bytes ? decodeLater(*bytes, "sound file " + file.string())() : nullptr;
            }, s.options);
            continue;
        }
        const auto& read = readOnce(file, &engine::readOggVorbis);
        if (read)
            audio->addSound(s.name, std::make_shared<const engine::PcmSound>(*read), s.options);
        else
            e.log().error(read.error().message + PLAYS_ON);
    }
    audio->setSettings(SettingsController::load(e.prefs(), e.log()));
    e.services().set<engine::AudioSystem>(audio);
}

std::vector<engine::Object*> popupPanels(engine::Object& canvas) {
    std::vector<engine::Object*> out;
    collectPopups(canvas, out);
    return out;
}

void addGameAudio(engine::Engine& e, engine::Object& canvas) {
    GameAudio& audio = e.createObject("GameAudio").addComponent<GameAudio>();
    for (engine::Object* panel : popupPanels(canvas)) audio.popups.push_back(engine::Handle<engine::Object>(*panel));
}

} // namespace game
