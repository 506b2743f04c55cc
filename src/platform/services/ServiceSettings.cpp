/*
 * Reads the service settings from JSON text and accepts them only when every one is present and
 * has its form. Loading a file reads it whole and hands the text to the parser, which parses the
 * JSON, copies each named setting into its field and then checks the forms. The first failure ends
 * the work, so a caller gets either a complete set of settings or one message.
 */
#include "platform/services/ServiceSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Plain ASCII ranges, so the result does not depend on the locale and a byte of a multi-byte UTF-8
// character fails.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

constexpr std::size_t SDK_KEY_LENGTH = 86;
constexpr std::size_t AD_UNIT_ID_LENGTH = 16;
constexpr const char* APP_OPEN_PREFIX = "local-open-";
constexpr std::size_t APP_OPEN_PUBLISHER_DIGITS = 16;
constexpr std::size_t APP_OPEN_UNIT_DIGITS = 10;

} // namespace

bool isMediationSdkKey(const std::string& value) {
    if (value.size() != SDK_KEY_LENGTH) return false;
    for (char c : value)
        if (!isLetter(c) && !isDigit(c) && c != '-' && c != '_') return false;
    return true;
}

bool isMediationAdUnitId(const std::string& value) {
    if (value.size() != AD_UNIT_ID_LENGTH) return false;
    for (char c : value)
        if (!isLowerHex(c)) return false;
    return true;
}

bool isAppOpenAdUnitId(const std::string& value) {
    const std::string prefix = APP_OPEN_PREFIX;
    // The exact length, checked first, keeps every index below in range: 11 for the prefix, 16
    // digits, the slash and 10 digits make 38.
    if (value.size() != prefix.size() + APP_OPEN_PUBLISHER_DIGITS + 1 + APP_OPEN_UNIT_DIGITS) return false;
    if (value.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t i = prefix.size();
    for (std::size_t n = 0; n < APP_OPEN_PUBLISHER_DIGITS; ++n, ++i)
        if (!isDigit(value[i])) return false;
    // The index steps past the slash here, from 27 to 28, so the second loop starts on the first
    // unit digit.
    if (value[i++] != '/') return false;
    for (std::size_t n = 0; n < APP_OPEN_UNIT_DIGITS; ++n, ++i)
        if (!isDigit(value[i])) return false;
    return true;
}

Result<ServiceSettings> parseServiceSettings(const std::string& text, const std::string& file) {
    // With exceptions switched off, bad input gives a discarded value instead of a throw, and the
    // check after it turns that into an error.
    const auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) return Error{file + ": is not valid JSON"};
    if (!root.is_object()) return Error{file + ": must be a JSON object of service settings"};

    auto read = [&](const char* name, std::string& out) -> Result<void> {
        auto it = root.find(name);
        if (it == root.end()) return Error{file + ": setting \"" + name + "\" is missing"};
        if (!it->is_string()) return Error{file + ": setting \"" + name + "\" must be a text"};
        out = it->get<std::string>();
        return {};
    };

    ServiceSettings s;
    struct Entry {
        const char* name;
        std::string* field;
    };
    // Ties each name in the JSON to a field of `s`; the spellings can differ in case, as with
    // MediationPlatformName.
    const Entry entries[] = {
        {"MediationSdkKey", &s.MediationSdkKey},
        {"BannerAdUnitId", &s.BannerAdUnitId},
        {"InterstitialAdUnitId", &s.InterstitialAdUnitId},
        {"RewardedAdUnitId", &s.RewardedAdUnitId},
        {"AD_UNIT_ID", &s.AD_UNIT_ID},
        {"MediationPlatformName", &s.mediationPlatformName},
        {"AppOpenNetworkName", &s.appOpenNetworkName},
        {"AttributionSource", &s.attributionSource},
    };
    for (const auto& e : entries)
        if (auto r = read(e.name, *e.field); !r) return r.error();

    // The key is never echoed: it is a secret of the vendor account.
    if (!isMediationSdkKey(s.MediationSdkKey))
        return Error{file + ": setting \"MediationSdkKey\" must be 86 characters of letters, digits, \"-\" and \"_\" (it has " +
                     std::to_string(s.MediationSdkKey.size()) + " characters" +
                     (s.MediationSdkKey.size() == SDK_KEY_LENGTH ? ", some of another kind" : "") + ")"};
    for (const auto& [name, value] : {std::pair{"BannerAdUnitId", &s.BannerAdUnitId},
                                      std::pair{"InterstitialAdUnitId", &s.InterstitialAdUnitId},
                                      std::pair{"RewardedAdUnitId", &s.RewardedAdUnitId}})
        if (!isMediationAdUnitId(*value))
            return Error{file + ": setting \"" + name + "\" must be 16 lower-case hexadecimal digits, not \"" + *value +
                         "\""};
    if (!isAppOpenAdUnitId(s.AD_UNIT_ID))
        return Error{file + ": setting \"AD_UNIT_ID\" must be \"local-open-\", 16 digits, \"/\" and 10 digits, not \"" +
                     s.AD_UNIT_ID + "\""};
    // These have no fixed form, so only an empty text is refused; a single space would pass.
    for (const auto& [name, value] : {std::pair{"MediationPlatformName", &s.mediationPlatformName},
                                      std::pair{"AppOpenNetworkName", &s.appOpenNetworkName},
                                      std::pair{"AttributionSource", &s.attributionSource}})
        if (value->empty()) return Error{file + ": setting \"" + name + "\" must not be empty"};
    return s;
}

Result<ServiceSettings> loadServiceSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{file.string() + ": cannot be read (missing or not readable)"};
    std::stringstream text;
    // An empty file leaves the text empty, which the parser then reports as invalid JSON.
    text << in.rdbuf();
    return parseServiceSettings(text.str(), file.string());
}

} // namespace engine
