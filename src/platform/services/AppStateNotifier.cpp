/*
 * Turns an application state into its name, with "Unknown" for values outside the enum.
 */
#include "platform/services/AppStateNotifier.h"

namespace engine {

const char* appStateName(AppState state) {
    switch (state) {
    case AppState::Background:
        return "Background";
    case AppState::Foreground:
        return "Foreground";
    }
    return "Unknown";
}

} // namespace engine
