#pragma once
// A map from a template to the list of scene objects made from it, in the
// form scene data can store: entries in insertion order, looked up by the
// template's identity. A scene may hand the pool ready-made instances by
// filling it before the pool first runs.

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Template.h"

#include <vector>

class ObjectKeyDict {
public:
    // The instances of one template, in creation order. A handle reads as
    // empty once its object has been removed from the scene.
    using List = std::vector<engine::Handle<engine::Object>>;

    struct Entry {
        engine::TemplateRef key;
        List value;
    };

    // The list stored under `key`, or nullptr when `key` is absent.
    List* tryGetValue(const engine::TemplateRef& key);
    bool containsKey(const engine::TemplateRef& key) const;
    // Adds `key` with an empty list; a key already present keeps its list.
    void add(const engine::TemplateRef& key);
    // Stores `list` under `key`, adding the key when it is absent.
    void set(const engine::TemplateRef& key, List list);

    std::size_t size() const { return _entries.size(); }
    const std::vector<Entry>& entries() const { return _entries; }

private:
    Entry* find(const engine::Template* key);
    const Entry* find(const engine::Template* key) const;

    std::vector<Entry> _entries;
};
