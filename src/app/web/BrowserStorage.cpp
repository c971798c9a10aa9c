/*
 * Keeps the settings text in the page's localStorage under the single key key_. Load, Save and
 * SetAside each call a small JavaScript function that catches what localStorage throws and returns
 * a number instead, so a blocked or full storage becomes an ordinary failure here. Text crosses
 * between the two sides as zero-terminated UTF-8.
 */
#include "app/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/Log.h"

namespace tiltyard::web {
namespace {
// 1 found (*out holds a malloc'd copy), 0 absent, -1 storage unreachable (blocked, private mode).
EM_JS(int, StorageGet, (const char* key, char** out), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return 0;
        // Counts bytes, not characters, plus the closing zero: "é" takes 2 + 1 = 3.
        var size = lengthBytesUTF8(value) + 1;
        var copy = _malloc(size);
        stringToUTF8(value, copy, size);
        HEAP32[out >> 2] = copy;
        return 1;
    } catch (e) {
        return -1;
    }
});

EM_JS(int, StorageSet, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, StorageMoveAside, (const char* key), {
    try {
        var name = UTF8ToString(key);
        var value = window.localStorage.getItem(name);
        if (value === null) return 0;
        var aside = name + ".unreadable-" + Date.now();
        window.localStorage.setItem(aside, value);
        // Removed only once the copy is stored: if setItem throws on a full storage, the original
        // stays under its key.
        window.localStorage.removeItem(name);
        return 1;
    } catch (e) {
        return 0;
    }
});
}  // namespace

bool BrowserStorageBackend::Load(std::string& text, bool& exists) {
    char* copy = nullptr;
    const int found = StorageGet(key_.c_str(), &copy);
    exists = found == 1;
    if (found < 0) return false;
    // An absent item still counts as success: exists is false and text keeps what the caller had
    // in it.
    if (copy) {
        text = copy;
        std::free(copy);
    }
    return true;
}

bool BrowserStorageBackend::Save(const std::string& text, std::string& error) {
    if (StorageSet(key_.c_str(), text.c_str())) return true;
    error = "the browser refused to store the settings (storage full or blocked)";
    return false;
}

void BrowserStorageBackend::SetAside() {
    if (StorageMoveAside(key_.c_str())) LogLine("Settings: kept the unreadable settings as " + key_ + ".unreadable-*");
}

}  // namespace tiltyard::web
