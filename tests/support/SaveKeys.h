#pragma once
// Every key of the saved progress with the type the game stores it as, for
// the tests that attack each stored value (the SQLite save and the
// browser's store alike).

namespace testsupport {

enum class Kind { Int, Float, Text };

struct SaveKey {
    const char* key;
    Kind kind;
};

inline constexpr SaveKey SAVE_KEYS[] = {
    {"MONEY", Kind::Float},      {"MUSCLE", Kind::Float},   {"PLAYER_HEIGH", Kind::Float},
    {"CURRENT_ITEM", Kind::Int}, {"MAXID_ITEM", Kind::Int}, {"PLAYER_MODEL", Kind::Int},
    {"NAME", Kind::Text},        {"TIME", Kind::Float},     {"LiftSpeed", Kind::Int},
    {"Earn", Kind::Int},         {"Afk", Kind::Int},
};

} // namespace testsupport
