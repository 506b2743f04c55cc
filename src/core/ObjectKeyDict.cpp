/*
 * Keeps template-to-list pairs in a vector and finds them by a linear scan that compares template
 * addresses, so two templates with equal content are still separate keys. Adding and setting both
 * search before they append, which keeps each key unique and the entries in insertion order.
 */
#include "core/ObjectKeyDict.h"

#include <cassert>

ObjectKeyDict::Entry* ObjectKeyDict::find(const engine::Template* key) {
    for (Entry& e : _entries)
        if (e.key.get() == key) return &e;
    return nullptr;
}

const ObjectKeyDict::Entry* ObjectKeyDict::find(const engine::Template* key) const {
    for (const Entry& e : _entries)
        if (e.key.get() == key) return &e;
    return nullptr;
}

// The pointer is good only until a new key is stored: appending an entry may move the whole
// vector.
ObjectKeyDict::List* ObjectKeyDict::tryGetValue(const engine::TemplateRef& key) {
    Entry* e = find(key.get());
    return e ? &e->value : nullptr;
}

bool ObjectKeyDict::containsKey(const engine::TemplateRef& key) const { return find(key.get()) != nullptr; }

void ObjectKeyDict::add(const engine::TemplateRef& key) {
    assert(key && "a template is required as the key");
    if (!find(key.get())) _entries.push_back(Entry{key, {}});
}

void ObjectKeyDict::set(const engine::TemplateRef& key, List list) {
    assert(key && "a template is required as the key");
    if (Entry* e = find(key.get())) {
        e->value = std::move(list);
    } else {
        _entries.push_back(Entry{key, std::move(list)});
    }
}
